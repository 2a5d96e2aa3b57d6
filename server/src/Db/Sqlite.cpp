/*
 * Implements the database interface on SQLite. Each thread gets its own connection, opened on
 * first use and owned by the SqliteDatabase; connections make statements, and SQLite errors come
 * out as BusyError for a held lock or DbError otherwise. openSqlite ties it together: it narrows
 * the file modes, opens the first connection and brings the schema up to date in one transaction
 * before handing the database out.
 */
#include "server/Db/Database.hpp"

#include "server/Db/Schema.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace server::db {
namespace {

// Another connection holds the lock: the primary code BUSY or LOCKED, with any extended code.
bool isBusy(int rc) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Call it before anything else uses the handle, as sqlite3_errmsg describes the latest call.
// Without a handle the general text for rc is used.
[[noreturn]] void fail(sqlite3* h, int rc, std::string_view what) {
    std::string msg = std::string(what) + ": " + (h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    if (isBusy(rc))
        throw BusyError(msg);
    throw DbError(msg);
}

class SqliteConnection;

// Owns the prepared statement and refers to its connection, so it must not be stepped once that is
// gone. As in SQLite, bind positions start at 1 and columns at 0.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection& conn, sqlite3* h, sqlite3_stmt* st) : m_conn(conn), m_h(h), m_st(st) {}
    ~SqliteStatement() override { sqlite3_finalize(m_st); }

    Statement& bind(int pos, int64_t v) override {
        check(sqlite3_bind_int64(m_st, pos, v));
        return *this;
    }
    Statement& bind(int pos, std::string_view v) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may bind temporaries such as
        // lowerAscii(pseudo).
        check(sqlite3_bind_text64(m_st, pos, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    Statement& bindBlob(int pos, std::string_view v) override {
        check(sqlite3_bind_blob64(m_st, pos, v.data(), v.size(), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindNull(int pos) override {
        check(sqlite3_bind_null(m_st, pos));
        return *this;
    }
    bool step() override;
    void reset() override {
        // The result is ignored because it just repeats the last step's error. Clearing sets the
        // parameters to NULL, so bind them again before the next run.
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    // Ask this before reading the column: SQLite leaves the type undefined after a getter has
    // converted the value.
    bool isNull(int col) const override { return sqlite3_column_type(m_st, col) == SQLITE_NULL; }
    int64_t getInt(int col) const override { return sqlite3_column_int64(m_st, col); }
    std::string getText(int col) const override {
        // Fetch the text before its length, since the fetch may convert the value and change the
        // byte count. NULL reads as an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_st, col))) : std::string();
    }
    std::string getBlob(int col) const override {
        auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_st, col))) : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            fail(m_h, rc, "bind");
    }
    SqliteConnection& m_conn;
    sqlite3* m_h;
    sqlite3_stmt* m_st;
};

class SqliteConnection final : public Connection {
public:
    // A constructor that throws gets no destructor call, so each failure path closes the handle
    // itself.
    explicit SqliteConnection(const SqliteOptions& opt) {
        // NOMUTEX drops SQLite's own locking of the handle, so a connection must stay with one
        // thread at a time.
        int rc = sqlite3_open_v2(opt.file.c_str(), &m_h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still leaves a handle, which has to be closed.
            std::string msg = "cannot open database " + opt.file + ": " + sqlite3_errstr(rc);
            sqlite3_close(m_h);
            m_h = nullptr;
            throw DbError(msg);
        }
        // SQLite falls back to reading a file it may not write.
        if (sqlite3_db_readonly(m_h, "main") == 1) {
            sqlite3_close(m_h);
            m_h = nullptr;
            throw DbError("the database " + opt.file + " cannot be written: it opens read-only");
        }
        sqlite3_busy_timeout(m_h, opt.busyTimeoutMs);
        try {
            // The write-ahead log is a file next to the database: a folder it may not write fails here.
            exec("PRAGMA journal_mode=WAL");
            // A setting of the connection, not the file, and without effect inside a transaction,
            // so it is made here for each connection.
            exec("PRAGMA foreign_keys=ON");
            exec(opt.synchronousFull ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        } catch (const DbError& e) {
            // Read before the close, which destroys the handle holding the code.
            const bool readOnly = (sqlite3_extended_errcode(m_h) & 0xff) == SQLITE_READONLY;
            sqlite3_close(m_h);
            m_h = nullptr;
            if (readOnly)
                throw DbError("the database " + opt.file + " cannot be written: " + e.what());
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close_v2(m_h); }

    std::unique_ptr<Statement> prepare(std::string_view sql) override {
        sqlite3_stmt* st = nullptr;
        // Compiles the first statement of the text and ignores the rest; scripts with several,
        // such as the migrations, go through exec.
        int rc = sqlite3_prepare_v2(m_h, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            fail(m_h, rc, "prepare");
        return std::make_unique<SqliteStatement>(*this, m_h, st);
    }
    void exec(std::string_view sql) override {
        char* err = nullptr;
        // sqlite3_exec needs a terminating zero, which a string_view does not promise.
        std::string text(sql);
        int rc = sqlite3_exec(m_h, text.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            if (isBusy(rc))
                throw BusyError("exec: " + msg);
            throw DbError("exec: " + msg);
        }
    }
    // IMMEDIATE takes the write lock at once, so a writer meets a busy database here rather than
    // halfway through. A fault left armed is cleared.
    void begin(Mode mode) override {
        m_fault = 0;
        exec(mode == Mode::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    void commit() override {
        m_fault = 0;
        exec("COMMIT");
    }
    void rollback() override {
        m_fault = 0;
        // SQLite ends the transaction itself after some errors; a ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(m_h))
            exec("ROLLBACK");
    }
    // Makes the nth step from now fail: with 3, two steps pass and the third throws, after which
    // the fault is spent. Begin, commit and rollback disarm it.
    void armFault(int n) override { m_fault = n; }

    // Counts down the armed fault; true when this step must fail.
    bool faultNow() { return m_fault > 0 && --m_fault == 0; }

private:
    sqlite3* m_h = nullptr;
    int m_fault = 0;
};

bool SqliteStatement::step() {
    if (m_conn.faultNow())
        throw DbError("injected statement failure");
    int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    // Resetting at the end lets the statement run again with the same bindings.
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_st);
        return false;
    }
    // The reset reports the failed step's error again, so fail still finds the right message.
    sqlite3_reset(m_st);
    fail(m_h, rc, "step");
}

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(SqliteOptions opt) : m_opt(std::move(opt)), m_id(nextId()) {}
    // Closes the connections of all threads, so none may still be in use.
    ~SqliteDatabase() override {
        std::lock_guard lock(m_mutex);
        m_all.clear();
    }

    Connection& connection() override {
        // Keyed by a never-reused id, so a thread never meets a closed database's connection.
        thread_local std::unordered_map<uint64_t, Connection*> mine;
        auto it = mine.find(m_id);
        if (it != mine.end())
            return *it->second;
        auto conn = std::make_unique<SqliteConnection>(m_opt);
        // The connection lives on the heap, so this pointer stays good when m_all grows.
        Connection* raw = conn.get();
        {
            std::lock_guard lock(m_mutex);
            m_all.push_back(std::move(conn));
        }
        mine.emplace(m_id, raw);
        return *raw;
    }

private:
    static uint64_t nextId() {
        static std::atomic<uint64_t> counter{1};
        return counter++;
    }
    SqliteOptions m_opt;
    uint64_t m_id;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_all;
};

// The database holds password records: it and its journal files are the owner's only. SQLite gives
// the journal files the mode of the database file, so making that one first with 0600 covers them.
void restrictToOwner(const std::string& file) {
    if (file.empty() || file == ":memory:" || file.rfind("file:", 0) == 0)
        return;
    // O_EXCL succeeds just for a new file, which so has mode 0600 from its first moment. Otherwise
    // the existing files are adjusted below.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string f = file + suffix;
        struct stat st {};
        // Keeps the owner's bits alone: 0644 becomes 0600. A file that is not there is skipped.
        if (::stat(f.c_str(), &st) == 0 && (st.st_mode & 077) != 0 && ::chmod(f.c_str(), st.st_mode & 0700) != 0)
            throw DbError("cannot make " + f + " private: " + std::strerror(errno));
    }
}

} // namespace

std::unique_ptr<Database> openSqlite(const SqliteOptions& opt) {
    // Must come before the first connection, which would create the file with wider default
    // permissions.
    restrictToOwner(opt.file);
    auto db = std::make_unique<SqliteDatabase>(opt);
    Connection& c = db->connection();
    // The first write of the program: a file or folder it may not write stops the start here.
    try {
        // The write lock is held from before the version is read until COMMIT, so two programs
        // starting together cannot both run the same migration.
        c.exec("BEGIN IMMEDIATE");
    } catch (const BusyError&) {
        throw;
    } catch (const DbError& e) {
        throw DbError("the database " + opt.file + " cannot be written: " + e.what());
    }
    try {
        auto st = c.prepare("PRAGMA user_version");
        st->step();
        int64_t version = st->getInt(0);
        // Destroys the statement, so no read is left open while the migrations run.
        st.reset();
        const auto& migrations = schemaMigrations();
        if (version > static_cast<int64_t>(migrations.size()))
            throw DbError("database schema version " + std::to_string(version) + " is newer than this program");
        for (size_t v = static_cast<size_t>(version); v < migrations.size(); ++v)
            c.exec(migrations[v]);
        if (version != static_cast<int64_t>(migrations.size()))
            c.exec("PRAGMA user_version=" + std::to_string(migrations.size()));
        c.exec("COMMIT");
    } catch (...) {
        c.exec("ROLLBACK");
        throw;
    }
    return db;
}

} // namespace server::db
