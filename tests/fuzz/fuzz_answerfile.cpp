// Fuzz entry point: the input is the answer file "VUR_Link.$$$" of the external atlas program.
// An answer taken lies in the ranges a place can have.
#include <cmath>

#include "chartdata/vurlink.h"
#include "fuzz_support.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = Folder() / VurLinkFileName;
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  VurLinkRecord record;
  const FileResult read = ReadVurLinkFile(file, record);
  FUZZ_CHECK(!read || size >= VurLinkRecordSize);
  if (!read) return 0;
  FUZZ_CHECK(std::fabs(record.Zone) <= 15.0 && std::fabs(record.Latitude) <= 90.0 && std::fabs(record.Longitude) <= 180.0);
  FUZZ_CHECK(Utf8Length(record.Place) <= VurPlaceMaxLength);
  const VurAnswerFields fields = VurAnswerToFields(record);
  FUZZ_CHECK(fields.Latitude >= 0 && fields.Longitude >= 0 && fields.Zone >= 0);
  return 0;
}
