// The build's copying of data/ into the program folder, run on a project of its own that holds
// data/CMakeLists.txt with files standing for the shipped ones: a file the program writes is the
// user's once it is there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chartdata/chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

using filetest::ReadBytes;
using filetest::WriteBytes;

class ProgramFolderBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "src" / "data");
    WriteBytes(root_ / "src" / "CMakeLists.txt",
         "cmake_minimum_required(VERSION 3.25)\nproject(DataOnly NONE)\n"
         "set(ORVA_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)\nadd_subdirectory(data)\n");
    fs::copy_file(fs::path(ORVA_DATA_DIR) / "CMakeLists.txt", root_ / "src" / "data" / "CMakeLists.txt");
  }

  // Runs cmake with the arguments; false, with its output in the failure, when it fails.
  ::testing::AssertionResult CMake(const std::string& args) {
    const fs::path log = root_ / "cmake.log";
    const std::string command = "\"" + std::string(ORVA_CMAKE_COMMAND) + "\" " + args + " > \"" + log.string() + "\" 2>&1";
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command << "\n" << ReadBytes(log);
  }
  ::testing::AssertionResult Build(const std::string& target = "") {
    return CMake("--build \"" + (root_ / "build").string() + "\"" + (target.empty() ? "" : " --target " + target));
  }
  // The shipped files, each holding its name and the release.
  void Ship(const std::string& release) {
    for (const char* name : Names) {
      const fs::path f = root_ / "src" / "data" / name;
      WriteBytes(f, std::string(name) + " " + release);
      // Newer than anything in the program folder, as after a pull.
      fs::last_write_time(f, fs::file_time_type::clock::now() + std::chrono::minutes(1));
    }
  }
  fs::path Bin(const std::string& name) const { return root_ / "build" / "bin" / name; }

  static constexpr const char* Names[] = {"OrvaS.scn", "Maska.msk", "Week.als", "Orvantis.rlsh", "Map.BMP", "TOWNS.ND"};
  filetest::TempDir dir_;
  const fs::path& root_ = dir_.path();
};

TEST_F(ProgramFolderBuildTest, AFileTheProgramWritesIsCopiedOnlyWhereItIsMissing) {
  Ship("1");
  ASSERT_TRUE(CMake("-S \"" + (root_ / "src").string() + "\" -B \"" + (root_ / "build").string() + "\" -G \"" +
                    ORVA_CMAKE_GENERATOR + "\""));
  ASSERT_TRUE(Build());
  for (const char* name : Names) EXPECT_EQ(ReadBytes(Bin(name)), std::string(name) + " 1") << name;

  // The user saves techniques, masks, a rulership file and a picture, and deletes the profile;
  // then a pull brings newer files.
  for (const char* name : {"OrvaS.scn", "Maska.msk", "Orvantis.rlsh", "Map.BMP"}) WriteBytes(Bin(name), "the user's");
  fs::remove(Bin("Week.als"));
  Ship("2");
  ASSERT_TRUE(Build());
  for (const char* name : {"OrvaS.scn", "Maska.msk", "Orvantis.rlsh", "Map.BMP"})
    EXPECT_EQ(ReadBytes(Bin(name)), "the user's") << name;
  EXPECT_EQ(ReadBytes(Bin("Week.als")), "Week.als 2");  // missing: copied again
  EXPECT_EQ(ReadBytes(Bin("TOWNS.ND")), "TOWNS.ND 2");  // the program never writes it: it follows its source

  // Cleaning the build leaves the user's files.
  ASSERT_TRUE(Build("clean"));
  EXPECT_EQ(ReadBytes(Bin("OrvaS.scn")), "the user's");
  ASSERT_TRUE(Build());
  EXPECT_EQ(ReadBytes(Bin("OrvaS.scn")), "the user's");
  EXPECT_EQ(ReadBytes(Bin("TOWNS.ND")), "TOWNS.ND 2");
}

}  // namespace
}  // namespace orva
