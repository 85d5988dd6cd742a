// orva-history: exit statuses and the history of the shipped techniques.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the shell did not end normally.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool through the shell and waits for it. The environment text goes before the command
// as a NAME=value assignment, so it holds for this run alone, and args may carry several options
// in one string.
ToolRun RunTool(const std::string& args, const std::string& environment = "") {
  const fs::path dir = fs::temp_directory_path() / ("engine_tool_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string outFile = (dir / "out.txt").string(), errFile = (dir / "err.txt").string();
  const std::string cmd =
      environment + " " + std::string(ORVA_TOOLS_DIR) + "/orva-history " + args + " >" + outFile + " 2>" + errFile;
  const int rc = std::system(cmd.c_str());
  auto slurp = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Both files are read into the result before the folder that holds them is removed.
  ToolRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(outFile), slurp(errFile)};
  fs::remove_all(dir);
  return r;
}

// Makes an empty folder named after the test and the process, clearing what an earlier run may
// have left. The caller removes it at the end.
fs::path Folder(const char* name, bool withTechniques) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (withTechniques) fs::copy_file(fs::path(ORVA_DATA_DIR) / "OrvaS.scn", dir / "OrvaS.scn");
  return dir;
}

TEST(EngineHistoryTool, WithoutTechniquesFileExitsOneWithTheStartupMessage) {
  const fs::path dir = Folder("engine_empty_", false);
  const ToolRun r = RunTool("--folder " + dir.string());
  EXPECT_EQ(1, r.status);
  // The window's text first, then the folder and the path that were looked at.
  EXPECT_EQ(r.err.rfind("Can't find the file OrvaS.scn!\n", 0), 0u) << r.err;
  // The folder was passed without a final slash, yet the message shows it with one.
  EXPECT_NE(r.err.find("folder " + dir.string() + "/ "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir / "OrvaS.scn").string() + " is missing"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());

  // A FIFO in its place is named as what it is, and nothing waits for it.
  ASSERT_EQ(::mkfifo((dir / "OrvaS.scn").c_str(), 0600), 0);
  // Opening a FIFO for reading waits until a writer appears, and there is none here. That this
  // call returns at all shows the kind of file is looked at before it is opened.
  const ToolRun fifo = RunTool("--folder " + dir.string());
  EXPECT_EQ(1, fifo.status);
  EXPECT_NE(fifo.err.find((dir / "OrvaS.scn").string() + " is not a plain file"), std::string::npos) << fifo.err;
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, OutsideFilesThatAreNoPlainFilesAreNamedAndPassedOver) {
  // FIFOs in place of the link files, the phase file and the system ini would block for ever; a
  // link to /dev/zero in place of the wheel layout would be read without end.
  const fs::path dir = Folder("engine_fifos_", true);
  fs::create_directories(dir / "windows");
  for (const char* name : {"OrvaInterLink.$$$", "OrvaInterLinkIni.$$$", "Phase.dat", "windows/Orva_System.ini"})
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0) << name;
  fs::create_symlink("/dev/zero", dir / "ORVANTIS.ZDI");
  // The tool finds the FIFO in the windows folder only through this variable.
  const ToolRun r = RunTool("--folder " + dir.string() + " --days 10", "ORVA_WINDOWS_DIR=" + (dir / "windows").string());
  EXPECT_EQ(0, r.status) << r.err;
  // The closing quote after the name ties the match to the end of the quoted path, so the system
  // ini is listed here without its folder.
  for (const char* name : {"OrvaInterLink.$$$", "OrvaInterLinkIni.$$$", "Phase.dat", "Orva_System.ini", "ORVANTIS.ZDI"})
    EXPECT_NE(r.err.find(std::string(name) + "\" is not a plain file"), std::string::npos) << name << "\n" << r.err;
  EXPECT_NE(r.out.find("******** "), std::string::npos);
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, BadArgumentsExitTwoWithOneLine) {
  const fs::path dir = Folder("engine_args_", true);
  const std::string f = " --folder " + dir.string();
  // The first two cases name no folder. The rest have a good folder and one bad option each: a
  // unit or number that does not parse, a missing value, an unknown name, or a span too large. 9e6
  // days at 10 s would be about 7.8e10 steps.
  for (const std::string& args : std::vector<std::string>{"", "--days 10", f + " --step 2h", f + " --days -3",
                                 f + " --days 1e", f + " --days", f + " --frobnicate 1",
                                 f + " --days 1e12", f + " --days 9e6 --step 10s", f + " --memory 0",
                                 f + " --memory x"}) {
    SCOPED_TRACE(args);
    const ToolRun r = RunTool(args);
    EXPECT_EQ(2, r.status);
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    // The first newline is also the last character, so the message is exactly one complete line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, PrintsTheHistoryOfTheShippedTechniques) {
  const fs::path dir = Folder("engine_run_", true);
  // 40 days at 6 hours make 160 steps, enough for at least one line to begin within the span.
  const ToolRun r = RunTool("--folder " + dir.string() + " --days 40 --step 6h");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(r.out.find("******** "), std::string::npos);
  EXPECT_NE(r.out.find(" **********\n"), std::string::npos);
  EXPECT_NE(r.out.find("(p="), std::string::npos);
  EXPECT_NE(r.out.find("BEGIN "), std::string::npos);
  // Searching backwards from position 0 can match only there, so the output must open with a line
  // header and nothing before it.
  EXPECT_EQ(r.out.rfind("******** ", 0), 0u);
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, SpanTooLongForItsMemoryExitsThreeWithTheMessage) {
  // Lines that would pass the memory they may hold stop the calculation; nothing is printed.
  const fs::path dir = Folder("engine_budget_", true);
  // 3000 days at 1 hour are 72,000 steps, which the smallest whole memory allowance cannot hold.
  // The arguments themselves are valid, hence status 3 and not 2.
  const ToolRun r = RunTool("--folder " + dir.string() + " --days 3000 --step 1h --memory 1");
  EXPECT_EQ(3, r.status) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("too long for the time step"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  fs::remove_all(dir);
}

}  // namespace
