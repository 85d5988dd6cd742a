#pragma once
// The atomic writer lives in core, where the ini class uses it as well; chart-data code includes
// it by this name too.

#include "core/atomicfile.h"
