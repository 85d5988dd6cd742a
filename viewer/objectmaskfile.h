#pragma once
// Named object masks, kept in "Maska.msk" in the program folder: one section per mask, named by
// the user, whose key MASKA holds the 40 states of objects 0..39.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

inline constexpr const char* MaskFileName = "Maska.msk";
inline constexpr std::size_t MaskNameMax = 150;  // characters

using MaskStates = std::array<std::uint16_t, 40>;

// The name a mask is saved under: what the file can hold of it (Windows-1251 characters, no
// control characters, no square brackets, no blanks at the ends), at most 150 characters. The
// empty text when nothing is left.
std::string CleanMaskName(std::string_view name);

// The names of the saved masks in file order; none when the file is missing or unreadable.
std::vector<std::string> SavedMaskNames(const std::string& fileName);

// Writes the states under the name (a section of that name in any letter case is replaced).
// False, with the reason, when the name is not valid or the file could not be written; the file
// is then left as it was.
bool SaveNamedMask(const std::string& fileName, const std::string& name, const MaskStates& states,
                   std::string* error = nullptr);

// Reads the mask of that name over `states`: every value the file holds replaces its state, the
// others stay. False when the file cannot be read.
bool LoadNamedMask(const std::string& fileName, const std::string& name, MaskStates& states,
                   std::string* error = nullptr);

// Removes the mask of that name; false, with the reason, when the file could not be written.
bool EraseNamedMask(const std::string& fileName, const std::string& name,
                    std::string* error = nullptr);

}  // namespace orva
