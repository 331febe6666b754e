#include "platform/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/alloc_counter.h"
#include "platform/log.h"

namespace fs = std::filesystem;
using eng::Log;
using eng::ProgressStore;

namespace {

// A fresh directory per test, removed afterwards.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("store_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Damaged() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
    // A store with enough rows to span several pages, written in one session and opened once
    // more, so the ".good" copy made at that open holds the values.
    void WriteManyKeys(int count) {
        auto s = ProgressStore::OpenFile(path_);
        for (int i = 0; i < count; ++i) s->SetInt("key_with_some_length_" + std::to_string(i), i);
        s->SetInt("Level", 7);
        s.reset();
        ProgressStore::OpenFile(path_);
    }

    fs::path dir_;
    std::string path_;
};

TEST(ProgressStoreTest, TypedReadsDefaultsAndOverwrites) {
    struct Case {
        const char* what;
        void (*write)(ProgressStore&);
        int wantInt;      // GetInt("k", -1)
        float wantFloat;  // GetFloat("k", -1.5f)
        bool has;
    };
    const Case cases[] = {
        {"missing key gives defaults", [](ProgressStore&) {}, -1, -1.5f, false},
        {"int", [](ProgressStore& s) { s.SetInt("k", 42); }, 42, -1.5f, true},
        {"int zero is a value, not a default", [](ProgressStore& s) { s.SetInt("k", 0); }, 0, -1.5f, true},
        {"float", [](ProgressStore& s) { s.SetFloat("k", 2.25f); }, -1, 2.25f, true},
        {"int overwritten by float changes type", [](ProgressStore& s) { s.SetInt("k", 3); s.SetFloat("k", 0.5f); }, -1, 0.5f, true},
        {"float overwritten by int changes type", [](ProgressStore& s) { s.SetFloat("k", 0.5f); s.SetInt("k", 9); }, 9, -1.5f, true},
        {"deleted key", [](ProgressStore& s) { s.SetInt("k", 3); s.DeleteKey("k"); }, -1, -1.5f, false},
        {"set after delete", [](ProgressStore& s) { s.SetInt("k", 3); s.DeleteKey("k"); s.SetInt("k", 4); }, 4, -1.5f, true},
        {"delete all", [](ProgressStore& s) { s.SetInt("k", 3); s.SetFloat("o", 1); s.DeleteAll(); }, -1, -1.5f, false},
        {"other key untouched", [](ProgressStore& s) { s.SetInt("kk", 3); s.SetInt("K", 3); }, -1, -1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool committed : {false, true}) {
            auto s = ProgressStore::InMemory();
            c.write(*s);
            if (committed) s->Commit();
            EXPECT_EQ(s->GetInt("k", -1), c.wantInt);
            EXPECT_EQ(s->GetFloat("k", -1.5f), c.wantFloat);
            EXPECT_EQ(s->HasKey("k"), c.has);
        }
    }
}

TEST(ProgressStoreTest, DirtyOnlyWhenSomethingChanged) {
    auto s = ProgressStore::InMemory();
    EXPECT_FALSE(s->dirty());
    s->SetInt("a", 1);
    s->SetFloat("f", 0.5f);
    EXPECT_TRUE(s->dirty());
    s->Commit();
    EXPECT_FALSE(s->dirty());

    s->SetInt("a", 1);
    s->SetFloat("f", 0.5f);
    s->DeleteKey("missing");
    EXPECT_FALSE(s->dirty()) << "writing the value a key already holds is not a change";

    s->SetFloat("a", 1.0f);
    EXPECT_TRUE(s->dirty()) << "same number, different type is a change";
    s->Commit();
    s->DeleteAll();
    EXPECT_TRUE(s->dirty());
}

TEST(ProgressStoreTest, DumpJsonAndKeysAreSorted) {
    auto s = ProgressStore::InMemory();
    EXPECT_EQ(s->DumpJson(), "{}");
    s->SetInt("b", -3);
    s->SetFloat("a", 1.0f);
    s->SetFloat("c", 0.1f);
    s->SetFloat("d", 1e20f);
    s->SetInt("q\"uote", 5);
    s->SetInt("gone", 1);
    s->DeleteKey("gone");
    EXPECT_EQ(s->DumpJson(), R"({"a":1.0,"b":-3,"c":0.1,"d":1.0e+20,"q\"uote":5})");
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "b", "c", "d", "q\"uote"}));

    // Keys outside plain ASCII are escaped as JSON strings; the dump into a string replaces it.
    s->SetInt("tab\tb\xc3\xa9", 2);
    std::string out = "left over";
    s->DumpJson(out);
    EXPECT_EQ(out, R"({"a":1.0,"b":-3,"c":0.1,"d":1.0e+20,"q\"uote":5,"tab\tbé":2})");
    EXPECT_EQ(out, s->DumpJson());
}

TEST(ProgressStoreTest, DumpIntoAStringOfItsSizeDoesNotAllocate) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    auto s = ProgressStore::InMemory();
    for (int i = 0; i < 40; ++i) s->SetInt("Key" + std::to_string(i), i * 1000);
    s->SetFloat("Volume", 0.25f);
    std::string out;
    s->DumpJson(out);
    s->SetInt("Key7", -123456);  // same keys, a longer value: within the capacity reserved below
    out.reserve(out.size() + 64);
    const uint64_t before = eng::AllocCounter::Count();
    s->DumpJson(out);
    EXPECT_EQ(eng::AllocCounter::Count() - before, 0u);
    EXPECT_NE(out.find("\"Key7\":-123456,"), std::string::npos);
}

TEST(ProgressStoreTest, ReadsAndSteadyStateWritesDoNotAllocate) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is compiled out";
    auto s = ProgressStore::InMemory();
    s->SetInt("Level", 3);
    s->SetFloat("Volume", 0.5f);
    s->Commit();
    std::string_view level = "Level", volume = "Volume";
    uint64_t before = eng::AllocCounter::Count();
    int sum = 0;
    for (int frame = 0; frame < 100; ++frame) {
        sum += s->GetInt(level) + s->HasKey(volume);
        s->SetInt(level, frame);
        s->SetFloat(volume, frame * 0.01f);
        s->Commit();
    }
    EXPECT_EQ(eng::AllocCounter::Count(), before);
    EXPECT_GT(sum, 0);
}

TEST_F(StoreFileTest, CommitWritesOneTransactionAndReopenSeesValues) {
    {
        auto s = ProgressStore::OpenFile(path_);
        ASSERT_TRUE(s->persistent());
        EXPECT_EQ(s->origin(), ProgressStore::Origin::Created);
        for (int i = 0; i < 50; ++i) s->SetInt("k" + std::to_string(i), i);
        s->SetFloat("f", 0.75f);
        s->SetInt("k3", 33);  // changed twice before the commit: written once
        s->Commit();
        EXPECT_EQ(s->stats().transactions, 1u);
        EXPECT_EQ(s->stats().rowsWritten, 51u);

        s->Commit();
        s->SetInt("k1", 1);
        s->Commit();
        EXPECT_EQ(s->stats().transactions, 1u) << "a commit without changes must not touch the disk";

        s->SetInt("k1", 100);
        s->DeleteKey("k2");
        s->Commit();
        EXPECT_EQ(s->stats().transactions, 2u);
        EXPECT_EQ(s->stats().rowsWritten, 52u);
        EXPECT_EQ(s->stats().rowsDeleted, 1u);
    }
    auto s = ProgressStore::OpenFile(path_);
    EXPECT_EQ(s->origin(), ProgressStore::Origin::Opened);
    EXPECT_EQ(s->GetInt("k1"), 100);
    EXPECT_FALSE(s->HasKey("k2"));
    EXPECT_EQ(s->GetInt("k3"), 33);
    EXPECT_EQ(s->GetInt("k49"), 49);
    EXPECT_EQ(s->GetFloat("f"), 0.75f);
    EXPECT_EQ(s->GetInt("f", -1), -1) << "types survive the round trip";
    EXPECT_EQ(s->Keys().size(), 50u);
    EXPECT_TRUE(fs::exists(path_ + ".good"));
}

TEST_F(StoreFileTest, DeleteAllPersistsAndLaterSetsSurvive) {
    {
        auto s = ProgressStore::OpenFile(path_);
        s->SetInt("old1", 1);
        s->SetInt("old2", 2);
        s->Commit();
        s->DeleteAll();
        s->SetInt("new", 3);
        s->Commit();
        EXPECT_EQ(s->stats().transactions, 2u);
    }
    auto s = ProgressStore::OpenFile(path_);
    EXPECT_EQ(s->Keys(), std::vector<std::string>{"new"});
}

TEST_F(StoreFileTest, DestructorSavesPendingChanges) {
    ProgressStore::OpenFile(path_)->SetInt("Level", 4);
    EXPECT_EQ(ProgressStore::OpenFile(path_)->GetInt("Level"), 4);
}

// Damage done to the store file between sessions; the store must open, set the file aside
// and come back with the last good values when a good copy exists.
TEST_F(StoreFileTest, DamagedFileIsMovedAsideAndRecovered) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& p) {
             std::mt19937 rng(7);
             std::ofstream f(p, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 8192; ++i) f.put(static_cast<char>(rng()));
         }},
        {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"unsupported schema format",  // a byte of the header out of range: SQLite's "unsupported file format"
         [](const std::string& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(44);
             const char format[4] = {0, 0, 0, static_cast<char>(0xfc)};
             f.write(format, 4);
         }},
        {"foreign schema",  // a sound database, but without our table
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "ALTER TABLE prefs RENAME TO other", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        for (bool haveGood : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (haveGood ? ", with a good copy" : ", without a good copy"));
            TearDown();
            SetUp();
            WriteManyKeys(400);
            if (!haveGood) fs::remove(path_ + ".good");
            c.damage(path_);

            Log::BeginCapture();
            auto s = ProgressStore::OpenFile(path_);
            auto lines = Log::EndCapture();

            ASSERT_TRUE(s->persistent());
            ASSERT_EQ(Damaged().size(), 1u);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(Damaged()[0]), std::string::npos) << lines[0];
            if (haveGood) {
                EXPECT_EQ(s->origin(), ProgressStore::Origin::RestoredFromGood);
                EXPECT_EQ(s->GetInt("Level"), 7);
                EXPECT_EQ(s->GetInt("key_with_some_length_399"), 399);
            } else {
                EXPECT_EQ(s->origin(), ProgressStore::Origin::Fresh);
                EXPECT_TRUE(s->Keys().empty());
            }
            // The recovered store works and persists.
            s->SetInt("after", 1);
            s.reset();
            auto again = ProgressStore::OpenFile(path_);
            EXPECT_EQ(again->origin(), ProgressStore::Origin::Opened);
            EXPECT_EQ(again->GetInt("after"), 1);
            EXPECT_EQ(Damaged().size(), 1u);
        }
    }
}

// The good copy follows the checkpoints of a session, not the state at open: damage after a
// checkpoint loses only what changed since.
TEST_F(StoreFileTest, CheckpointKeepsTheGoodCopyCurrent) {
    EXPECT_FALSE(ProgressStore::InMemory()->Checkpoint());
    {
        auto s = ProgressStore::OpenFile(path_);  // a new store: the copy at open is empty
        s->SetInt("Level", 2);
        s->SetFloat("FireRate", 4.1f);
        EXPECT_TRUE(s->Checkpoint());
        EXPECT_FALSE(s->dirty()) << "a checkpoint commits first";
        s->SetInt("Level", 3);  // committed, but after the last checkpoint
        s->Commit();
        EXPECT_EQ(s->stats().checkpoints, 2u);
    }
    EXPECT_FALSE(fs::exists(path_ + ".good.tmp"));
    {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f << std::string(4096, 'x');
    }
    auto s = ProgressStore::OpenFile(path_);
    EXPECT_EQ(s->origin(), ProgressStore::Origin::RestoredFromGood);
    EXPECT_EQ(s->GetInt("Level"), 2);
    EXPECT_FLOAT_EQ(s->GetFloat("FireRate"), 4.1f);
}

// A checkpoint with nothing written since the session's last good copy (a clean exit right
// after a start that changed nothing) leaves the copy as it is; any commit makes the next one copy.
TEST_F(StoreFileTest, CheckpointWithNothingNewWritesNoCopy) {
    auto s = ProgressStore::OpenFile(path_);
    ASSERT_EQ(s->stats().checkpoints, 1u) << "the copy at open";
    EXPECT_TRUE(s->Checkpoint());
    EXPECT_EQ(s->stats().checkpoints, 1u);
    s->SetInt("Level", 6);
    EXPECT_TRUE(s->Checkpoint());
    EXPECT_EQ(s->stats().checkpoints, 2u);
    EXPECT_TRUE(s->Checkpoint());
    EXPECT_EQ(s->stats().checkpoints, 2u);
    s->SetInt("Level", 7);
    s->Commit();
    EXPECT_TRUE(s->Checkpoint());
    EXPECT_EQ(s->stats().checkpoints, 3u);
    s.reset();
    auto again = ProgressStore::OpenFile(path_ + ".good");
    EXPECT_EQ(again->GetInt("Level"), 7) << "the copy holds the last commit";
}

TEST_F(StoreFileTest, DamagedGoodCopyIsNotUsed) {
    WriteManyKeys(10);
    for (const std::string& p : {path_, path_ + ".good"}) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << std::string(4096, 'x');
    }
    auto s = ProgressStore::OpenFile(path_);
    EXPECT_EQ(s->origin(), ProgressStore::Origin::Fresh);
    EXPECT_TRUE(s->Keys().empty());
}

TEST_F(StoreFileTest, UnusableLocationFallsBackToMemory) {
    const std::string path = (dir_ / "missing_dir" / "prefs.db").string();
    Log::BeginCapture();
    auto s = ProgressStore::OpenFile(path);
    auto lines = Log::EndCapture();
    ASSERT_FALSE(s->persistent());
    EXPECT_EQ(s->origin(), ProgressStore::Origin::Memory);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos);
    s->SetInt("Level", 2);
    s->Commit();
    EXPECT_EQ(s->GetInt("Level"), 2);
    EXPECT_FALSE(s->dirty());
}

// A full disk, made real with the file-size limit of the process: every write past byte 0 of
// any file fails as it would on a disk without a free block. The commit fails whole (the file
// still holds the last good commit, read here through a second connection), the changes stay in
// memory, the good copy is kept, and once there is room again the next commit writes them all.
TEST_F(StoreFileTest, FullDiskCommitFailsWholeAndTheNextCommitRetries) {
    auto s = ProgressStore::OpenFile(path_);
    ASSERT_TRUE(s->persistent());
    s->SetInt("Level", 4);
    s->SetInt("Coin", 900);
    s->Commit();
    ASSERT_TRUE(s->Checkpoint());
    const std::string goodBefore = [&] {
        std::ifstream f(path_ + ".good", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    auto onDisk = [&](const char* key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ival FROM prefs WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    };

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit full = old;
    full.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);

    Log::BeginCapture();
    s->SetInt("Level", 5);
    s->SetInt("Coin", 1500);
    for (int i = 0; i < 300; ++i) s->SetInt("filler_key_" + std::to_string(i), i);  // several pages
    for (int frame = 0; frame < 5; ++frame) s->Commit();
    const bool checkpointed = s->Checkpoint();
    auto failed = Log::EndCapture();
    const uint64_t failures = s->stats().failedCommits;
    const int levelOnDisk = onDisk("Level"), coinOnDisk = onDisk("Coin"), fillerOnDisk = onDisk("filler_key_0");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, oldHandler);

    EXPECT_GE(failures, 5u);
    EXPECT_FALSE(checkpointed);
    EXPECT_TRUE(s->dirty()) << "the changes stay pending";
    EXPECT_EQ(s->GetInt("Level"), 5) << "the game reads its own writes";
    EXPECT_EQ(levelOnDisk, 4);
    EXPECT_EQ(coinOnDisk, 900);
    EXPECT_EQ(fillerOnDisk, -1) << "nothing of the failed commit reached the file";
    int saveFailures = 0;
    for (const auto& l : failed) saveFailures += l.find("could not save") != std::string::npos;
    EXPECT_EQ(saveFailures, 1) << "one message for the failing commits";
    {
        std::ifstream f(path_ + ".good", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), goodBefore) << "the good copy is kept";
    }

    Log::BeginCapture();
    s->Commit();
    auto recovered = Log::EndCapture();
    EXPECT_FALSE(s->dirty());
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_NE(recovered[0].find("again"), std::string::npos) << recovered[0];
    EXPECT_EQ(onDisk("Level"), 5);
    EXPECT_EQ(onDisk("filler_key_299"), 299);
    s.reset();
    auto reopened = ProgressStore::OpenFile(path_);
    EXPECT_EQ(reopened->origin(), ProgressStore::Origin::Opened);
    EXPECT_EQ(reopened->GetInt("Coin"), 1500);
}

// A store file this process may not write (its folder is read-only to it): the session plays on
// what the file holds and changes nothing on disk. Root may write anything, so this runs for
// other users only; the binary's own test covers root by playing as another user.
TEST_F(StoreFileTest, UnwritableFolderReadsTheSavedProgressAndWritesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only folder";
    {
        auto s = ProgressStore::OpenFile(path_);
        s->SetInt("Level", 9);
    }
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    Log::BeginCapture();
    auto s = ProgressStore::OpenFile(path_);
    auto lines = Log::EndCapture();
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(s->GetInt("Level"), 9);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("progress will not be saved"), std::string::npos) << lines[0];
    s->SetInt("Level", 10);
    s->Commit();
    s.reset();
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(ProgressStore::OpenFile(path_)->GetInt("Level"), 9);
}

TEST(DirectoryLockTest, OneHolderAtATimeAndTheLockGoesWithItsProcess) {
    const fs::path dir = fs::temp_directory_path() / ("lock_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::unique_ptr<eng::DirectoryLock> first, second;
    std::string why;
    ASSERT_EQ(eng::DirectoryLock::Acquire(dir.string(), first, why), eng::DirectoryLock::Result::Locked);
    // flock locks belong to the open file, so a second open in the same process is refused too.
    EXPECT_EQ(eng::DirectoryLock::Acquire(dir.string(), second, why), eng::DirectoryLock::Result::Busy);
    EXPECT_EQ(second, nullptr);
    first.reset();
    EXPECT_EQ(eng::DirectoryLock::Acquire(dir.string(), second, why), eng::DirectoryLock::Result::Locked);
    second.reset();
    EXPECT_EQ(eng::DirectoryLock::Acquire((dir / "missing").string(), second, why),
              eng::DirectoryLock::Result::Unavailable);
    // A process that dies holding it (SIGKILL, no destructor) leaves it free.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::unique_ptr<eng::DirectoryLock> held;
        std::string w;
        if (eng::DirectoryLock::Acquire(dir.string(), held, w) != eng::DirectoryLock::Result::Locked) _exit(1);
        pause();
        _exit(0);
    }
    bool busy = false;
    for (int i = 0; i < 2000 && !busy; ++i) {
        busy = eng::DirectoryLock::Acquire(dir.string(), second, why) == eng::DirectoryLock::Result::Busy;
        second.reset();
        if (!busy) usleep(1000);
    }
    EXPECT_TRUE(busy);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(eng::DirectoryLock::Acquire(dir.string(), second, why), eng::DirectoryLock::Result::Locked);
    second.reset();
    fs::remove_all(dir);
}

// A child process commits frame after frame and reports each committed frame through a pipe;
// the parent kills it with SIGKILL at some point and checks that the file opens and holds a
// whole frame at least as new as the last one reported.
TEST_F(StoreFileTest, CommittedFramesSurviveSigkill) {
    int lastReported = -1;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto s = ProgressStore::OpenFile(path_);
            for (int frame = s->GetInt("frame", 0) + 1;; ++frame) {
                s->SetInt("a", frame);
                s->SetInt("k", frame);
                s->SetInt("frame", frame);
                s->SetFloat("f", frame * 0.5f);
                s->SetInt("k" + std::to_string(frame % 40), frame);  // the set of keys keeps changing
                if (frame % 7 == 0) s->DeleteKey("k" + std::to_string((frame + 20) % 40));
                s->SetInt("b", frame);
                s->Commit();
                if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
            }
        }
        close(fds[1]);
        // Let the child commit a different number of frames each round, then kill it after a
        // varying delay so the kill lands at different points of a commit.
        const int killAfter = 20 + round * 13;
        int frame = 0, seen = 0;
        while (seen < killAfter && read(fds[0], &frame, sizeof frame) == sizeof frame) {
            ++seen;
            lastReported = frame;
        }
        usleep(static_cast<useconds_t>(round * 53 % 400));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &frame, sizeof frame) == sizeof frame) lastReported = frame;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(seen, killAfter);

        auto s = ProgressStore::OpenFile(path_);
        ASSERT_TRUE(s->persistent());
        EXPECT_EQ(s->origin(), ProgressStore::Origin::Opened);
        const int stored = s->GetInt("frame", -1);
        EXPECT_GE(stored, lastReported) << "round " << round;
        EXPECT_EQ(s->GetInt("a", -1), stored);
        EXPECT_EQ(s->GetInt("k", -1), stored);
        EXPECT_EQ(s->GetInt("b", -1), stored);
        EXPECT_EQ(s->GetFloat("f", -1), stored * 0.5f);
        EXPECT_EQ(s->GetInt("k" + std::to_string(stored % 40), -1), stored);
        EXPECT_TRUE(Damaged().empty());
    }
}

TEST(CurrentStoreTest, PrefsFollowsTheInstalledStore) {
    eng::SetCurrentStore(nullptr);
    eng::Prefs().SetInt("Level", 5);
    EXPECT_EQ(eng::CurrentStore().GetInt("Level"), 5) << "the fallback store keeps values for the process";

    auto mine = ProgressStore::InMemory();
    eng::SetCurrentStore(mine.get());
    EXPECT_EQ(&eng::Prefs(), mine.get());
    EXPECT_EQ(eng::Prefs().GetInt("Level", 1), 1);
    eng::SetCurrentStore(nullptr);
    EXPECT_EQ(eng::Prefs().GetInt("Level"), 5);
}

}  // namespace
