// The token file, the server setting and the signed-in state of GameClient.

#include "client/ScriptedClient.hpp"

#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/ServerSettings.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using client_support::ScriptedClient;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so an added newline would show in the
// comparisons. A file that can't be opened reads as an empty string, without a failure here.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drops the file type bits and keeps the permission, set-id and sticky bits: a regular file's
// 0100600 becomes 0600. A failed stat marks the test as failed but doesn't stop it.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Restores the process umask.
struct UmaskGuard {
    // umask() sets the new mask and returns the old one, so one call does both. The mask belongs
    // to the whole process and would otherwise leak into later tests.
    explicit UmaskGuard(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskGuard() { ::umask(previous); }
    mode_t previous;
};

TEST(TokenFile, IsOwnerOnlyAndHoldsExactlyTheToken) {
    ScriptedClient sc;
    // With a mask of 0 the system strips no permission bits from new files, so the 0600 checked
    // below can't be owed to the environment.
    UmaskGuard umask(0);
    const fs::path jwt = sc.cacheDir() / "jwt";
    // The old file is longer than the new token and readable by others. Overwriting it in place
    // would leave a tail of old bytes or the 0644 mode behind.
    std::ofstream(jwt) << "an-older-and-much-longer-token";
    ::chmod(jwt.c_str(), 0644);

    GameClient::get()->logIn("first.token.value");
    EXPECT_EQ(modeOf(jwt), 0600u);
    EXPECT_EQ(readFile(jwt), "first.token.value");
    // Five bytes after seventeen: a write that didn't replace the whole content would leave the
    // end of the first token.
    GameClient::get()->logIn("short");
    EXPECT_EQ(readFile(jwt), "short");
    EXPECT_FALSE(fs::exists(sc.cacheDir() / "jwt.tmp"));

    // The shell's view: mode 600 and exactly the token's bytes.
    std::ofstream(sc.dir() / "expected") << "short";
    // stat -c %a prints the mode in octal, and cmp -s exits with 0 only if both files have the
    // same bytes. The && makes the command's status cover both checks.
    const std::string cmd = "test \"$(stat -c %a " + jwt.string() + ")\" = 600 && cmp -s " + jwt.string() + " " +
                            (sc.dir() / "expected").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The link's target lies outside the cache directory. Writing through the link would put the token
// there and destroy "precious", so both ends are checked: the link has become a plain file and the
// target is unchanged.
TEST(TokenFile, ASymbolicLinkIsReplacedNeverFollowed) {
    ScriptedClient sc;
    const fs::path other = sc.dir() / "other";
    std::ofstream(other) << "precious";
    fs::create_symlink(other, sc.cacheDir() / "jwt");
    GameClient::get()->logIn("token");
    EXPECT_FALSE(fs::is_symlink(sc.cacheDir() / "jwt"));
    EXPECT_EQ(readFile(sc.cacheDir() / "jwt"), "token");
    EXPECT_EQ(readFile(other), "precious");
}

TEST(TokenFile, AFileThatCannotBeWrittenIsAWarningWithoutTheToken) {
    ScriptedClient sc;
    Logging::Capture capture;
    // A directory with the token file's name can be neither opened for writing nor replaced by
    // renaming a file onto it, so the write has to fail.
    fs::create_directory(sc.cacheDir() / "jwt");
    GameClient::get()->logIn("secret-token");
    bool warned = false;
    // The token is searched for in every captured record, whatever its level, while the |= keeps
    // an earlier match when later records differ.
    for (const auto& r : capture.records()) {
        EXPECT_EQ(r.message.find("secret-token"), std::string::npos) << r.message;
        warned |= r.level == Logging::Level::Warning && r.message.starts_with("Can't write the token file: ");
    }
    EXPECT_TRUE(warned);
    // The failed write must not leave the token behind under the temporary name either.
    EXPECT_FALSE(fs::exists(sc.cacheDir() / "jwt.tmp"));
}

TEST(TokenFile, LogOutRemovesTheFileAndForgetsTheSignedInState) {
    ScriptedClient sc;
    GameClient::get()->logIn("token");
    GameClient::get()->setAuthData(77, "token");
    // The signed-in state is checked first, so that the empty header and the id of 0 after logOut
    // prove a change.
    EXPECT_EQ(GameClient::get()->getId(), 77u);
    EXPECT_EQ(GameClient::get()->getAuthHeader().size(), 2u);
    GameClient::get()->logOut();
    GameClient::get()->logOut(); // a missing file is no error
    EXPECT_FALSE(fs::exists(sc.cacheDir() / "jwt"));
    EXPECT_TRUE(GameClient::get()->getAuthHeader().empty());
    EXPECT_EQ(GameClient::get()->getId(), 0u);
    // Sends a request after the sign-out. The count of exactly one also shows that neither logIn
    // nor logOut sent anything through the client, and makes requests()[0] valid.
    GameService::getChat();
    ASSERT_EQ(sc.count(), 1u);
    EXPECT_EQ(sc.requests()[0].header.count("Authorization"), 0u);
}

// Each case breaks one setting and expects the whole message, path included. Where a host or port
// is refused, the reason quotes the value as JSON, so the text "3000" keeps its quotes while the
// number 0 has none.
TEST(ServerSetting, ProblemsStopWithTheirReason) {
    ScriptedClient sc;
    struct Case {
        const char* content; // nullptr: no file
        const char* reason;
    };
    // The port cases sit just outside the range or would slip in through a narrowing conversion:
    // 65536 cut to 16 bits is 0, and 18446744073709551615 read as a signed 64-bit number is -1.
    const Case cases[] = {
        {nullptr, "the file is missing or can't be read"},
        {"nul", "not a JSON object"},
        {"[\"localhost\"]", "not a JSON object"},
        {"{}", "\"host\" is missing or not a text"},
        {R"({"host": 42})", "\"host\" is missing or not a text"},
        {R"({"host": ""})", "\"host\" is not a host name or an address: \"\""},
        {R"({"host": "https://evil"})", "\"host\" is not a host name or an address: \"https://evil\""},
        {R"({"host": "localhost:4000"})", "\"host\" is not a host name or an address: \"localhost:4000\""},
        {R"({"host": "evil/x?"})", "\"host\" is not a host name or an address: \"evil/x?\""},
        {R"({"host": "me@evil"})", "\"host\" is not a host name or an address: \"me@evil\""},
        {R"({"host": "local host"})", "\"host\" is not a host name or an address: \"local host\""},
        {R"({"host": "a..b"})", "\"host\" is not a host name or an address: \"a..b\""},
        {R"({"host": "[zz::1]"})", "\"host\" is not a host name or an address: \"[zz::1]\""},
        {R"({"host": "::1"})", "\"host\" is not a host name or an address: \"::1\""},
        {R"({"host": "localhost", "ca_file": 3})", "\"ca_file\" is not a text"},
        {R"({"host": "localhost", "ca_file": "/nonexistent/ca.pem"})",
         "\"ca_file\" can't be read: \"/nonexistent/ca.pem\""},
        {R"({"host": "localhost", "ca_file": "/"})", "\"ca_file\" can't be read: \"/\""},
        {R"({"host": "localhost", "port": 0})", "\"port\" is not a port from 1 to 65535: 0"},
        {R"({"host": "localhost", "port": 65536})", "\"port\" is not a port from 1 to 65535: 65536"},
        {R"({"host": "localhost", "port": -1})", "\"port\" is not a port from 1 to 65535: -1"},
        {R"({"host": "localhost", "port": 18446744073709551615})",
         "\"port\" is not a port from 1 to 65535: 18446744073709551615"},
        {R"({"host": "localhost", "port": "3000"})", "\"port\" is not a port from 1 to 65535: \"3000\""},
        {R"({"host": "localhost", "port": 3000.5})", "\"port\" is not a port from 1 to 65535: 3000.5"},
        {R"({"host": "localhost", "port": null})", "\"port\" is not a port from 1 to 65535: null"},
        {R"({"host": "localhost", "auth_port": 70000})", "\"auth_port\" is not a port from 1 to 65535: 70000"},
        {R"({"host": "localhost", "port": 4000, "auth_port": true})",
         "\"auth_port\" is not a port from 1 to 65535: true"},
    };
    const fs::path file = sc.dir() / "data" / "user" / "server.json";
    fs::create_directories(file.parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        // Removes the file of the case before, so that a nullptr case really finds none. Removing
        // a file that doesn't exist is no error.
        fs::remove(file);
        if (c.content)
            std::ofstream(file) << c.content;
        // Only std::runtime_error is caught. An exception outside that family leaves the test
        // body, and GoogleTest reports it as a failure.
        try {
            GameClient::get()->loadServerSettings(file);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Couldn't load " + file.string() + ": " + c.reason);
        }
    }
}

TEST(ServerSetting, SetsBothBasesAndTheTrustedCertificates) {
    ScriptedClient sc;
    const fs::path ca = sc.dir() / "ca.pem";
    std::ofstream(ca) << "not checked here";
    const fs::path file = sc.dir() / "server.json";
    for (const std::string host : {"localhost", "127.0.0.1", "[::1]", "game.example-1.org"}) {
        std::ofstream(file) << nlohmann::json{{"host", host}}.dump();
        GameClient::get()->loadServerSettings(file);
        EXPECT_EQ(GameClient::get()->getUrl(), "https://" + host + ":3000");
        EXPECT_EQ(GameClient::get()->getUrlAuth(), "https://" + host + ":3001");
        EXPECT_FALSE(GameClient::get()->getSslOptions().ca_file.has_value());
    }
    // Ports given, one or both; the edges of the range.
    struct Ports {
        const char* content;
        const char* url;
        const char* urlAuth;
    };
    // The two defaults are independent: port 4000 alone leaves the sign-in base at 3001, not 4001,
    // and auth_port 1 alone leaves the game base at 3000.
    for (const Ports& p :
         {Ports{R"({"host": "localhost", "port": 4000})", "https://localhost:4000", "https://localhost:3001"},
          Ports{R"({"host": "localhost", "auth_port": 1})", "https://localhost:3000", "https://localhost:1"},
          Ports{R"({"host": "[::1]", "port": 65535, "auth_port": 40001})", "https://[::1]:65535",
                "https://[::1]:40001"}}) {
        SCOPED_TRACE(p.content);
        std::ofstream(file) << p.content;
        GameClient::get()->loadServerSettings(file);
        EXPECT_EQ(GameClient::get()->getUrl(), p.url);
        EXPECT_EQ(GameClient::get()->getUrlAuth(), p.urlAuth);
    }
    // A relative "ca_file" is relative to the working directory.
    const fs::path previous = fs::current_path();
    // The working directory is changed only around the load. It is restored before the checks, so
    // the stored path must still lead to the file from another directory.
    fs::current_path(sc.dir());
    std::ofstream(file) << R"({"host": "localhost", "ca_file": "ca.pem"})";
    GameClient::get()->loadServerSettings(file);
    fs::current_path(previous);
    ASSERT_TRUE(GameClient::get()->getSslOptions().ca_file.has_value());
    // equivalent() compares the files the paths lead to, not their spelling, so any path form that
    // reaches ca.pem passes.
    EXPECT_TRUE(fs::equivalent(*GameClient::get()->getSslOptions().ca_file, ca));
    // The certificate setting must also reach the request itself, not just the client's own
    // options.
    GameService::getChat();
    EXPECT_TRUE(fs::equivalent(*sc.requests().back().ssl.ca_file, ca));
}

} // namespace
