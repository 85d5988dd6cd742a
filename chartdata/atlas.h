#pragma once
// The town atlas of the program folder: whether it is there, the choice the atlas dialog
// remembers while the program runs, and the letter-case folding of its searches.

#include <string>
#include <string_view>
#include <vector>

namespace orva {

// True when both "TOWNS.NDX" and "TOWNS.ND" exist in the program folder.
bool AtlasAvailable();

// The last choice made in the atlas dialog (never saved): the country, the region's whole index
// line ("region@section") and the town. It starts at Moscow.
struct AtlasSelectionValues {
  std::string Country = "Russia";
  std::string Region = "Russia@Russia.tww";
  std::string Town = std::string("Moscow").append(41, ' ') + "55N4500  37E3500";
};
AtlasSelectionValues& AtlasSelection();
void ResetAtlasSelection();  // tests

// The name a remembered town text stands for: a whole town line (name and coordinates, as the
// default) stands for its name, a name for itself.
std::string RememberedTownName(std::string_view remembered);
// True when the town line is the remembered town: its name is the whole remembered name (so
// "Moscow" never picks "Moscow Mills").
bool TownMatchesSelection(std::string_view townLine, std::string_view remembered);

// The text in capitals for the searches: the Latin (with its accented letters), Greek and
// Cyrillic lower-case letters become their capitals, every other character stays.
std::string FoldForSearch(std::string_view text);

// The first of keys (each already folded), from index `from` on, that begins with the folded
// prefix; -1 when none does or the prefix is empty.
int FindByPrefix(const std::vector<std::string>& keys, std::string_view prefix, int from = 0);

}  // namespace orva
