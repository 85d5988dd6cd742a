#pragma once
// Rulership files ("*.rlsh"): the rulers, exaltations, detriments and falls of every sign (sets of
// the objects 0..9) and its main ruler, in the one section RRULERSHIP; and the two presets.

#include <string>

#include "core/settings.h"

namespace orva {

inline constexpr const char* RulesSuffix = "rlsh";
inline constexpr const char* RulesFilter = "Rules (*.rlsh)";
inline constexpr const char* DefaultRulesFileName = "Orvantis.rlsh";

// The presets: the modern one is the built-in default.
RulershipTableSet ClassicalRulershipTables();
RulershipTableSet ModernRulershipTables();

// Reads the tables of the file over `tables`: a missing key keeps its entry. Sets keep only the
// objects 0..9, and a main ruler outside 0..9 keeps the entry. False, with the reason, when the
// file is missing or cannot be read: nothing is changed then.
bool ReadRulesFile(const std::string& fileName, RulershipTableSet& tables,
                   std::string* error = nullptr);

// Writes the five keys of every sign (the file's other contents stay). False, with the reason,
// when the file could not be written; it is then left as it was.
bool WriteRulesFile(const std::string& fileName, const RulershipTableSet& tables,
                    std::string* error = nullptr);

}  // namespace orva
