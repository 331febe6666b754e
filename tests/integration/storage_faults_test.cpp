// Storage faults a desktop player meets, played through the binary: a data directory that
// cannot be created or written (the game plays on, says once that progress will not be saved,
// and leaves the disk as it was), and a second instance on the same data directory (refused
// with a message naming it, until the first one is gone, however it ended). The full disk
// during a commit is covered in the store's own tests (tests/platform/store_test.cpp).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "support/binary_run.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Every file under `dir` with its contents: what "left as it was" compares.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadText(e.path());
    return files;
}

class StorageFaults : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tolvane-storage-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }

    // Runs the binary through the shell with `prefix` before it (say, a user switch).
    BinaryRun Run(const std::string& args, const std::string& prefix = "") {
        return RunBinary(args, dir / "stderr.txt", prefix);
    }

    fs::path dir;
};

TEST_F(StorageFaults, DataDirectoryThatCannotBeCreatedPlaysOnWithoutSaving) {
    std::ofstream(dir / "file") << "not a folder";
    const std::string data = (dir / "file" / "data").string();
    const BinaryRun r = Run("--headless --bot --levels 1 --data-dir " + data);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.out, R"("event":"level_end")"), 1);
    EXPECT_EQ(Count(r.err, "progress will not be saved"), 1) << r.err;
    EXPECT_NE(r.err.find(data), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(dir / "file"), "not a folder");
}

// The saved progress of a folder the player may not write is read and played on, and the
// folder is left byte for byte as it was. Root may write anything, so a root run plays as
// the user "nobody" (setpriv); anyone else gets a folder without write permission.
TEST_F(StorageFaults, DataDirectoryThatCannotBeWrittenKeepsWhatIsOnDisk) {
    const fs::path data = dir / "data";
    BinaryRun r = Run("--headless --bot --levels 2 --quiet --data-dir " + data.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find(R"("level":3)"), std::string::npos) << "two levels won:\n" << r.out;
    std::string prefix;
    if (geteuid() == 0) {
        if (system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to play as another user";
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
        for (const auto& e : fs::directory_iterator(data)) fs::permissions(e.path(), fs::perms::owner_read);
    }
    const auto before = Snapshot(data);
    r = Run("--headless --bot --levels 1 --data-dir " + data.string(), prefix);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Count(r.out, R"("event":"level_end")"), 1) << r.out;
    EXPECT_NE(r.out.find(R"("event":"level_end")"), std::string::npos);
    EXPECT_NE(r.out.find(R"("level":3,)"), std::string::npos) << "the saved level was played:\n" << r.out;
    EXPECT_EQ(Count(r.err, "progress will not be saved"), 1) << r.err;
    EXPECT_EQ(Snapshot(data), before) << "the data directory changed";
}

// The first instance plays on; a second one on the same folder is refused at once with exit
// code 1 and a message naming the folder. Once the first is killed (no clean exit, no chance to
// remove anything), the folder is free again.
TEST_F(StorageFaults, SecondInstanceIsRefusedUntilTheFirstIsGone) {
    const std::string data = (dir / "data").string();
    fs::create_directories(data);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        execl(TestPaths::Binary().c_str(), TestPaths::Binary().c_str(), "--data-dir", data.c_str(), "--headless",
              "--seconds", "100000", "--quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until the first instance holds the folder.
    bool held = false;
    for (int i = 0; i < 10000 && !held; ++i) {
        const int fd = open(data.c_str(), O_RDONLY | O_DIRECTORY);
        held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(held);
    const BinaryRun second = Run("--headless --seconds 1 --data-dir " + data);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(Count(second.err, "is in use by another instance of the game"), 1) << second.err;
    EXPECT_NE(second.err.find("'" + data + "'"), std::string::npos) << second.err;
    EXPECT_EQ(Count(second.out, R"("event":"exit")"), 0) << "nothing ran";

    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const BinaryRun after = Run("--headless --seconds 1 --quiet --data-dir " + data);
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(Count(after.out, R"("event":"exit")"), 1);
}

}  // namespace
