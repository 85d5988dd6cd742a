#pragma once
// The address editor of a chart: the address line and a few further lines.

#include "core/chartrecord.h"

class QFont;

namespace orva {

// The block changes only when the user accepts; true then.
bool EditAddress(const QFont& font, AddressBlock& block);

}  // namespace orva
