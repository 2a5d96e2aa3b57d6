// The libcurl transport against real peers on this machine: a python3 HTTPS echo server, a
// cpp-httplib HTTPS server, a closed port and a listener that never answers.
#include "http/Http.hpp"

#include "HttpTestSupport.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace HttpTestSupport;
using namespace std::chrono_literals;

// Shifts six bits per character into value and emits a byte whenever eight are waiting. The first
// character outside the alphabet, such as '=' padding, ends decoding, and leftover bits are
// dropped. For "eA==": 'e' is 30 and 'A' is 0, so value is 30 * 64 = 1920 with 12 bits; shifting
// right by 4 gives 120, the letter x.
std::string base64Decode(const std::string& in) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : in) {
        const auto pos = alphabet.find(c);
        if (pos == std::string::npos)
            break;
        value = (value << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already emitted stay in the upper part of value, so the mask is what isolates
            // the new byte.
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// An ephemeral port with nothing listening on it.
int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind lets the kernel choose a free port; getsockname then reads
    // back which one.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    // The port is stored in network byte order.
    return ntohs(addr.sin_port);
}

// A socket that accepts connections (through the kernel's backlog) and never answers.
struct SilentListener {
    SilentListener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // From here the kernel completes TCP handshakes without any accept call, so a client
        // connects and then waits for a TLS answer. The backlog of 8 leaves room for the six
        // connections that tests open at once.
        listen(fd, 8);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentListener() { close(fd); }
    int fd;
    int port;
};

// True once the socket has something to read (a connection to accept, bytes to receive).
bool readable(int fd, std::chrono::milliseconds timeout) {
    // A timeout returns 0 and an error -1, so both count as not readable. A peer that hung up can
    // also make poll return 1, so a caller still has to check what recv gives.
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, static_cast<int>(timeout.count())) == 1;
}

// python3 echo servers, one per leaf certificate, started when a test first needs them.
class HttpsPeers : public testing::Test {
protected:
    // Runs once for the whole suite: the certificates and servers are shared by its tests, which
    // saves starting python3 for each.
    static void SetUpTestSuite() {
        s_dir = freshFolder("HttpsPeers");
        s_certs = makeCertificates(s_dir);
    }
    static void TearDownTestSuite() {
        // The server objects go first, while the folder with their certificate files still exists.
        s_servers.clear();
        std::filesystem::remove_all(s_dir);
    }

    // The port of the server presenting `cert`; empty when it did not start.
    static std::string port(const std::filesystem::path& cert, const std::filesystem::path& key) {
        // Indexing inserts an empty entry for a new certificate, and a null process pointer means
        // not started yet. Later calls with the same certificate reuse the process and the port.
        auto& server = s_servers[cert.string()];
        if (!server.first) {
            const std::string script = (build_paths::sourceDir() / "tests/libs/http/echo_server.py").string();
            server.first = std::make_unique<ChildProcess>(
                std::vector<std::string>{"python3", script, cert.string(), key.string()});
            // Waits for the first line the script prints, which is its port, so a request cannot
            // be made before the port is known.
            server.second = server.first->readLine();
        }
        // An EXPECT, since gtest's fatal ASSERT cannot be used in a function that returns a value.
        // The caller goes on with an empty port and its request fails.
        EXPECT_FALSE(server.second.empty()) << "the python3 echo server did not start";
        return server.second;
    }
    static std::string hostPort() { return port(s_certs.hostCert, s_certs.hostKey); }
    static std::string hostUrl(const std::string& path) { return "https://localhost:" + hostPort() + path; }
    // Options naming the test CA as the one to trust; needed for certificates that the system's
    // store does not know.
    static http::SslOptions trusted() { return http::SslOptions{s_certs.ca}; }

    static inline std::filesystem::path s_dir;
    static inline Certificates s_certs;
    // Keyed by certificate path; holds the running process and the port line it printed.
    static inline std::map<std::string, std::pair<std::unique_ptr<ChildProcess>, std::string>> s_servers;
};

// Checks certificates and server with the curl command first, so that a failure in the tests below
// points at the transport. Without -f, curl exits with 0 for any HTTP status, so the exit code
// speaks about the connection and its certificate.
TEST_F(HttpsPeers, FixtureIsSoundForAnotherClient) {
    const std::string curl = "curl -s -o /dev/null -X POST ";
    EXPECT_EQ(run(curl + "--cacert " + s_certs.ca.string() + " " + hostUrl("/")), 0);
    EXPECT_NE(run(curl + hostUrl("/")), 0) << "without the CA the certificate is not trusted";
}

TEST_F(HttpsPeers, HeaderEntriesAndBodyBytesArriveExactly) {
    // The length is given because the string constructor would otherwise stop at the embedded NUL.
    // The 22 bytes are 7 of JSON, the NUL, 10 of text, 3 that are not valid UTF-8, and the
    // literal's own terminating NUL.
    const std::string body("{\"a\":1}\0after NUL \xff\xfe\x80", 22);
    const http::Header header{
        {"Content-Type", "application/json"}, {"Authorization", "Bearer abc.def"}, {"X-Empty", ""}};
    const http::Response r = take(http::PostAsync(hostUrl("/map/save_map"), header, http::Body(body), trusted()));
    // Must stop the test on failure: a failed transfer has an empty text, on which the parse below
    // would throw.
    ASSERT_EQ(r.status_code, 200) << r.error.message;
    EXPECT_EQ(r.error.code, http::ErrorCode::OK);
    const auto echo = nlohmann::json::parse(r.text);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["path"], "/map/save_map");
    EXPECT_EQ(base64Decode(echo["body"]), body);

    // A set, since the order of headers does not matter here.
    std::set<std::pair<std::string, std::string>> received;
    for (const auto& entry : echo["headers"])
        received.insert({entry[0].get<std::string>(), entry[1].get<std::string>()});
    const std::set<std::pair<std::string, std::string>> expected{
        {"Host", "localhost:" + hostPort()},
        {"Content-Length", std::to_string(body.size())},
        {"Content-Type", "application/json"},
        {"Authorization", "Bearer abc.def"},
        {"X-Empty", ""},
    };
    // Equality, not inclusion: a header that libcurl adds on its own, such as Accept, would fail
    // the test. X-Empty must arrive although it has no value.
    EXPECT_EQ(received, expected) << r.text;
}

TEST_F(HttpsPeers, LargeBodyIsSentWithoutWaitingForContinue) {
    // Three MiB is well past the size at which libcurl by default sends "Expect: 100-continue" and
    // pauses for the server's go-ahead. The fill pattern repeats every 251 bytes, a prime, so a
    // lost or swapped block of a power-of-two size changes the content.
    std::string body(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7919 % 251);
    const http::Response r = take(http::PostAsync(hostUrl("/map/save_map"), {}, http::Body(body), trusted()));
    ASSERT_EQ(r.status_code, 200) << r.error.message;
    const auto echo = nlohmann::json::parse(r.text);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(base64Decode(echo["body"]) == body);
    for (const auto& entry : echo["headers"])
        EXPECT_NE(entry[0].get<std::string>(), "Expect");
}

TEST_F(HttpsPeers, BodilessPostStatesLengthZero) {
    const http::Response r =
        take(http::PostAsync(hostUrl("/game/get_successes"), {{"Authorization", "Bearer t"}}, trusted()));
    ASSERT_EQ(r.status_code, 200) << r.error.message;
    const auto echo = nlohmann::json::parse(r.text);
    EXPECT_EQ(echo["body"], "");
    // The header has to be present with the value 0; an absent one also leaves this false.
    bool lengthZero = false;
    for (const auto& entry : echo["headers"])
        lengthZero |= entry[0] == "Content-Length" && entry[1] == "0";
    EXPECT_TRUE(lengthZero) << r.text;
}

TEST_F(HttpsPeers, RepliesOfAnyStatusReachTheCallerAsTheyAre) {
    // An HTTP error status is still a completed transfer, so the code stays OK and the body is
    // delivered. For 302, following the redirect would replace the status seen here.
    for (int status : {201, 302, 401, 404, 500}) {
        SCOPED_TRACE(status);
        const http::Response r =
            take(http::PostAsync(hostUrl("/status/" + std::to_string(status)), {}, "x", trusted()));
        EXPECT_EQ(r.status_code, status) << "redirects are not followed either";
        EXPECT_EQ(r.error.code, http::ErrorCode::OK);
        EXPECT_EQ(base64Decode(nlohmann::json::parse(r.text)["body"]), "x");
    }
}

// One failing request. Without a caFile the default trust applies, and an empty messagePart
// accepts any text, because find on an empty string succeeds at position 0.
struct FailureCase {
    const char* name;
    std::string url;
    std::optional<std::filesystem::path> caFile;
    http::ErrorCode code;
    const char* messagePart;
};

TEST_F(HttpsPeers, FailedTransfersGiveStatusZeroAndTheReason) {
    // The rows are built before the loop runs, so the servers with the other and the expired
    // certificate are already started by then.
    const FailureCase cases[] = {
        {"UnknownCa", hostUrl("/"), std::nullopt, http::ErrorCode::TLS_FAILURE, "certificate"},
        {"NameMismatch", "https://localhost:" + port(s_certs.otherCert, s_certs.otherKey) + "/", s_certs.ca,
         http::ErrorCode::TLS_FAILURE, "localhost"},
        {"Expired", "https://localhost:" + port(s_certs.expiredCert, s_certs.expiredKey) + "/", s_certs.ca,
         http::ErrorCode::TLS_FAILURE, "expired"},
        {"MissingCaFile", hostUrl("/"), s_dir / "no-such-ca.pem", http::ErrorCode::TLS_FAILURE, "no-such-ca.pem"},
        {"ClosedPort", "https://localhost:" + std::to_string(closedPort()) + "/", s_certs.ca,
         http::ErrorCode::CONNECTION_FAILURE, ""},
        {"ClosedWithoutReply", hostUrl("/close"), s_certs.ca, http::ErrorCode::TRANSFER_FAILURE, ""},
        {"ReplyCutAfterStatusLine", hostUrl("/cut"), s_certs.ca, http::ErrorCode::TRANSFER_FAILURE, ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const http::Response r = take(http::PostAsync(c.url, {}, "{}", http::SslOptions{c.caFile}));
        // Zero is no HTTP status, so callers can tell a failed transfer from a reply. In the cut
        // case a status line had already arrived, and it must not leak through.
        EXPECT_EQ(r.status_code, 0);
        EXPECT_EQ(r.text, "");
        EXPECT_EQ(r.error.code, c.code) << r.error.message;
        EXPECT_FALSE(r.error.message.empty());
        EXPECT_NE(r.error.message.find(c.messagePart), std::string::npos) << r.error.message;
    }
}

// The transfer options of one test, the defaults again after it.
struct OptionsFor {
    // The options are process-wide, so two of these must not overlap: the first to end would reset
    // the options of the other.
    explicit OptionsFor(const http::TransferOptions& options) { http::setTransferOptions(options); }
    ~OptionsFor() { http::setTransferOptions({}); }
};

// The peer number from the echo, used to tell connections apart, or -1 when the request failed.
int peerPort(const http::Response& r) {
    return r.status_code == 200 ? nlohmann::json::parse(r.text)["peer"].get<int>() : -1;
}

TEST_F(HttpsPeers, RequestsToOneServerShareAConnectionUnlessToldNot) {
    for (const bool reuse : {true, false}) {
        SCOPED_TRACE(reuse ? "kept" : "a connection each");
        const OptionsFor options({.reuseConnections = reuse});
        std::set<int> peers;
        // Each reply is taken before the next request starts, so one connection can serve all
        // three; requests running together would need several.
        for (int i = 0; i < 3; ++i)
            peers.insert(peerPort(take(http::PostAsync(hostUrl("/game/get_chat"), {}, "{}", trusted()))));
        // Three failures would collapse into a single -1 and pass for one shared connection.
        EXPECT_FALSE(peers.contains(-1));
        EXPECT_EQ(peers.size(), reuse ? 1u : 3u);
    }
}

TEST_F(HttpsPeers, AKeptConnectionIsNeverUsedWithAnotherTrust) {
    // Leaves a verified connection to this host and port behind, the one the next request must not
    // pick up.
    ASSERT_EQ(take(http::PostAsync(hostUrl("/"), {}, "{}", trusted())).status_code, 200);
    // The system's store does not trust the test CA: a kept connection checked with it would pass.
    const http::Response r = take(http::PostAsync(hostUrl("/"), {}, "{}", http::SslOptions{}));
    EXPECT_EQ(r.error.code, http::ErrorCode::TLS_FAILURE) << r.error.message;
    EXPECT_EQ(r.status_code, 0);
}

TEST_F(HttpsPeers, ARequestWhoseKeptConnectionClosesIsNotSentAgain) {
    ASSERT_EQ(take(http::PostAsync(hostUrl("/"), {}, "{}", trusted())).status_code, 200);
    // Asks the server how many requests to /close it has counted; -1 stands for a failed query.
    const auto closesSoFar = [] {
        const http::Response r = take(http::PostAsync(hostUrl("/closes"), {}, "{}", trusted()));
        return r.status_code == 200 ? std::stoi(base64Decode(nlohmann::json::parse(r.text)["body"])) : -1;
    };
    // A baseline, since the server is shared and other tests may have used /close before.
    const int before = closesSoFar();
    // The server reads the request on the kept connection, then closes it without a reply.
    const http::Response r = take(http::PostAsync(hostUrl("/close"), {}, "{}", trusted()));
    EXPECT_EQ(r.status_code, 0);
    EXPECT_EQ(r.error.code, http::ErrorCode::TRANSFER_FAILURE) << r.error.message;
    // A silent second attempt would make the count before + 2. This matters for a POST, which may
    // change state on the server each time it arrives.
    EXPECT_EQ(closesSoFar(), before + 1) << "the request reached the server once";
    // The next request opens a new connection and gets its reply.
    EXPECT_EQ(take(http::PostAsync(hostUrl("/"), {}, "{}", trusted())).status_code, 200);
}

TEST_F(HttpsPeers, StalledRequestsEndAtTheirLimitWithoutDelayingOthers) {
    SilentListener silent;
    const std::string silentUrl = "https://localhost:" + std::to_string(silent.port) + "/";
    // Starting python3 can take a while, and that time must not count against the limits below.
    hostPort(); // the echo server started before the clocks run
    std::vector<http::PendingResponse> stalled;
    {
        // The short limits are in force while the stalled requests are started; the closing brace
        // restores the defaults before the normal request is made. The silent peer holds up the
        // TLS handshake, which falls under the connect limit, while /stall is a request to a
        // server that does answer handshakes.
        const OptionsFor options({.connectLimit = 6s, .idleLimit = 6s});
        for (int i = 0; i < 6; ++i) // more than any pool of workers
            stalled.push_back(http::PostAsync(silentUrl, {}, "{}", trusted()));
        stalled.push_back(http::PostAsync(hostUrl("/stall"), {}, "{}", trusted()));
    }
    // Four seconds is less than the six-second limits, so this reply cannot have waited for a
    // stalled request to give up.
    const http::Response normal = take(http::PostAsync(hostUrl("/"), {}, "{}", trusted()), 4s);
    EXPECT_EQ(normal.status_code, 200) << normal.error.message;
    // A zero wait only asks for the state: none of them may have ended early.
    for (const auto& p : stalled)
        EXPECT_EQ(p->wait_for(0s), std::future_status::timeout) << "still within its limit";
    for (const auto& p : stalled) {
        // The wait is far longer than the limit, so a slow machine does not fail the test, yet a
        // request that never ends does.
        const http::Response r = take(p, 30s);
        EXPECT_EQ(r.status_code, 0);
        EXPECT_EQ(r.error.code, http::ErrorCode::TIMED_OUT) << r.error.message;
        EXPECT_NE(r.error.message.find("timed out"), std::string::npos) << r.error.message;
    }
}

TEST_F(HttpsPeers, AReplyAboveItsBoundIsAFailure) {
    // The echo returns the body in base64, four characters for three bytes: 100 bytes become 136
    // and fit in 4096, while 8000 become 10668 and do not.
    const OptionsFor options({.maxReplyBytes = 4096});
    const http::Response small = take(http::PostAsync(hostUrl("/"), {}, std::string(100, 'a'), trusted()));
    EXPECT_EQ(small.status_code, 200) << small.error.message;
    const http::Response large = take(http::PostAsync(hostUrl("/"), {}, std::string(8000, 'a'), trusted()));
    EXPECT_EQ(large.status_code, 0);
    // The part received before the bound was hit is dropped, not handed over as a short reply.
    EXPECT_EQ(large.text, "");
    EXPECT_EQ(large.error.code, http::ErrorCode::TRANSFER_FAILURE);
    EXPECT_NE(large.error.message.find("larger than 4096 bytes"), std::string::npos) << large.error.message;
}

// A cpp-httplib HTTPS server whose "/hold" handler waits until the test releases it.
class HttplibPeer : public testing::Test {
protected:
    void SetUp() override {
        // A folder of each case's own: the transport keeps a CA file it has read, by its path, for the process.
        m_dir =
            freshFolder(std::string("HttplibPeer-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_certs = makeCertificates(m_dir);
        m_server = std::make_unique<httplib::SSLServer>(m_certs.hostCert.c_str(), m_certs.hostKey.c_str());
        ASSERT_TRUE(m_server->is_valid());
        // Long enough that a request whose end the server cannot determine leaves it reading,
        // instead of being cut off soon.
        m_server->set_read_timeout(120, 0);
        // Handlers run on the server's threads, so what they record for the test is written under
        // m_mutex.
        m_server->Post("/plain", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            // "absent" keeps a missing header apart from one that is present but empty.
            m_lengthHeader = req.has_header("Content-Length") ? req.get_header_value("Content-Length") : "absent";
            m_body = req.body;
            res.set_content("done", "text/plain");
        });
        m_server->Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, so the test can enter waitUntilHolding and release. The
            // predicate covers a release that came before the wait began, and spurious wake-ups.
            m_changed.wait(lock, [this] { return m_released; });
            res.set_content("released", "text/plain");
        });
        // Bound before the thread starts, so m_port is set by the time url is used and no other
        // thread is reading it yet.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    void TearDown() override {
        // Comes first: a handler still waiting in "/hold" would keep the server from finishing,
        // and the join would hang. Releasing twice does no harm.
        release();
        m_server->stop();
        // listen_after_bind returns once stop has been called; the thread must be joined before
        // its std::thread is destroyed.
        m_thread.join();
        std::filesystem::remove_all(m_dir);
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        // One condition variable serves both flags, so all waiters are woken and each checks its
        // own predicate.
        m_changed.notify_all();
    }
    bool waitUntilHolding() {
        std::unique_lock lock(m_mutex);
        // Gives false after 60 seconds, so a request that does not arrive fails the test instead
        // of blocking it.
        return m_changed.wait_for(lock, 60s, [this] { return m_holding; });
    }
    std::string url(const std::string& path) const { return "https://localhost:" + std::to_string(m_port) + path; }

    std::filesystem::path m_dir;
    Certificates m_certs;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are guarded by m_mutex and, once set, stay set for the rest of the case.
    bool m_holding = false;
    bool m_released = false;
    std::string m_lengthHeader;
    std::string m_body;
};

TEST_F(HttplibPeer, BodilessPostIsAnsweredWithoutWaitingForTheConnectionToClose) {
    // This overload takes no body. Without a stated length the server could not tell where the
    // request ends.
    const http::Response r =
        take(http::PostAsync(url("/plain"), {{"Content-Type", "application/json"}}, http::SslOptions{m_certs.ca}));
    EXPECT_EQ(r.status_code, 200) << r.error.message;
    EXPECT_EQ(r.text, "done");
    // The handler wrote these members on another thread.
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_lengthHeader, "0");
    EXPECT_EQ(m_body, "");
}

TEST_F(HttplibPeer, PendingWhileTheServerHoldsTheReplyThenTakenOnce) {
    auto pending = http::PostAsync(url("/hold"), {}, "{}", http::SslOptions{m_certs.ca});
    // Makes sure that the request has reached the handler, so the pending state below is due to
    // the held reply and not to a slow start.
    ASSERT_TRUE(waitUntilHolding());
    EXPECT_EQ(pending->wait_for(0s), std::future_status::timeout);
    EXPECT_TRUE(pending->valid());
    release();
    const http::Response r = take(pending);
    EXPECT_EQ(r.status_code, 200) << r.error.message;
    EXPECT_EQ(r.text, "released");
    // Taking the reply uses it up, as with std::future: the object is no longer valid, and a
    // second get throws.
    EXPECT_FALSE(pending->valid());
    EXPECT_THROW(pending->get(), std::logic_error);
}

// Shut-down is process-wide and final, so these run in child processes.
TEST(HttpShutdownDeathTest, ShutdownAbortsRunningAndLaterRequests) {
    // This style runs the test anew in a fresh process instead of forking one that may already
    // have threads, which a fork would not carry over. The child's exit code reports the result: 0
    // only if the six requests made before the shut-down and the one made after it were all
    // aborted.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SilentListener silent;
            const std::string url = "https://localhost:" + std::to_string(silent.port) + "/";
            std::vector<http::PendingResponse> pending;
            for (int i = 0; i < 6; ++i) // more than the pool runs at once: some are still queued
                pending.push_back(http::PostAsync(url, {}, "{}", http::SslOptions{}));
            http::shutdown();
            bool allAborted = true;
            for (const auto& p : pending) {
                // The bounded wait turns a request that shut-down left hanging into a failure.
                const http::Response r = take(p, 10s);
                // Accumulates with &= so that one wrong result is kept while the remaining
                // requests are still taken.
                allAborted &= r.status_code == 0 && r.error.code == http::ErrorCode::ABORTED;
            }
            auto late = http::PostAsync(url, {}, http::SslOptions{});
            const bool lateAborted =
                late->wait_for(0s) == std::future_status::ready && late->get().error.code == http::ErrorCode::ABORTED;
            std::exit(allAborted && lateAborted ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(HttpShutdownDeathTest, ExitWithAnOutstandingRequestDoesNotHang) {
    // The child accepts the connection and reads one byte to prove that the transfer is under way,
    // then exits with it pending. std::exit does not destroy local objects, so neither the pending
    // response nor the peer's sockets are closed first; the clean-up at exit has to cope with a
    // running transfer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The peer takes the connection and the first handshake bytes, then holds the request
            // unanswered until this process has exited.
            SilentListener peer;
            auto pending =
                http::PostAsync("https://localhost:" + std::to_string(peer.port) + "/", {}, "{}", http::SslOptions{});
            const int connection = readable(peer.fd, 10s) ? accept(peer.fd, nullptr, nullptr) : -1;
            char first = 0;
            const bool inFlight = connection >= 0 && readable(connection, 10s) && recv(connection, &first, 1, 0) == 1;
            std::exit(inFlight && pending->wait_for(0s) == std::future_status::timeout ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
