#include "platform/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// In memory a deleted key stays in the map as a tombstone until the next commit has removed
// its row; that way a delete needs no extra container and no allocation.
enum class Kind : uint8_t { Deleted, Int, Float };
constexpr int kDbInt = 0;  // values of the "type" column
constexpr int kDbFloat = 1;

struct Slot {
    Kind kind = Kind::Deleted;
    bool dirty = false;
    int i = 0;
    float f = 0.0f;
};
using Map = std::unordered_map<std::string, Slot, StringHash, std::equal_to<>>;
using Entry = Map::value_type;  // node-based: pointers stay valid across rehashes

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;
struct FinalizeStmt {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

// A failure of the machine rather than of the file: no permission, no room, a busy or failing
// disk. Every other failure to open or read an existing file (not a database, damaged pages, a
// header SQLite does not support: "unsupported file format") means the file is damaged.
bool IsEnvironment(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_READONLY || rc == SQLITE_IOERR ||
           rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_NOMEM || rc == SQLITE_FULL || rc == SQLITE_AUTH ||
           rc == SQLITE_INTERRUPT;
}
bool IsDamage(int rc) { return rc != SQLITE_OK && !IsEnvironment(rc); }

StmtPtr Prepare(sqlite3* db, const char* sql, int* rcOut = nullptr) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rcOut) *rcOut = rc;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return StmtPtr(s);
}

// Runs a statement that returns one text or integer value in its first row.
int QueryOne(sqlite3* db, const char* sql, std::string* text, int64_t* number = nullptr) {
    int rc = SQLITE_OK;
    StmtPtr s = Prepare(db, sql, &rc);
    if (!s) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        if (text) {
            const unsigned char* t = sqlite3_column_text(s.get(), 0);
            *text = t ? reinterpret_cast<const char*>(t) : "";
        }
        if (number) *number = sqlite3_column_int64(s.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

enum class Health { Ok, Empty, Damaged, Unusable };

// Opens `file` and checks that it is a sound database holding our table (or nothing at all).
Health OpenChecked(const std::string& file, bool create, DbPtr& out, std::string& why) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return IsDamage(rc) ? Health::Damaged : Health::Unusable;
    }
    std::string result;
    rc = QueryOne(db.get(), "PRAGMA integrity_check", &result);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db.get());
        return IsDamage(rc) ? Health::Damaged : Health::Unusable;
    }
    if (result != "ok") {
        why = "integrity check failed: " + result;
        return Health::Damaged;
    }
    int64_t objects = 0;
    rc = QueryOne(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, &objects);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db.get());
        return IsDamage(rc) ? Health::Damaged : Health::Unusable;
    }
    Health health = Health::Empty;
    if (objects > 0) {
        if (!Prepare(db.get(), "SELECT key, type, ival, fval FROM prefs")) {
            why = "it has no prefs(key, type, ival, fval) table";
            return Health::Damaged;
        }
        health = Health::Ok;
    }
    out = std::move(db);
    return health;
}

// Reads the rows of a file this process cannot write, without changing it: a plain read-only
// open first, then, when even that needs a write (a WAL file without its shared-memory file in
// a read-only directory), an open that treats the file as unchangeable and reads the main file
// alone.
DbPtr OpenReadOnly(const std::string& file) {
    for (bool immutable : {false, true}) {
        sqlite3* raw = nullptr;
        const std::string uri = "file:" + file + (immutable ? "?immutable=1" : "?mode=ro");
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbPtr db(raw);
        if (rc != SQLITE_OK) continue;
        std::string result;
        if (QueryOne(db.get(), "PRAGMA quick_check", &result) == SQLITE_OK && result == "ok") return db;
    }
    return nullptr;
}

bool Exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void RemoveFile(const std::string& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Moves a damaged database (and its journal files) to "<path>.damaged-<unix time>".
// Returns the new name, or empty when the file could not be moved.
std::string MoveAside(const std::string& path, std::string& why) {
    std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 2; Exists(aside); ++n) aside = path + ".damaged-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        why = "could not move it aside: " + ec.message();
        return {};
    }
    // A left-over WAL would be replayed into the next database created at this path.
    for (const char* suffix : {"-wal", "-journal"})
        if (Exists(path + suffix)) fs::rename(path + suffix, aside + suffix, ec);
    RemoveFile(path + "-shm");
    return aside;
}

bool Backup(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return false;
    int rc = sqlite3_backup_step(b, -1);
    int fin = sqlite3_backup_finish(b);
    return rc == SQLITE_DONE && fin == SQLITE_OK;
}

// Replaces the (already moved) database at `path` with the ".good" copy if that passes the check.
bool RestoreFromGood(const std::string& path) {
    const std::string good = path + ".good";
    if (!Exists(good)) return false;
    DbPtr src;
    std::string why;
    if (OpenChecked(good, false, src, why) != Health::Ok) return false;
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbPtr dst(raw);
    bool ok = dst && Backup(src.get(), dst.get());
    dst.reset();
    if (!ok) RemoveFile(path);
    return ok;
}

// Writes the database that just passed the check to "<path>.good". The copy is built under a
// temporary name and renamed, so a kill mid-copy never leaves a half-written ".good".
// The names of the integrity copy of a store file and of the files around it, made once per
// store so a checkpoint during play builds no names.
struct GoodCopyNames {
    GoodCopyNames() = default;
    explicit GoodCopyNames(const std::string& path)
        : good(path + ".good"), tmp(good + ".tmp"), wal(good + "-wal"), shm(good + "-shm") {}
    std::string good, tmp, wal, shm;
};

bool WriteGoodCopy(sqlite3* db, const GoodCopyNames& names) {
    std::remove(names.tmp.c_str());
    sqlite3* raw = nullptr;
    sqlite3_open_v2(names.tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbPtr dst(raw);
    bool ok = dst && Backup(db, dst.get());
    dst.reset();
    if (!ok) {
        std::remove(names.tmp.c_str());
        return false;
    }
    std::remove(names.wal.c_str());  // journals of the previous copy must not be applied to the new one
    std::remove(names.shm.c_str());
    return std::rename(names.tmp.c_str(), names.good.c_str()) == 0;
}

// A key as a JSON string. The game's keys are plain printable ASCII and are copied as they are;
// any other key (quotes, control characters, UTF-8) goes through the JSON library's escaping,
// with invalid UTF-8 replaced.
void AppendJsonString(std::string& out, std::string_view key) {
    const bool plain = std::all_of(key.begin(), key.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (plain) {
        out.append(1, '"').append(key).append(1, '"');
        return;
    }
    out += nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendFloat(std::string& out, float f) {
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[48];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    std::string_view s(buf, end - buf);
    if (s.find('.') != std::string_view::npos) {
        out += s;
    } else if (auto e = s.find('e'); e != std::string_view::npos) {
        out.append(s.substr(0, e)).append(".0").append(s.substr(e));
    } else {
        out.append(s).append(".0");
    }
}

}  // namespace

struct ProgressStore::Impl {
    std::string path;
    GoodCopyNames goodCopy;  // made from path by OpenFile
    Origin origin = Origin::Memory;
    Map values;
    std::vector<Entry*> dirtyList;  // entries changed since the last commit, each once
    mutable std::vector<const Entry*> dumpOrder;  // DumpJson's sorted keys, kept for its capacity
    bool clearAll = false;          // DeleteAll since the last commit
    Stats stats;
    bool failureLogged = false;
    // stats.transactions when the good copy was last written by this process (-1: not yet): a
    // checkpoint with nothing written since has nothing new to copy.
    int64_t transactionsInGoodCopy = -1;

    // SQLite connection and the statements a commit needs (empty for memory stores).
    DbPtr db;
    StmtPtr begin, commit, rollback, upsert, erase, eraseAll;

    ~Impl() {
        // Statements must be finalized before the connection closes.
        begin.reset(); commit.reset(); rollback.reset(); upsert.reset(); erase.reset(); eraseAll.reset();
    }

    const Slot* Find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() || it->second.kind == Kind::Deleted ? nullptr : &it->second;
    }
    Entry& Upsert(std::string_view key) {
        auto it = values.find(key);
        if (it == values.end()) it = values.emplace(std::string(key), Slot{}).first;
        return *it;
    }
    void MarkDirty(Entry& e) {
        if (e.second.dirty) return;
        e.second.dirty = true;
        dirtyList.push_back(&e);
    }

    bool PrepareStatements() {
        sqlite3* d = db.get();
        begin = Prepare(d, "BEGIN IMMEDIATE");
        commit = Prepare(d, "COMMIT");
        rollback = Prepare(d, "ROLLBACK");
        upsert = Prepare(d, "INSERT OR REPLACE INTO prefs(key, type, ival, fval) VALUES(?1, ?2, ?3, ?4)");
        erase = Prepare(d, "DELETE FROM prefs WHERE key = ?1");
        eraseAll = Prepare(d, "DELETE FROM prefs");
        return begin && commit && rollback && upsert && erase && eraseAll;
    }

    static bool Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    bool Load() { return LoadFrom(db.get()); }
    bool LoadFrom(sqlite3* from) {
        StmtPtr s = Prepare(from, "SELECT key, type, ival, fval FROM prefs");
        if (!s) return false;
        int skipped = 0;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            auto key = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            int type = sqlite3_column_int(s.get(), 1);
            if (!key || (type != kDbInt && type != kDbFloat)) {
                ++skipped;
                continue;
            }
            Slot slot;
            if (type == kDbInt) {
                slot.kind = Kind::Int;
                slot.i = static_cast<int>(std::clamp<int64_t>(sqlite3_column_int64(s.get(), 2), INT_MIN, INT_MAX));
            } else {
                slot.kind = Kind::Float;
                slot.f = static_cast<float>(sqlite3_column_double(s.get(), 3));
            }
            values.emplace(std::string(key, sqlite3_column_bytes(s.get(), 0)), slot);
        }
        if (skipped) Log::Info("progress store: ignored ", skipped, " unreadable rows in '", path, "'");
        return true;
    }

    // One transaction with every pending change. On failure nothing is applied.
    bool WriteChanges(uint64_t& written, uint64_t& deleted) {
        if (!Run(begin.get())) return false;
        bool ok = true;
        if (clearAll) {
            ok = Run(eraseAll.get());
            ++deleted;
        }
        for (size_t n = 0; ok && n < dirtyList.size(); ++n) {
            const Entry& e = *dirtyList[n];
            sqlite3_stmt* s = e.second.kind == Kind::Deleted ? erase.get() : upsert.get();
            sqlite3_bind_text(s, 1, e.first.data(), static_cast<int>(e.first.size()), SQLITE_STATIC);
            if (e.second.kind == Kind::Deleted) {
                ++deleted;
            } else {
                bool isInt = e.second.kind == Kind::Int;
                sqlite3_bind_int(s, 2, isInt ? kDbInt : kDbFloat);
                if (isInt) {
                    sqlite3_bind_int(s, 3, e.second.i);
                    sqlite3_bind_null(s, 4);
                } else {
                    sqlite3_bind_null(s, 3);
                    sqlite3_bind_double(s, 4, e.second.f);
                }
                ++written;
            }
            ok = Run(s);
        }
        if (ok) ok = Run(commit.get());
        if (!ok) Run(rollback.get());
        return ok;
    }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() { Commit(); }

std::unique_ptr<ProgressStore> ProgressStore::InMemory() {
    return std::unique_ptr<ProgressStore>(new ProgressStore(std::make_unique<Impl>()));
}

std::unique_ptr<ProgressStore> ProgressStore::OpenFile(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->goodCopy = GoodCopyNames(path);
    auto inMemory = [&](const std::string& why) {
        Log::Info("progress store: cannot use '", path, "' (", why, "); progress is kept in memory for this session");
        auto mem = std::make_unique<Impl>();
        mem->path = path;
        return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(mem)));
    };
    // A file that cannot be written: play on with what it holds, save nothing, change nothing.
    auto readOnly = [&](const std::string& why) {
        auto mem = std::make_unique<Impl>();
        mem->path = path;
        DbPtr src = Exists(path) ? OpenReadOnly(path) : nullptr;
        const bool loaded = src && mem->LoadFrom(src.get());
        src.reset();
        Log::Info("progress store: cannot write '", path, "' (", why, "); progress will not be saved this session",
                  loaded ? "; the saved progress was read and is left on disk as it is" : "");
        return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(mem)));
    };
    {
        // Whether this process may write at all decides the path before anything touches the
        // file: neither an integrity check nor a move aside may change a file we cannot write.
        const fs::path p(path);
        const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
        const bool fileThere = Exists(path);
        if (fs::is_directory(dir) && (access(dir.c_str(), W_OK) != 0 || (fileThere && access(path.c_str(), W_OK) != 0)))
            return readOnly(std::strerror(EACCES));
    }

    std::string why;
    Health health = OpenChecked(path, true, impl->db, why);
    impl->origin = health == Health::Empty ? Origin::Created : Origin::Opened;
    if (health == Health::Damaged) {
        std::string aside = MoveAside(path, why);
        if (aside.empty()) return inMemory("damaged, " + why);
        bool restored = RestoreFromGood(path);
        impl->origin = restored ? Origin::RestoredFromGood : Origin::Fresh;
        Log::Info("progress store: '", path, "' is damaged (", why, "); moved it to '", aside, "' and ",
                  restored ? "restored the last good copy '" + path + ".good'" : std::string("started a fresh store"));
        health = OpenChecked(path, true, impl->db, why);
        if (health == Health::Damaged) health = Health::Unusable;
    }
    if (health == Health::Unusable) return inMemory(why);

    sqlite3* db = impl->db.get();
    if (sqlite3_db_readonly(db, "main") == 1) {  // a read-only disk or file the checks above missed
        impl->db.reset();
        return readOnly("the file or the disk is read-only");
    }
    std::string mode;
    QueryOne(db, "PRAGMA journal_mode=WAL", &mode);
    if (mode != "wal") Log::Info("progress store: '", path, "' runs without WAL (journal mode '", mode, "')");
    Exec(db, "PRAGMA synchronous=NORMAL");
    if (!Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL)"))
        return inMemory(sqlite3_errmsg(db));
    if (!impl->PrepareStatements() || !impl->Load()) return inMemory(sqlite3_errmsg(db));
    if (WriteGoodCopy(db, impl->goodCopy)) {
        ++impl->stats.checkpoints;
        impl->transactionsInGoodCopy = 0;
    } else Log::Info("progress store: could not write the integrity copy '", path, ".good'");
    return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));
}

int ProgressStore::GetInt(std::string_view key, int def) const {
    const Slot* s = impl_->Find(key);
    return s && s->kind == Kind::Int ? s->i : def;
}

float ProgressStore::GetFloat(std::string_view key, float def) const {
    const Slot* s = impl_->Find(key);
    return s && s->kind == Kind::Float ? s->f : def;
}

void ProgressStore::SetInt(std::string_view key, int value) {
    Entry& e = impl_->Upsert(key);
    if (e.second.kind == Kind::Int && e.second.i == value) return;
    e.second.kind = Kind::Int;
    e.second.i = value;
    impl_->MarkDirty(e);
}

void ProgressStore::SetFloat(std::string_view key, float value) {
    Entry& e = impl_->Upsert(key);
    // Compare bits, so NaN equals itself and -0 differs from +0.
    if (e.second.kind == Kind::Float && std::bit_cast<uint32_t>(e.second.f) == std::bit_cast<uint32_t>(value)) return;
    e.second.kind = Kind::Float;
    e.second.f = value;
    impl_->MarkDirty(e);
}

bool ProgressStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

void ProgressStore::DeleteKey(std::string_view key) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end() || it->second.kind == Kind::Deleted) return;
    it->second.kind = Kind::Deleted;
    impl_->MarkDirty(*it);
}

void ProgressStore::DeleteAll() {
    impl_->values.clear();
    impl_->dirtyList.clear();
    impl_->clearAll = true;
}

bool ProgressStore::dirty() const { return impl_->clearAll || !impl_->dirtyList.empty(); }

void ProgressStore::Commit() {
    Impl& m = *impl_;
    if (!dirty()) return;
    if (m.db) {
        uint64_t written = 0, deleted = 0;
        if (!m.WriteChanges(written, deleted)) {
            ++m.stats.failedCommits;
            if (!m.failureLogged)
                Log::Info("progress store: could not save to '", m.path, "' (", sqlite3_errmsg(m.db.get()),
                          "); the changes stay pending and are retried");
            m.failureLogged = true;
            return;
        }
        if (m.failureLogged) Log::Info("progress store: saved to '", m.path, "' again; nothing pending was lost");
        m.failureLogged = false;
        ++m.stats.transactions;
        m.stats.rowsWritten += written;
        m.stats.rowsDeleted += deleted;
    }
    for (Entry* e : m.dirtyList) {
        e->second.dirty = false;
        if (e->second.kind == Kind::Deleted) m.values.erase(m.values.find(e->first));
    }
    m.dirtyList.clear();
    m.clearAll = false;
}

bool ProgressStore::Checkpoint() {
    Impl& m = *impl_;
    if (!m.db) return false;
    Commit();
    auto refuse = [&](const std::string& why) {
        Log::Info("progress store: kept the previous good copy of '", m.path, "' (", why, ")");
        return false;
    };
    if (dirty()) return refuse("the latest changes could not be saved");
    // Nothing written since this session's last copy: the copy holds exactly what the file does
    // (a clean exit right after a checkpoint, or after a start that changed nothing).
    if (m.transactionsInGoodCopy == static_cast<int64_t>(m.stats.transactions)) return true;
    std::string result;
    if (QueryOne(m.db.get(), "PRAGMA integrity_check", &result) != SQLITE_OK)
        return refuse(std::string("the integrity check could not run: ") + sqlite3_errmsg(m.db.get()));
    if (result != "ok") return refuse("the database fails its integrity check: " + result);
    if (!WriteGoodCopy(m.db.get(), m.goodCopy)) return refuse("the copy could not be written");
    ++m.stats.checkpoints;
    m.transactionsInGoodCopy = static_cast<int64_t>(m.stats.transactions);
    return true;
}

std::vector<std::string> ProgressStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->values.size());
    for (const auto& [k, s] : impl_->values)
        if (s.kind != Kind::Deleted) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string ProgressStore::DumpJson() const {
    std::string out;
    DumpJson(out);
    return out;
}

void ProgressStore::DumpJson(std::string& out) const {
    std::vector<const Entry*>& order = impl_->dumpOrder;
    order.clear();
    for (const Entry& e : impl_->values)
        if (e.second.kind != Kind::Deleted) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });
    out.assign(1, '{');
    for (const Entry* e : order) {
        if (out.size() > 1) out += ',';
        AppendJsonString(out, e->first);
        out += ':';
        if (e->second.kind == Kind::Int) {
            char buf[16];
            out.append(buf, std::to_chars(buf, buf + sizeof buf, e->second.i).ptr);
        } else {
            AppendFloat(out, e->second.f);
        }
    }
    out += '}';
}

DirectoryLock::Result DirectoryLock::Acquire(const std::string& dir, std::unique_ptr<DirectoryLock>& out,
                                             std::string& why) {
    out.reset();
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return Result::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        why = err == EWOULDBLOCK ? "another process of the game is using it" : std::strerror(err);
        return err == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
    }
    out.reset(new DirectoryLock(fd));
    return Result::Locked;
}

DirectoryLock::~DirectoryLock() { close(fd_); }

bool ProgressStore::persistent() const { return impl_->db != nullptr; }
ProgressStore::Origin ProgressStore::origin() const { return impl_->origin; }
const std::string& ProgressStore::path() const { return impl_->path; }
const ProgressStore::Stats& ProgressStore::stats() const { return impl_->stats; }

namespace {
ProgressStore* g_current = nullptr;
}

void SetCurrentStore(ProgressStore* store) { g_current = store; }

ProgressStore& CurrentStore() {
    if (g_current) return *g_current;
    static std::unique_ptr<ProgressStore> fallback = ProgressStore::InMemory();
    return *fallback;
}

}  // namespace eng
