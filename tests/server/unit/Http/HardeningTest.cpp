/*
 * Drives a running server at its edges: broken bodies, a taken port, sign-in limits, log lines,
 * cipher choice, a database that refuses writes. Tests on the fixture share one server, one
 * account and its token; the others start a server or a process of their own. Requests arrive as
 * raw bytes, through a TLS client, or by a direct call that states the caller's address. Where a
 * status could hide a side effect, the test also reads the database or the log.
 */
#include "LocalServer.hpp"
#include "RawTls.hpp"
#include "ServerProcess.hpp"
#include "server/Game/Routes.hpp"
#include "Utils/Logging.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Reads the stored column and not a reply, so a test can tell a refused request from one that was
// refused but still executed. The account must exist, since the single step is taken to have found
// its row.
int64_t announcedSlots(LocalServer& srv, uint64_t account) {
    return db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        auto st = tx.prepare("SELECT extra_slots FROM accounts WHERE id = ?");
        st->bind(1, account);
        st->step();
        return st->getInt(0);
    });
}

// Builds the request by hand so that framing can be wrong on purpose: nothing here derives a
// length from `body`. `headers` is either empty or whole lines that each end in CRLF, because the
// blank line that closes the head is added after it.
std::string post(const std::string& route, const std::string& token, const std::string& headers,
                 const std::string& body) {
    return "POST " + route + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token + "\r\n" + headers +
           "\r\n" + body;
}

// Gives each test a fresh server with one account, Alice, and a token for her, so limits and slots
// used up in one test do not reach the next.
class Hardening : public ::testing::Test {
protected:
    Hardening() : srv(LocalServerOptions{true}), client(srv.caFile()) {
        alice = srv.addAccount("alice@example.org", "Alice");
        token = srv.tokenFor(alice);
    }
    // Must stay declared before `client`: members are built in this order, and the client needs
    // the CA file of a server that already exists.
    LocalServer srv;
    TestClient client;
    uint64_t alice = 0;
    std::string token;
};

// Each broken request carries a complete "-1" before the damage, so a handler that ran on a
// partial body would take a slot away and the count would show it.
TEST_F(Hardening, ACutOffOrBrokenBodyIsAnswered400AndChangesNothing) {
    // Starts from 5 so that both outcomes are visible: an executed "-1" leaves 4, a refused one
    // leaves 5.
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        tx.prepare("UPDATE accounts SET extra_slots = 5 WHERE id = " + std::to_string(alice))->run();
    });
    struct Case {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"three bytes announced, two sent", post("/map/add_storage_slot", token, "Content-Length: 3\r\n", "-1")},
        {"a chunk size that is no number",
         post("/map/add_storage_slot", token, "Transfer-Encoding: chunked\r\n", "2\r\n-1\r\nzz\r\n")},
        {"chunks cut off", post("/map/add_storage_slot", token, "Transfer-Encoding: chunked\r\n", "2\r\n-1\r\n")},
    };
    for (const auto& c : cases) {
        // A new connection for each case, because the reply is read until the server closes.
        RawConnection conn(srv.gamePort(), true);
        ASSERT_TRUE(conn.connected()) << c.what;
        conn.send(c.request);
        // The server's short read timeout ends the body; the bound here is only generous.
        const std::string reply = conn.readUntilClosed(30s);
        EXPECT_EQ(statusOf(reply), 400) << c.what << ": " << reply;
        EXPECT_EQ(announcedSlots(srv, alice), 5) << c.what;
    }
    // The whole body is executed.
    RawConnection conn(srv.gamePort(), true);
    // Two bytes announced and two sent, the same body as above but whole. "Connection: close"
    // makes the server end the connection after its reply, so the read does not wait for its
    // bound.
    conn.send(post("/map/add_storage_slot", token, "Content-Length: 2\r\nConnection: close\r\n", "-1"));
    EXPECT_EQ(statusOf(conn.readUntilClosed(30s)), 200);
    // 5 - 1 = 4: the three broken requests took nothing and this one took exactly one slot.
    EXPECT_EQ(announcedSlots(srv, alice), 4);
}

// Uses two routes to show both halves: one that needs no body answers 200, and one that needs a
// number answers 400 instead of waiting for bytes or reading the empty body as 0.
TEST_F(Hardening, ARequestWithoutLengthHasAnEmptyBody) {
    // Neither Content-Length nor Transfer-Encoding: no body, nothing to wait for (curl -X POST).
    RawConnection conn(srv.gamePort(), true);
    conn.send(post("/map/get_storage", token, "Connection: close\r\n", ""));
    const std::string reply = conn.readUntilClosed(30s);
    EXPECT_EQ(statusOf(reply), 200) << reply;
    RawConnection slot(srv.gamePort(), true);
    slot.send(post("/map/add_storage_slot", token, "Connection: close\r\n", ""));
    EXPECT_EQ(statusOf(slot.readUntilClosed(30s)), 400) << "an empty body is no number";
}

// The start must fail with an exception whose text holds the port number, so that an operator can
// see which port is taken.
TEST_F(Hardening, ASecondServerOnTheSamePortFailsNamingIt) {
    const int port = srv.gamePort();
    try {
        // The last option is a function that edits the configuration; here it asks for the port
        // that `srv` already holds.
        LocalServer second(LocalServerOptions{true, smallWorld(), 40, 8, [port](Config& c) { c.gamePort = port; }});
        // FAIL returns from the test, so reaching this line is never mistaken for the expected
        // exception.
        FAIL() << "a second server bound the port " << port;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("game port " + std::to_string(port)), std::string::npos) << e.what();
    }
    // The failed start must not have disturbed the first server, which still answers on the same
    // port.
    EXPECT_EQ(client.send(srv.host(), port, "/game/get_chat", std::string(""), token).status, 200);
}

// One request is enough, since the limits are announced in the Keep-Alive header of its reply.
TEST_F(Hardening, KeptConnectionsServeAThousandRequests) {
    RawConnection conn(srv.gamePort(), true);
    conn.send(post("/game/get_chat", token, "Content-Length: 0\r\n", ""));
    // No "Connection: close" was sent, so the server may hold the connection open for the
    // announced 5 s; the 2 s bound ends the read before that.
    const std::string reply = conn.readUntilClosed(2s);
    EXPECT_NE(reply.find("Keep-Alive: timeout=5, max=1000"), std::string::npos) << reply;
}

// Needs its own server because the worker count matters here: the fixture's server does not ask
// for the default count.
TEST_F(Hardening, ARealRequestIsAnsweredWhileIdleSocketsAreOpen) {
    // The default worker count, with 64 sockets that never send a byte.
    LocalServer busy(LocalServerOptions{true, smallWorld(), 40, Config{}.threads, {}});
    const std::string bobToken = busy.tokenFor(busy.addAccount("bob@example.org", "Bob"));
    // Owns the sockets until the test ends; dropping them earlier would close them and free the
    // workers.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 64; ++i)
        idle.push_back(std::make_unique<RawConnection>(busy.gamePort(), false));
    // Gives the server time to accept the idle sockets, so the timed request really competes with
    // them.
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    // The fixture's client trusts the CA file of `srv`, so this works only while both servers
    // present certificates from that CA.
    HttpReply r = client.send(busy.host(), busy.gamePort(), "/map/get_storage", std::nullopt, bobToken);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 200) << r.error;
    // Idle sockets used to hold every worker for 10 s; a generous bound below that.
    EXPECT_LT(waited, 8s);
}

// An attempt has to be counted before its password is checked. Were it counted afterwards, many of
// the 64 threads could pass the limit while the first check was still running.
TEST(SignInLimits, ParallelAttemptsPassNoLimitAndStrangersDoNotLockTheOwnerOut) {
    LocalServer srv;
    srv.addAccount("alice@example.org", "Alice");
    const std::string wrong = R"({"email":"alice@example.org","password":"not-hers"})";
    const std::string right = R"({"email":"alice@example.org","password":"password123"})";
    // Atomic because the threads count at the same time.
    std::atomic<int> checked{0}, limited{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 64; ++i)
        threads.emplace_back([&] {
            // 401 means the password was checked and found wrong; any other status is counted as
            // limited.
            int status = srv.callFrom("10.0.0.9", "/qm/sign_in", wrong, "").status;
            (status == 401 ? checked : limited)++;
        });
    for (auto& t : threads)
        t.join();
    // Exactly 5 of the 64 attempts may reach the check, which leaves 64 - 5 = 59 refused, however
    // the threads interleave.
    EXPECT_EQ(checked.load(), 5);
    EXPECT_EQ(limited.load(), 59);
    // Even the right password is refused from the address that used up its attempts, so a guesser
    // learns nothing from a hit.
    EXPECT_EQ(srv.callFrom("10.0.0.9", "/qm/sign_in", right, "").status, 429);
    // The owner signs in from her own address.
    EXPECT_EQ(srv.callFrom("10.0.0.1", "/qm/sign_in", right, "").status, 200);
    // Successes count for nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(srv.callFrom("10.0.0.1", "/qm/sign_in", right, "").status, 200);
}

// Each attempt names a new e-mail, so a limit per e-mail would never be reached: it is the address
// that runs out after 20 failures.
TEST(SignInLimits, UnknownEmailsAreLimitedPerAddressLikeKnownOnes) {
    LocalServer srv;
    srv.addAccount("alice@example.org", "Alice");
    for (int i = 0; i < 20; ++i) {
        const std::string body =
            json{{"email", "nobody" + std::to_string(i) + "@example.org"}, {"password", "x"}}.dump();
        // An unknown e-mail gets the same 401 as a wrong password; `i` in the message shows at
        // which attempt the limit came too early.
        EXPECT_EQ(srv.callFrom("10.0.0.9", "/qm/sign_in", body, "").status, 401) << i;
    }
    // The flooding address is refused at once, whatever the e-mail, with the same reply.
    Reply unknown = srv.callFrom("10.0.0.9", "/qm/sign_in", R"({"email":"other@example.org","password":"x"})", "");
    // The 22nd attempt from this address, now with an e-mail that has an account.
    Reply known = srv.callFrom("10.0.0.9", "/qm/sign_in", R"({"email":"alice@example.org","password":"x"})", "");
    EXPECT_EQ(unknown.status, 429);
    EXPECT_EQ(known.status, 429);
    // A differing body would tell a caller which e-mails have accounts.
    EXPECT_EQ(unknown.body, known.body);
    // Alice is not locked out by what the other address did, including its attempt with her
    // e-mail.
    EXPECT_EQ(
        srv.callFrom("10.0.0.1", "/qm/sign_in", R"({"email":"alice@example.org","password":"password123"})", "").status,
        200);
}

// 32 parallel attempts with one token: only 5 may learn that the password was wrong, and the
// others must be turned away before the comparison.
TEST(SignInLimits, ModerationAttemptsAreCountedBeforeTheCheck) {
    LocalServer srv;
    const std::string t = srv.tokenFor(srv.addAccount("alice@example.org", "Alice"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
        threads.emplace_back([&] {
            // The body is a JSON string, so dump() supplies the quotes that the route expects.
            Reply r = srv.callFrom("10.0.0.9", "/game/clear_chat", json("wrong").dump(), t);
            // Told apart by the text of the reply, which only an attempt that reached the password
            // check carries.
            if (r.body.find("Wrong password") != std::string::npos)
                ++wrong;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 5);
    // Same account and token from another address: the right password works, so the used-up
    // attempts do not block the account everywhere.
    EXPECT_EQ(srv.callFrom("10.0.0.2", "/game/clear_chat", json(kModerationPassword).dump(), t).body.find("error"),
              std::string::npos);
}

// Sends a success, a failed sign-in and a malformed body, so that refused requests are shown to be
// logged as well as served ones.
TEST_F(Hardening, EveryRequestLeavesOneAccessLineWithoutSecrets) {
    // Records from here on; the fixture has already started the server and made the token.
    Logging::Capture capture;
    EXPECT_EQ(client.send(srv.host(), srv.gamePort(), "/game/get_chat", std::string(""), token).status, 200);
    EXPECT_EQ(client
                  .send(srv.host(), srv.authPort(), "/qm/sign_in",
                        std::string(R"({"email":"alice@example.org","password":"secret-pass"})"))
                  .status,
              401);
    EXPECT_EQ(client.send(srv.host(), srv.gamePort(), "/map/add_storage_slot", std::string("-"), token).status, 400);
    int lines = 0;
    for (const auto& r : capture.records()) {
        // Checked on each captured record and not just on access lines, since a secret could leak
        // through another message too.
        EXPECT_EQ(r.message.find(token), std::string::npos);
        EXPECT_EQ(r.message.find("secret-pass"), std::string::npos);
        // rfind with position 0 can only match at the start, so this is a starts-with test.
        if (r.message.rfind("access ", 0) == 0)
            ++lines;
    }
    // One line for each of the three requests above: more would mean double logging, fewer a path
    // that skips it.
    EXPECT_EQ(lines, 3);
    bool chat = false;
    // Compares only up to "us=" because the duration after it differs from run to run.
    for (const auto& r : capture.records())
        chat = chat ||
               r.message.rfind("access /game/get_chat account=" + std::to_string(alice) + " status=200 us=", 0) == 0;
    EXPECT_TRUE(chat);
}

// The third argument limits the suites the client offers, so whether the handshake succeeds shows
// if the server accepts one of them.
TEST_F(Hardening, Tls12OffersOnlyAeadSuites) {
    // Suites with ECDSA and with RSA are both listed, here and below, so a refusal is due to the
    // cipher and not to the type of the server's key.
    const char* cbc = "ECDHE-ECDSA-AES128-SHA:ECDHE-RSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA384:ECDHE-RSA-AES256-SHA384:"
                      "AES128-SHA:AES256-SHA256";
    EXPECT_FALSE(RawConnection(srv.gamePort(), true, cbc).connected());
    EXPECT_TRUE(
        RawConnection(srv.gamePort(), true, "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256").connected());
    EXPECT_TRUE(
        RawConnection(srv.gamePort(), true, "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305").connected());
}

// json::dump writes sorted keys without spaces, so parsing the reply and dumping it again gives
// the same bytes only if the spliced text has that exact form, escapes included.
TEST_F(Hardening, GetMapSplicesItsSaveByteForByteAsTheWholeDump) {
    HttpReply r = client.send(srv.host(), srv.gamePort(), "/map/get_map", std::string("[0,0]"), token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, json::parse(r.body).dump());
    // Makes sure that a real save was spliced in; an empty one would pass the comparison without
    // proving much.
    EXPECT_GT(json::parse(r.body)["save"].get<std::string>().size(), 100u);
}

TEST(ServerCommand, HelpPrintsTheUsage) {
    // Runs the built program from the build folder, so the binary must exist before this test
    // starts.
    const std::string cmd = (build_paths::binaryDir() / "bin/qm-server").string() + " --help";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    // fread returns 0 at the end of the output, which ends the loop; out.append takes just the n
    // bytes read, as `buf` has no terminator.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    // pclose returns the wait status of the command, and 0 means that it exited normally with code
    // 0.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("usage: qm-server"), std::string::npos) << out;
}

// A missing CA file is only worth a warning: in both cases the process must listen and let a new
// account sign in.
TEST(ServerCommand, ServeWarnsOfAMissingCaFileAndServesAnyway) {
    const std::string warning = "does not exist: clients cannot check this server's certificate";
    struct Case {
        const char* caFile;
        bool warns;
    };
    for (const Case& c : {Case{"missing-ca.pem", true}, Case{"ca.pem", false}}) {
        SCOPED_TRACE(c.caFile);
        ServerProcess proc(0, 0, {{"ca_file", c.caFile}});
        const std::string log = proc.startLog();
        // Asserted first, because the checks below make no sense for a process that never came up.
        ASSERT_NE(log.find("\nlistening game="), std::string::npos) << log;
        // Checks both directions: the warning appears for the missing file and stays away for the
        // present one.
        EXPECT_EQ(log.find(warning) != std::string::npos, c.warns) << log;
        if (c.warns) {
            // The configured name is relative; the log must show it resolved against the process's
            // folder, so the reader knows where the server looked.
            EXPECT_NE(log.find((proc.dir() / c.caFile).string()), std::string::npos) << log;
        }
        std::string pw = proc.addAccount("ca@example.org", "Checker");
        EXPECT_FALSE(proc.signIn("ca@example.org", pw).empty());
    }
}

// A write that fails inside the served process answers 500, and the log names the route and the cause.
TEST(ServerCommand, A500IsLoggedWithItsRouteAndCause) {
    ServerProcess proc;
    const std::string password = proc.addAccount("fault@example.org", "Faulty");
    const std::string token = proc.signIn("fault@example.org", password);
    {
        // A second connection to the database file of the running process. The inner scope closes
        // it before the request is sent.
        auto db = db::openSqlite({(proc.dir() / "quellmark.db").string()});
        db::withTransaction(*db, db::Mode::Write, [](db::Transaction& tx) {
            // The trigger is stored in the database itself, so the server's own connection runs
            // into it and its INSERT fails with this text.
            tx.conn().exec("CREATE TRIGGER refuse_demand BEFORE INSERT ON public_demand "
                           "BEGIN SELECT RAISE(ABORT, 'demand refused by a trigger'); END");
        });
    }
    TestClient client(proc.caFile());
    const json coal = {{"item_enum", "COAL"}, {"meta_data", json::array()}};
    EXPECT_EQ(client.send(proc.host(), proc.gamePort(), "/market/set_public_demand", coal.dump(), token).status, 500);
    // Stopped before the log is read, so no line can still be on its way.
    proc.stop();

    std::ifstream in(proc.dir() / "server.log");
    std::string line, error, access;
    // Keeps the last match of each kind; if there is none, the string stays empty and the checks
    // below fail.
    while (std::getline(in, line)) {
        if (line.find("ERROR") != std::string::npos && line.find("/market/set_public_demand") != std::string::npos)
            error = line;
        if (line.find("access /market/set_public_demand ") != std::string::npos)
            access = line;
    }
    // Expects route, failing step and SQLite's own text in one line, so the cause can be found
    // without the reply.
    EXPECT_NE(error.find("/market/set_public_demand: internal error: step: demand refused by a trigger"),
              std::string::npos)
        << error;
    EXPECT_NE(access.find(" status=500 "), std::string::npos) << access;
}

// Runs `f` on a thread without the capabilities that let root pass file permissions, so that the
// thread meets them as any other user would (capabilities belong to each thread on Linux).
// False when they could not be given up.
bool runWithoutFileOverrides(const std::function<void()>& f) {
    bool dropped = false;
    std::thread t([&] {
        // A pid of 0 names the calling thread, so the rest of the test program keeps its
        // capabilities.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // This version of the interface splits each capability set into 32-bit words, hence an
        // array and the index and mask macros below.
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        // Clears only the effective bits, which are the ones the kernel checks on file access.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        if (syscall(SYS_capset, &header, data) != 0)
            return;
        // Set before `f` runs, so it reports the drop and not the outcome of `f`. An exception
        // that left `f` here would end the program, so `f` has to catch its own.
        dropped = true;
        f();
    });
    // `dropped` and `f` are used by reference from the thread, so it must have finished before the
    // result is read.
    t.join();
    return dropped;
}

// Opens a database that cannot be written, in two ways, and expects the start to fail with the
// path in the message.
TEST(ServerStart, AReadOnlyDatabaseStopsTheStart) {
    namespace fs = std::filesystem;
    using fs::perms;
    // Supplies a valid configuration and a folder to work in; its own database is not the one
    // under test.
    LocalServer first;
    struct Case {
        const char* what;
        perms file;
    };
    // The second case matters because SQLite creates its journal beside the database: a writable
    // file in a folder that takes no new files is still not usable for writing.
    const Case cases[] = {
        {"read-only file in a read-only folder", perms::owner_read | perms::group_read | perms::others_read},
        {"writable file in a read-only folder", perms::owner_read | perms::owner_write},
    };
    for (const Case& k : cases) {
        const fs::path dir = first.dir() / "read-only";
        fs::create_directories(dir);
        Config c = first.ctx().config;
        c.dbFile = dir / "quellmark.db";
        openInstance(c, std::make_unique<ManualClock>(kStartUs)); // a whole database, closed again
        ASSERT_TRUE(fs::exists(c.dbFile));
        // Permissions are taken away only now, since the database had to be created first; the
        // folder keeps its execute bit so that the file in it can be reached.
        fs::permissions(c.dbFile, k.file);
        fs::permissions(dir, perms::owner_read | perms::owner_exec);
        // Stays in place if the second open succeeds, and then shows up in the failure message.
        std::string error = "nothing";
        const bool ran = runWithoutFileOverrides([&] {
            try {
                openInstance(c, std::make_unique<ManualClock>(kStartUs));
            } catch (const std::exception& e) {
                error = e.what();
            }
        });
        // Given back before the assertion, which would otherwise leave the test with a folder
        // whose contents cannot be deleted.
        fs::permissions(dir, perms::owner_all);
        ASSERT_TRUE(ran) << "the file capabilities could not be given up";
        EXPECT_NE(error.find("the database " + c.dbFile.string() + " cannot be written"), std::string::npos)
            << k.what << ": " << error;
        // The next case uses the same path and needs a newly created database there.
        fs::remove_all(dir);
    }
}

} // namespace
} // namespace server::test
