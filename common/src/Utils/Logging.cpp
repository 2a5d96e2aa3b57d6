/*
 * Runs the logging of the process: a caller gets a logger from LoggerHandle::get, its records are
 * queued to one back-end thread, and that thread writes them to stdout, to a log file and to the
 * attached captures. init builds a new back end and swaps it in under the state lock, shutdown
 * takes it out, and both drain the old one after releasing that lock. While no back end runs, a
 * quiet logger takes over and hands records to the captures alone. flush sends a flush request
 * through the same queue and waits until the last sink has counted it.
 */
#include "Utils/Logging.hpp"

#include "Utils/common.hpp"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace Logging {
namespace {

// Records and flush requests share these slots.
constexpr std::size_t queueSize = 8192;

Level toLevel(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
            return Level::TraceL3;
        case spdlog::level::debug:
            return Level::Debug;
        case spdlog::level::info:
            return Level::Info;
        case spdlog::level::warn:
            return Level::Warning;
        // err and critical both land here.
        default:
            return Level::Error;
    }
}

// Gives a view into path, so the result must not outlive that string. A null path, as in a record
// without a source location, gives an empty view.
std::string_view baseName(const char* path) {
    if (path == nullptr)
        return {};
    std::string_view p(path);
    const auto slash = p.find_last_of('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// Pads on the right and appends longer text whole: "INFO" at width 9 gets five spaces.
void appendPadded(spdlog::memory_buf_t& dest, std::string_view text, std::size_t width) {
    dest.append(text.data(), text.data() + text.size());
    for (std::size_t i = text.size(); i < width; ++i)
        dest.push_back(' ');
}

// The level field: our names, padded to 9.
class LevelFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        appendPadded(dest, levelName(toLevel(msg.level)), 9);
    }
    // spdlog clones the registered flag when it compiles the pattern, and the clone does the
    // formatting.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

// The "file:line" field as one unit, padded to 12 and never cut.
class WhereFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // "Foo.cpp:42" has 10 characters and gets two spaces. Without a source location the field
        // reads ":0".
        std::string where(baseName(msg.source.filename));
        where += ':';
        where += std::to_string(msg.source.line);
        appendPadded(dest, where, 12);
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<WhereFlag>(); }
};

std::unique_ptr<spdlog::formatter> lineFormatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flags must be added before set_pattern, which compiles the pattern and looks them up.
    formatter->add_flag<LevelFlag>('K').add_flag<WhereFlag>('W').set_pattern("%H:%M:%S.%F %K %W %v");
    return formatter;
}

// Attached captures; shared by every logger "root" this process builds.
struct CaptureList {
    // Held during delivery as well as during attach and detach, so a capture cannot go away while
    // a record is being added to it.
    std::mutex mutex;
    std::vector<Capture*> captures;
};

CaptureList& captureList() {
    static auto* list = new CaptureList; // never destroyed: threads may log during exit
    return *list;
}

// The null mutex turns off base_sink's own locking. The list's mutex does that work, also across
// the several CaptureSink objects that share the list.
class CaptureSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        CaptureList& list = captureList();
        std::lock_guard lock(list.mutex);
        for (Capture* capture : list.captures)
            capture->add({toLevel(msg.level), std::string(msg.payload.data(), msg.payload.size()),
                          std::string(baseName(msg.source.filename))});
    }
    void flush_() override {}
};

// Last sink of the logger: its flush runs after the outputs' flushes, so it tells waiting
// callers how many flush requests the back end has completed.
class BarrierSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // Take the ticket before queueing the flush. Once three flushes are complete, at least one
    // belongs to ticket 3 or later, so what the holder of ticket 3 logged before taking it has
    // been handled, even if callers queued their flushes in another order.
    std::uint64_t takeTicket() {
        std::lock_guard lock(m_mutex);
        return ++m_requested;
    }
    // Gives false on timeout. The predicate is tested before sleeping, so a flush that finished
    // early is not missed.
    bool waitFor(std::uint64_t ticket, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, limit, [&] { return m_completed >= ticket; });
    }

protected:
    void sink_it_(const spdlog::details::log_msg&) override {}
    void flush_() override {
        {
            std::lock_guard lock(m_mutex);
            ++m_completed;
        }
        m_done.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::uint64_t m_requested = 0;
    std::uint64_t m_completed = 0;
};

spdlog::logger* quietLogger() {
    // Never destroyed: other threads may still log while the process exits.
    static auto* quiet = [] {
        // A plain logger runs its sink on the calling thread, so records reach the captures
        // without a queue or a flush.
        auto* l = new spdlog::logger("root", std::make_shared<CaptureSink>());
        l->set_level(spdlog::level::debug);
        l->flush_on(spdlog::level::off);
        return l;
    }();
    return quiet;
}

struct Backend {
    // async_logger holds just a weak reference to its pool, so these copies keep the back-end
    // thread running. Releasing the last one joins it.
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> root;
    std::shared_ptr<BarrierSink> barrier;
};

struct State {
    // Guards backend, atExitRegistered and retired. The two atomics are read without it.
    std::mutex mutex;
    Backend backend;
    std::atomic<spdlog::logger*> current{nullptr};
    std::atomic<std::thread::id> backendThread{};
    bool atExitRegistered = false;
    // Loggers of earlier runs stay allocated: a thread may still hold a pointer to one.
    std::vector<std::shared_ptr<spdlog::async_logger>> retired;
};

State& state() {
    static auto* s = new State; // never destroyed, see quietLogger
    return *s;
}

bool waitForBackend(const Backend& backend, std::chrono::milliseconds limit) {
    // Without a back end nothing is queued, so there is nothing to wait for.
    if (!backend.root)
        return true;
    // The back-end thread would be waiting for a flush that it has to carry out itself.
    if (std::this_thread::get_id() == state().backendThread.load())
        return false;
    const std::uint64_t ticket = backend.barrier->takeTicket();
    backend.root->flush();
    return backend.barrier->waitFor(ticket, limit);
}

// Takes the running back end out of service; the caller drains and stops it.
Backend detachBackend(State& s) {
    // Both callers hold s.mutex at this point.
    Backend old = std::move(s.backend);
    s.backend = {};
    s.current.store(nullptr);
    if (old.root)
        s.retired.push_back(old.root);
    return old;
}

// Call without holding the state mutex: the drain can take five seconds and the join longer, and
// flush needs that mutex.
void stopBackend(Backend old) {
    if (!old.root)
        return;
    waitForBackend(old, std::chrono::seconds(5));
    // A thread may still hold this logger's pointer; from here on its calls are filtered out by
    // level before they reach the pool.
    old.root->set_level(spdlog::level::off);
    // Joining on the back-end thread itself would deadlock: leave that pool running.
    if (std::this_thread::get_id() == state().backendThread.load()) {
        // Leaks one reference on purpose, so the pool's destructor, which joins, does not run.
        new std::shared_ptr<spdlog::details::thread_pool>(std::move(old.pool));
        return;
    }
    old.pool.reset(); // writes what is still queued, then joins the thread
}

void shutdownAtExit() {
    shutdown();
}

} // namespace

// The acquire load pairs with the release store in init, so a caller sees a fully built logger.
// The raw pointer stays valid after a swap because detachBackend keeps old loggers in retired.
spdlog::logger* LoggerHandle::get() const noexcept {
    spdlog::logger* current = state().current.load(std::memory_order_acquire);
    return current != nullptr ? current : quietLogger();
}

std::string_view levelName(Level level) {
    switch (level) {
        case Level::TraceL3:
            return "TRACE_L3";
        case Level::Debug:
            return "DEBUG";
        case Level::Info:
            return "INFO";
        case Level::Warning:
            return "WARNING";
        case Level::Error:
            return "ERROR";
    }
    return "ERROR";
}

// tm_year counts from 1900 and tm_mon from 0: year 124, month 0, day 5 at 09:07:03 gives
// "log_20240105_090703.log".
std::string logFileName(const std::tm& localStart) {
    char name[64];
    std::snprintf(name, sizeof name, "log_%04d%02d%02d_%02d%02d%02d.log", localStart.tm_year + 1900,
                  localStart.tm_mon + 1, localStart.tm_mday, localStart.tm_hour, localStart.tm_min, localStart.tm_sec);
    return name;
}

// A folder or file that cannot be created throws before the running back end is touched, so
// logging goes on as before.
std::filesystem::path init(const std::filesystem::path& cacheFolder) {
    const std::filesystem::path folder = cacheFolder / "logs";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("Couldn't create log folder " + folder.string() + ": " + ec.message());

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path file = folder / logFileName(local);

    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> fileSink;
    try {
        fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
    } catch (const std::exception& e) {
        throw std::runtime_error("Couldn't open log file " + file.string() + ": " + e.what());
    }
    auto stdoutSink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    stdoutSink->set_formatter(lineFormatter());
    fileSink->set_formatter(lineFormatter());

    State& s = state();
    Backend next;
    next.barrier = std::make_shared<BarrierSink>();
    // One worker keeps the records in queue order. The callback runs on that new thread and stores
    // its id for the self-wait checks.
    next.pool = std::make_shared<spdlog::details::thread_pool>(
        queueSize, 1, [&s] { s.backendThread.store(std::this_thread::get_id()); });
    std::vector<spdlog::sink_ptr> sinks{stdoutSink, fileSink, std::make_shared<CaptureSink>(), next.barrier};
    // With the block policy a full queue makes the logging call wait instead of dropping records.
    next.root = std::make_shared<spdlog::async_logger>("root", sinks.begin(), sinks.end(), next.pool,
                                                       spdlog::async_overflow_policy::block);
    next.root->set_level(spdlog::level::debug);
    // An automatic flush would raise BarrierSink's completed count without a ticket and could
    // release a waiter too early.
    next.root->flush_on(spdlog::level::off);
    next.root->set_error_handler(
        [](const std::string& text) { std::fprintf(stderr, "logging error: %s\n", text.c_str()); });

    Backend old;
    {
        // Detach and publish share one lock, so flush sees either the old back end or the new one.
        // LoggerHandle::get takes no lock and may briefly return the quiet logger.
        std::lock_guard lock(s.mutex);
        old = detachBackend(s);
        s.backend = next;
        s.current.store(next.root.get(), std::memory_order_release);
        if (!s.atExitRegistered) {
            std::atexit(shutdownAtExit);
            s.atExitRegistered = true;
        }
    }
    stopBackend(std::move(old));
    return file;
}

// Copies the back end under the lock and waits outside it; the copy keeps the pool alive
// meanwhile. False means the limit passed or the call came from the back-end thread.
bool flush(std::chrono::milliseconds limit) {
    Backend backend;
    {
        std::lock_guard lock(state().mutex);
        backend = state().backend;
    }
    return waitForBackend(backend, limit);
}

// A repeated call finds no back end and does nothing, so an explicit shutdown followed by the exit
// handler is fine.
void shutdown() {
    Backend old;
    {
        std::lock_guard lock(state().mutex);
        old = detachBackend(state());
    }
    stopBackend(std::move(old));
}

// The list stores this address, so the object must stay in place until its destructor removes it.
Capture::Capture() {
    CaptureList& list = captureList();
    std::lock_guard lock(list.mutex);
    list.captures.push_back(this);
}

Capture::~Capture() {
    CaptureList& list = captureList();
    std::lock_guard lock(list.mutex);
    list.captures.erase(std::remove(list.captures.begin(), list.captures.end(), this), list.captures.end());
}

void Capture::add(Record record) {
    std::lock_guard lock(m_mutex);
    m_records.push_back(std::move(record));
}

std::vector<Record> Capture::records() const {
    // Flush first, so that records this thread has already logged arrive. It must come before the
    // lock, because the back-end thread takes m_mutex in add and would otherwise be held up.
    flush();
    std::lock_guard lock(m_mutex);
    return m_records;
}

bool Capture::contains(Level level, std::string_view message) const {
    const std::vector<Record> all = records();
    return std::any_of(all.begin(), all.end(),
                       [&](const Record& r) { return r.level == level && r.message == message; });
}

} // namespace Logging
