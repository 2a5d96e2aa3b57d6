#pragma once

// Storage interface. Domain code speaks only to these types, with portable SQL and "?" placeholders;
// each back end translates what it must. Only SQLite is built.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server::db {

// A statement or transaction failed; the request is rolled back and answered 500.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database stayed locked beyond the busy timeout; the request may be retried.
class BusyError : public DbError {
public:
    using DbError::DbError;
};

class Statement {
public:
    virtual ~Statement() = default;
    // Positions start at 1.
    virtual Statement& bind(int pos, int64_t v) = 0;
    virtual Statement& bind(int pos, std::string_view v) = 0;
    virtual Statement& bindBlob(int pos, std::string_view bytes) = 0;
    virtual Statement& bindNull(int pos) = 0;
    // True while a row is available; false when done.
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual bool isNull(int col) const = 0;
    virtual int64_t getInt(int col) const = 0;
    virtual std::string getText(int col) const = 0;
    virtual std::string getBlob(int col) const = 0;

    Statement& bind(int pos, const char* v) { return bind(pos, std::string_view(v)); }
    Statement& bind(int pos, const std::string& v) { return bind(pos, std::string_view(v)); }
    Statement& bind(int pos, int v) { return bind(pos, static_cast<int64_t>(v)); }
    Statement& bind(int pos, unsigned v) { return bind(pos, static_cast<int64_t>(v)); }
    Statement& bind(int pos, uint64_t v) { return bind(pos, static_cast<int64_t>(v)); }
    Statement& bindOpt(int pos, const std::optional<int64_t>& v) { return v ? bind(pos, *v) : bindNull(pos); }
    // Runs a statement that returns no row.
    void run() {
        while (step()) {
        }
    }
};

enum class Mode { Read, Write };

class Connection {
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    virtual void exec(std::string_view sql) = 0;
    virtual void begin(Mode mode) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Fault seam: the n-th statement step from now fails (0 = none).
    virtual void armFault(int nthStatement) = 0;
};

// One transaction: begins on construction, rolls back on destruction unless committed.
class Transaction {
public:
    Transaction(Connection& conn, Mode mode);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    Connection& conn() { return m_conn; }
    std::unique_ptr<Statement> prepare(std::string_view sql) { return m_conn.prepare(sql); }

private:
    Connection& m_conn;
    bool m_done = false;
};

class Database {
public:
    virtual ~Database() = default;
    // The calling thread's connection, opened on first use.
    virtual Connection& connection() = 0;
    // Fault seam for tests: the n-th statement of the next transaction begun fails.
    void failNthStatementOfNextTransaction(int n) { m_pendingFault.store(n); }
    int takePendingFault() { return m_pendingFault.exchange(0); }

private:
    std::atomic<int> m_pendingFault{0};
};

struct SqliteOptions {
    std::string file;
    bool synchronousFull = false;
    int busyTimeoutMs = 5000; // how long a statement waits for another writer
};

// Opens (creating when missing) the SQLite file and brings its schema up to date.
std::unique_ptr<Database> openSqlite(const SqliteOptions& opt);

// Runs attempt again while it throws BusyError, up to three more times; the last BusyError leaves.
// Each attempt must begin its own transaction.
template <typename Fn> auto retryWhileBusy(Fn&& attempt) -> decltype(attempt()) {
    for (int n = 0;; ++n) {
        try {
            return attempt();
        } catch (const BusyError&) {
            if (n >= 3)
                throw;
        }
    }
}

// Arms the pending test fault, if any, on the calling thread's connection; call it right after begin.
inline void armPendingFault(Database& db) {
    if (int n = db.takePendingFault())
        db.connection().armFault(n);
}

// Runs fn in one transaction, committed when fn returns; a busy database is retried as retryWhileBusy says.
template <typename Fn>
auto withTransaction(Database& db, Mode mode, Fn&& fn) -> decltype(fn(std::declval<Transaction&>())) {
    return retryWhileBusy([&]() -> decltype(fn(std::declval<Transaction&>())) {
        Transaction tx(db.connection(), mode);
        armPendingFault(db);
        if constexpr (std::is_void_v<decltype(fn(tx))>) {
            fn(tx);
            tx.commit();
        } else {
            auto result = fn(tx);
            tx.commit();
            return result;
        }
    });
}

} // namespace server::db
