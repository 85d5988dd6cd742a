// The README's account for a new user stays in step with the program: it names every file that
// keeps what a user changes, and the translations package it names is one the setup installs.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "chartdata/chartfiles_testing.h"
#include "chartdata/favorites.h"
#include "viewer/objectmaskfile.h"
#include "viewer/rulershipfile.h"
#include "viewer/startup.h"
#include "viewer/techniqueprofiles.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;

const fs::path& SourceRoot() {
  static const fs::path root = fs::path(ORVA_DATA_DIR).parent_path();
  return root;
}

// The README's section from its heading to the next one.
std::string Section(const std::string& text, const std::string& heading) {
  const std::size_t at = text.find("\n## " + heading + "\n");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find("\n## ", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ReadmeTest, NamesEveryFileThatKeepsWhatAUserChanges) {
  const std::string section = Section(ReadBytes(SourceRoot() / "README.md"), "Language, and what the program keeps");
  ASSERT_FALSE(section.empty()) << "README.md has no section on what the program keeps";
  const std::string named[] = {
      std::string("\"") + TechniquesFileName + "\"",         std::string("\"") + MaskFileName + "\"",
      std::string("\"*.") + ProfileSuffix + "\"",            std::string("\"*.") + RulesSuffix + "\"",
      std::string("\"") + DefaultRulesFileName + "\"",       std::string("\"") + ChartBankFileName + "\"",
      std::string("\"") + FavoritesFileName + "\"",          "\"OrvaInterLink.$$$\"",
      "\"Сохранить установки?\"",
  };
  for (const std::string& name : named) EXPECT_NE(section.find(name), std::string::npos) << name;
}

TEST(ReadmeTest, TheQtTranslationsItNamesAreInstalledByTheSetup) {
  const std::string section = Section(ReadBytes(SourceRoot() / "README.md"), "Language, and what the program keeps");
  const std::string package = "qt6-translations-l10n";
  EXPECT_NE(section.find("`" + package + "`"), std::string::npos);
  const std::string setup = ReadBytes(SourceRoot() / "cmake" / "setup.sh");
  const std::size_t list = setup.find("orva_packages=(");
  ASSERT_NE(list, std::string::npos);
  const std::string packages = setup.substr(list, setup.find(')', list) - list);
  EXPECT_NE(packages.find(" " + package), std::string::npos) << "run.sh and test.sh would not install it";
}

}  // namespace
}  // namespace orva
