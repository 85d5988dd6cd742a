// orva-history: exit statuses and the history of the shipped techniques.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::string& args) {
  const fs::path dir = fs::temp_directory_path() / ("engine_tool_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string outFile = (dir / "out.txt").string(), errFile = (dir / "err.txt").string();
  const std::string cmd = std::string(ORVA_TOOLS_DIR) + "/orva-history " + args + " >" + outFile + " 2>" + errFile;
  const int rc = std::system(cmd.c_str());
  auto slurp = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ToolRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(outFile), slurp(errFile)};
  fs::remove_all(dir);
  return r;
}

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
  EXPECT_EQ("Can't find the file OrvaS.scn!\n", r.err);
  EXPECT_TRUE(r.out.empty());
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, BadArgumentsExitTwoWithOneLine) {
  const fs::path dir = Folder("engine_args_", true);
  const std::string f = " --folder " + dir.string();
  for (const std::string& args : std::vector<std::string>{"", "--days 10", f + " --step 2h", f + " --days -3",
                                 f + " --days 1e", f + " --days", f + " --frobnicate 1",
                                 f + " --days 1e12", f + " --days 9e6 --step 10s", f + " --memory 0",
                                 f + " --memory x"}) {
    SCOPED_TRACE(args);
    const ToolRun r = RunTool(args);
    EXPECT_EQ(2, r.status);
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, PrintsTheHistoryOfTheShippedTechniques) {
  const fs::path dir = Folder("engine_run_", true);
  const ToolRun r = RunTool("--folder " + dir.string() + " --days 40 --step 6h");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_NE(r.out.find("******** "), std::string::npos);
  EXPECT_NE(r.out.find(" **********\n"), std::string::npos);
  EXPECT_NE(r.out.find("(p="), std::string::npos);
  EXPECT_NE(r.out.find("BEGIN "), std::string::npos);
  EXPECT_EQ(r.out.rfind("******** ", 0), 0u);
  fs::remove_all(dir);
}

TEST(EngineHistoryTool, SpanTooLongForItsMemoryExitsThreeWithTheMessage) {
  // Lines that would pass the memory they may hold stop the calculation; nothing is printed.
  const fs::path dir = Folder("engine_budget_", true);
  const ToolRun r = RunTool("--folder " + dir.string() + " --days 3000 --step 1h --memory 1");
  EXPECT_EQ(3, r.status) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("too long for the time step"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  fs::remove_all(dir);
}

}  // namespace
