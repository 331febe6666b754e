// ProgressStore: the player's saved progress, a persistent map from string keys to typed values
// (int or float), like the "player prefs" of phone engines.
//
// - Reads and writes go to an in-memory map straight away; nothing touches the disk until
//   Commit(). The frame loop calls Commit() at the end of every frame in which something
//   changed, and Flush() on pause/quit. A commit writes every change since the previous commit
//   in one transaction, so a killed process always finds the last committed frame whole.
// - Values are typed: GetInt of a key holding a float returns the default, and GetFloat of a
//   key holding an int returns the default. Setting a key replaces its value and its type.
// - Reads of an existing key never allocate. Setting a key to the value it already holds does
//   not mark the store dirty.
// - OpenFile never throws on damaged files. A file that is not a database, fails the integrity
//   check or has the wrong tables is moved aside to "<path>.damaged-<unix time>", and the store
//   is restored from "<path>.good" or starts empty.
// - "<path>.good" is the last copy of the database that passed the integrity check. It is
//   written at open and refreshed by Checkpoint(), which the game calls whenever it has saved
//   a milestone worth keeping (a level's result) and the application calls at a clean exit; a
//   damaged database therefore loses at most what changed since the last checkpoint.
//   A file that cannot be written (unwritable directory or file, read-only disk) gives an
//   in-memory store for the session holding what the file holds, when it can be read: the
//   player keeps his progress for the session, nothing is saved, and the file is left exactly
//   as it was. A file that cannot be opened at all gives an empty in-memory store. Each of
//   these cases logs one line.
// - A commit that cannot be written (a full disk, an I/O error) fails whole: the file keeps the
//   last commit that succeeded, the changes stay pending in memory, and every later commit
//   retries them. The first failure logs one line, and so does the first success after it.
// - The destructor commits pending changes.
//
// The store is single-threaded. The app owns the stores it opens and installs one as the
// current store; game code reaches it through eng::Prefs().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ProgressStore {
public:
    // How OpenFile got to the store it returned.
    enum class Origin {
        Memory,            // InMemory(), or a file store that fell back to memory
        Opened,            // an existing file passed the check
        Created,           // no file yet (or an empty one): a new store
        RestoredFromGood,  // the file was damaged and the ".good" copy replaced it
        Fresh,             // the file was damaged and no usable ".good" copy existed
    };

    // Counts since the store was opened; lets tests and benchmarks see what Commit did.
    struct Stats {
        uint64_t transactions = 0;  // transactions written to disk
        uint64_t rowsWritten = 0;   // inserts and updates
        uint64_t rowsDeleted = 0;   // single-key deletes (a DeleteAll counts as one)
        uint64_t failedCommits = 0;
        uint64_t checkpoints = 0;   // good copies written (including the one at open)
    };

    static std::unique_ptr<ProgressStore> OpenFile(const std::string& path);
    static std::unique_ptr<ProgressStore> InMemory();
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // True when there are changes that Commit() has not written yet.
    bool dirty() const;
    // Writes all changes since the last commit in one transaction; does nothing when clean.
    // When the write fails the changes stay pending and the next commit retries them.
    void Commit();
    void Flush() { Commit(); }
    // Commits, checks the database's integrity and, when it passes, refreshes the good copy
    // with the online backup (built under a temporary name and renamed, so a kill mid-copy
    // leaves the previous copy whole). False for memory stores and when the commit, the check
    // or the copy failed; a failure is logged and the previous copy stays.
    bool Checkpoint();

    // All keys as one JSON object with sorted keys: ints as integers, floats with a decimal
    // point (non-finite floats as null).
    std::string DumpJson() const;
    // The same into `out`, replacing what it held. Once `out` has grown to the dump's size, a
    // dump of the same keys allocates nothing (the browser build prints one at every write).
    void DumpJson(std::string& out) const;
    std::vector<std::string> Keys() const;  // sorted

    bool persistent() const;           // false for memory stores (including fallbacks)
    Origin origin() const;
    const std::string& path() const;   // the file asked for; empty for InMemory()
    const Stats& stats() const;

private:
    struct Impl;
    explicit ProgressStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// An exclusive lock on a data directory, held for the life of the object, so two processes
// never write the same store at once. It is the operating system's own lock (flock on the
// directory), so it goes away with the process that holds it, however that process ends (a
// crash or SIGKILL included), and it leaves no file behind.
class DirectoryLock {
public:
    enum class Result {
        Locked,       // `out` holds the lock
        Busy,         // another process holds it
        Unavailable,  // the directory cannot be opened; nothing is locked
    };
    static Result Acquire(const std::string& dir, std::unique_ptr<DirectoryLock>& out, std::string& why);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    explicit DirectoryLock(int fd) : fd_(fd) {}
    int fd_;
};

// The store game code reads and writes. The app sets it (not owned; pass nullptr before
// destroying the store). Without one, a process-wide in-memory store is used.
void SetCurrentStore(ProgressStore* store);
ProgressStore& CurrentStore();
inline ProgressStore& Prefs() { return CurrentStore(); }

}  // namespace eng
