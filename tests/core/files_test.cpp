// The atomic writer's rules and the reader of outside files, on files a careless or hostile user
// leaves behind: FIFOs, devices, links, read-only and hard-linked files, leftovers, size limits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/atomicfile.h"
#include "core/outsidefile.h"
#include "outside_files_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// These tests run the reader of outside files and the atomic writer on real files in a scratch
// directory that each test gets for itself. The reader must refuse whatever is no plain file
// without blocking, and must keep to a size cap. The writer must either replace the content
// completely or leave the old file alone and say why. Most writer tests therefore check three
// things: the result and its message, the bytes on disk, and the directory listing, which would
// show a forgotten temporary file. Process-wide settings such as the umask and the file size limit
// are put back before the checks that follow.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller goes on. An existing file is truncated.
void Spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The mask 07777 keeps the set-id and sticky bits besides the permissions, which the 02644 case
// needs. stat follows links, so a link reports the mode of its target.
mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Process id and test name together form the directory name, so tests running in parallel
// processes do not touch each other's files.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orva-files-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id may have left its directory behind; the listing
    // checks need an empty one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

using outsidetest::ReturnsPromptly;

// ---- the reader

TEST_F(FilesTest, OnlyPlainFilesAreReadAndNothingWaits) {
  const fs::path fifo = dir_ / "OrvaInterLink.$$$";
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero below has no
  // end. A reader that opened or read these like plain files would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero.ini");
  struct Case {
    fs::path path;
    OutsideFileProblem problem;
  } cases[] = {{fifo, OutsideFileProblem::NotPlain},
               {dir_ / "zero.ini", OutsideFileProblem::NotPlain},
               {dir_, OutsideFileProblem::NotPlain},
               {dir_ / "none.ini", OutsideFileProblem::Missing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    ReturnsPromptly(fifo, [&] {
      // The buffer starts filled so that the check below proves a failed read empties it, instead
      // of leaving old content that a caller could take for the file's.
      std::string bytes = "old";
      OutsideFileProblem problem = OutsideFileProblem::None;
      FileResult r = ReadOutsideFile(c.path, 1000, bytes, &problem);
      EXPECT_FALSE(r);
      EXPECT_EQ(problem, c.problem);
      EXPECT_NE(r.message.find(c.path.string()), std::string::npos) << r.message;
      EXPECT_TRUE(bytes.empty());
      r = ReadOutsideFileStart(c.path, 10, bytes, &problem);
      EXPECT_FALSE(r);
      EXPECT_EQ(problem, c.problem);
    });
  }
}

TEST_F(FilesTest, SizeCapOfTheKind) {
  Spit(dir_ / "a.ini", std::string(100, 'x'));
  fs::create_symlink(dir_ / "a.ini", dir_ / "link.ini");
  std::string bytes;
  OutsideFileProblem problem = OutsideFileProblem::None;
  EXPECT_TRUE(ReadOutsideFile(dir_ / "link.ini", 100, bytes, &problem));  // a link to a plain file is read
  EXPECT_EQ(bytes.size(), 100u);
  // The cap is inclusive: 100 bytes pass with a cap of 100 and fail with 99.
  FileResult r = ReadOutsideFile(dir_ / "a.ini", 99, bytes, &problem);
  EXPECT_FALSE(r);
  EXPECT_EQ(problem, OutsideFileProblem::TooLarge);
  EXPECT_NE(r.message.find("too large"), std::string::npos) << r.message;
  // The start of a file is read whatever follows it.
  ASSERT_TRUE(ReadOutsideFileStart(dir_ / "a.ini", 34, bytes));
  EXPECT_EQ(bytes, std::string(34, 'x'));
  // Asking for more than the file holds is no error; the result is simply the 100 bytes there are.
  ASSERT_TRUE(ReadOutsideFileStart(dir_ / "a.ini", 1000, bytes));
  EXPECT_EQ(bytes.size(), 100u);
}

// ---- the writer

TEST_F(FilesTest, NewFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
  // A new file starts from 0666, and the mask 027 takes away group write and all rights of others,
  // which leaves 0640. The old mask is restored before the assertion, because a failing ASSERT
  // returns at once and the mask belongs to the whole process.
  const mode_t old = ::umask(027);
  FileResult made = AtomicWriteFile(dir_ / "new.qvm", std::string_view("abc"));
  ::umask(old);
  ASSERT_TRUE(made) << made.message;
  EXPECT_EQ(ModeOf(dir_ / "new.qvm"), 0640u);

  // A replacement file is created under the umask, so the old mode has to be set on it explicitly:
  // with a mask of 022, 0660 would otherwise shrink to 0640. The last mode adds the set-group-id
  // bit.
  for (mode_t mode : {0600u, 0604u, 0660u, 02644u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod((dir_ / "new.qvm").c_str(), mode), 0);
    ASSERT_TRUE(AtomicWriteFile(dir_ / "new.qvm", std::string_view("defg")));
    EXPECT_EQ(ModeOf(dir_ / "new.qvm"), mode);
  }
  EXPECT_EQ(Slurp(dir_ / "new.qvm"), "defg");
}

TEST_F(FilesTest, RefusedRewritesLeaveTheFileAsItWas) {
  // A read-only file, a file with a second name, and things that are no plain files.
  Spit(dir_ / "ro.qvm", "old");
  // Renaming over a file needs write permission on the directory, not on the file, so the system
  // alone would not protect a read-only file from being replaced.
  ASSERT_EQ(::chmod((dir_ / "ro.qvm").c_str(), 0444), 0);
  Spit(dir_ / "linked.qvm", "old");
  // Replacing one name of a hard-linked file would split the pair: the other name would keep the
  // old content.
  fs::create_hard_link(dir_ / "linked.qvm", dir_ / "other-name.qvm");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.qvm").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.qvm");
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {{"ro.qvm", "read-only"},
               {"linked.qvm", "hard links"},
               {"fifo.qvm", "not a plain file"},
               {"folder.qvm", "folder"}};
  const auto before = Names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileResult r = AtomicWriteFile(dir_ / c.name, std::string_view("new"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find(c.why), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.name), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("unchanged"), std::string::npos) << r.message;
  }
  EXPECT_EQ(Slurp(dir_ / "ro.qvm"), "old");
  EXPECT_EQ(Slurp(dir_ / "linked.qvm"), "old");
  EXPECT_EQ(Slurp(dir_ / "other-name.qvm"), "old");
  // A count of 2 shows that both names still share one file, which equal content alone would not
  // prove.
  EXPECT_EQ(fs::hard_link_count(dir_ / "linked.qvm"), 2u);
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.qvm"));
  EXPECT_EQ(Names(), before);
}

TEST_F(FilesTest, WritesThroughSymbolicLinksToTheirTarget) {
  Spit(dir_ / "real.scn", "old");
  // A relative target is resolved from the directory of the link, not from the working directory
  // of the process.
  fs::create_symlink("real.scn", dir_ / "link.scn");  // relative, as users make them
  fs::create_symlink(dir_ / "link.scn", dir_ / "link2.scn");
  ASSERT_TRUE(AtomicWriteFile(dir_ / "link2.scn", std::string_view("new")));
  // Renaming the new file over the link would turn the link into a plain file and leave the target
  // old, so both links of the chain must survive.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.scn"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link2.scn"));
  EXPECT_EQ(Slurp(dir_ / "real.scn"), "new");
  // A link whose target is missing makes the target.
  fs::create_symlink("made.scn", dir_ / "dangling.scn");
  ASSERT_TRUE(AtomicWriteFile(dir_ / "dangling.scn", std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.scn"));
  EXPECT_EQ(Slurp(dir_ / "made.scn"), "made");
  // A loop of links is refused.
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  EXPECT_FALSE(AtomicWriteFile(dir_ / "loop-a", std::string_view("x")));
}

TEST_F(FilesTest, LeftoversOfAKilledRewriteGoWithTheNextOne) {
  Spit(dir_ / "f.qvm", "old");
  // Names the writer makes are the target's name, then .new- and eight hexadecimal digits. The
  // cleanup must match that whole pattern, or it would delete a user's file such as the
  // .new-backup one.
  Spit(dir_ / "f.qvm.new-0a1b2c3d", "half");     // a rewrite killed midway
  Spit(dir_ / "f.qvm.new-ffffffff", "half");
  Spit(dir_ / "f.qvm.new-backup", "mine");       // not a name the writer makes
  Spit(dir_ / "g.qvm.new-0a1b2c3d", "other");    // another file's
  Spit(dir_ / "f.qvm.new-12345678", "in use");   // a rewrite still running holds its lock
  int busy = ::open((dir_ / "f.qvm.new-12345678").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  // An flock lock belongs to the open file description, so it also conflicts with a second open
  // made by the writer in this same process. That lets one process play both sides.
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  ASSERT_TRUE(AtomicWriteFile(dir_ / "f.qvm", std::string_view("new")));
  ::close(busy);
  EXPECT_EQ(Slurp(dir_ / "f.qvm"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"f.qvm", "f.qvm.new-12345678", "f.qvm.new-backup",
                                               "g.qvm.new-0a1b2c3d"}));
}

TEST_F(FilesTest, FileSizeLimitRefusesBeforeAnythingIsWritten) {
  // Past the limit the system would kill the program with SIGXFSZ in the middle of the write.
  Spit(dir_ / "big.qvm", "old");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Lowering the soft limit alone allows it to be raised again afterwards without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileResult r = AtomicWriteFile(dir_ / "big.qvm", std::string(5000, 'x'));
  // Exactly 1000 bytes still fit, so the check must refuse sizes above the limit, not sizes equal
  // to it.
  FileResult fits = AtomicWriteFile(dir_ / "small.qvm", std::string(1000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("size limit"), std::string::npos) << r.message;
  EXPECT_TRUE(fits) << fits.message;
  EXPECT_EQ(Slurp(dir_ / "big.qvm"), "old");
  // The listing shows that the refused write left no temporary file behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.qvm", "small.qvm"}));
}

TEST_F(FilesTest, FailureMessagesGiveTheSystemsReason) {
  // The parent folder does not exist, and the writer is expected to report that rather than create
  // it.
  FileResult r = AtomicWriteFile(dir_ / "gone" / "a.ini", std::string_view("x"));
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("a.ini"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace orva
