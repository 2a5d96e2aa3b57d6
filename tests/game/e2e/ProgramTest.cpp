// The program itself, build/bin/quellmark, against the local server: typed with xdotool, closed with
// qm_close_window (WM_DELETE_WINDOW, so the program shuts down as on its close button). Run under an
// Xvfb screen of its own. The program is another process: the test polls its log, its files and its
// exit, each with a deadline.

#include "client/LocalServer.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const fs::path binaryDir = build_paths::binaryDir();
const fs::path program = binaryDir / "bin/quellmark";
const fs::path closeHelper = binaryDir / "tests/qm_close_window";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Output {
    int status;
    std::string text;
};

Output shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pipe ? pclose(pipe) : -1;
    return {status, text};
}

// Polls `condition` until it holds or the deadline passes; another process is being watched.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        password = server.process().addAccount(email, "e2e_player");
        char tmpl[] = "/tmp/qm-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        run = tmpl;
        fs::create_directories(run / "data/user");
        fs::create_directories(run / "cache");
        for (const auto& entry : fs::directory_iterator(binaryDir / "run/data"))
            if (entry.path().filename() != "user")
                fs::create_directory_symlink(entry.path(), run / "data" / entry.path().filename());
        fs::copy_file(binaryDir / "run/data/user/default_settings.json", run / "data/user/default_settings.json");
        fs::copy_file(server.settingsFile(), run / "data/user/server.json");
        // Not a first run: the sign-in form, not the language form.
        writeAll(run / "cache/settings.json", readAll(run / "data/user/default_settings.json"));
    }

    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (HasFailure())
            std::cerr << "client log:\n" << log() << "\nserver log:\n" << serverLog() << "\n";
        std::error_code ec;
        fs::remove_all(run, ec);
    }

    void start(const std::vector<std::string>& arguments = {}) {
        logMark = readAll(run / "console.txt").size();
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(run.c_str()) != 0)
                _exit(126);
            // The console output is written record by record; the log file only when its buffer fills.
            const int out = open((run / "console.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }

    // Closes the window and returns the exit status.
    std::optional<int> closeAndWait() {
        EXPECT_TRUE(eventually([&] { return shell(closeHelper.string() + " 2>/dev/null").status == 0; }));
        int status = 0;
        const bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended)
            return std::nullopt;
        pid = -1;
        if (!WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // What the client logged since its last start (its console output).
    std::string log() const {
        const std::string all = readAll(run / "console.txt");
        return all.substr(std::min(logMark, all.size()));
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool waitLogged(const std::string& text) {
        return eventually([&] { return logged(text); });
    }

    std::string serverLog() const { return readAll(server.process().dir() / "server.log"); }
    // The routes of the server's access lines, in order, with their status.
    std::vector<std::string> accessLines(std::size_t from = 0) const {
        std::vector<std::string> out;
        static const std::regex line(R"(access (\S+) account=\S+ status=(\d+))");
        const std::string text = serverLog().substr(std::min(from, serverLog().size()));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1].str() + " " + (*it)[2].str());
        return out;
    }

    // The "Loading task" messages of the log, in order.
    std::vector<std::string> loadingTasks() const {
        std::vector<std::string> out;
        static const std::regex line(R"(Loading task: ([^\n]*))");
        const std::string text = log();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1].str());
        return out;
    }

    void xdotool(const std::string& arguments) {
        const Output out = shell("xdotool " + arguments + " 2>&1");
        ASSERT_EQ(out.status, 0) << "xdotool " << arguments << ": " << out.text;
    }

    // Clicks into the e-mail box (the middle of the 1280x720 window, which fills the screen it opens centred
    // on, at the height of the form's first field) and types the account.
    void typeSignIn() {
        xdotool("search --sync --name '^Quellmark$' windowfocus --sync");
        xdotool("mousemove 640 288 click 1");
        xdotool("type --delay 20 -- " + shellQuoted(email));
        xdotool("key Tab");
        // "--": a generated password may begin with "-".
        xdotool("type --delay 20 -- " + shellQuoted(password));
        xdotool("key Return");
    }

    bool landShown() const {
        // The land's last loading task has run and the loading ended (the next frame is the land's).
        return logged("Loading task: Load settings");
    }

    const std::string email = "e2e@localhost";
    std::string password;
    mutable client_support::LocalServer server;
    fs::path run;
    pid_t pid = -1;
    std::size_t logMark = 0;
};

const std::vector<std::string> startTasks{"Loading textures", "Loading textures", "Loading first scene"};
const std::vector<std::string> firstOpening{"Loading data",
                                            "Loading successes",
                                            "Loading musics",
                                            "Get world map fom server",
                                            "Start ambient",
                                            "Get map fom server",
                                            "World map loading textures",
                                            "World map loading tiles",
                                            "World map init",
                                            "Scene main loading",
                                            "Loading save file",
                                            "Load settings"};

// The typed sign-in, then a second start that signs in from the stored token.
TEST_F(ProgramTest, TypedSignInReachesTheLandThenTheTokenSignsInAlone) {
    start();
    ASSERT_TRUE(waitLogged("Sign-in form: signing"));
    typeSignIn();
    ASSERT_TRUE(eventually([&] { return landShown(); })) << "the land never opened";

    std::vector<std::string> expectedTasks = startTasks;
    expectedTasks.insert(expectedTasks.end(), firstOpening.begin(), firstOpening.end());
    EXPECT_EQ(loadingTasks(), expectedTasks);
    const std::vector<std::string> routes{
        "/qm/sign_in 200",          "/qm/sign_in_with_jwt 200", "/world_map/get_main_map_coo_for_user 200",
        "/game/get_item_types 200", "/game/get_successes 200",  "/world_map/get_world_map 200",
        "/map/get_map 200"};
    // Then the land's own requests, sent together: the chat and the player's lands.
    EXPECT_TRUE(eventually([&] { return accessLines().size() >= routes.size() + 2; }));
    std::vector<std::string> lines = accessLines();
    ASSERT_EQ(lines.size(), routes.size() + 2);
    std::sort(lines.end() - 2, lines.end());
    std::vector<std::string> expectedLines = routes;
    expectedLines.insert(expectedLines.end(), {"/game/get_chat 200", "/world_map/get_all_map_coo_for_user 200"});
    EXPECT_EQ(lines, expectedLines);

    // The token file: owner-only, and accepted by the server.
    const fs::path jwt = run / "cache/jwt";
    ASSERT_TRUE(fs::exists(jwt));
    EXPECT_EQ(shell("stat -c %a " + shellQuoted(jwt.string())).text, "600\n");
    writeAll(run / "body.json", json(readAll(jwt)).dump());
    const Output curl =
        shell("curl -s -o /dev/null -w '%{http_code}' --cacert " + shellQuoted(server.process().caFile()) +
              " --data-binary @" + shellQuoted((run / "body.json").string()) +
              " https://localhost:" + std::to_string(server.process().authPort()) + "/qm/sign_in_with_jwt");
    EXPECT_EQ(curl.text, "200");

    EXPECT_EQ(closeAndWait(), std::optional<int>(0));
    const std::string settings = (run / "cache/settings.json").string();
    const std::string check = "import json,sys\nd=json.load(open(sys.argv[1]))\n"
                              "sys.exit(0 if d['last_email']==sys.argv[2] and d['full_screen'] is False and "
                              "d['presets']==[] else 1)\n";
    EXPECT_EQ(shell("python3 -c " + shellQuoted(check) + " " + shellQuoted(settings) + " " + shellQuoted(email)).status,
              0)
        << readAll(settings);
    EXPECT_EQ(log().find(password), std::string::npos) << "the password reached the log";

    // Second start, with arguments, which the program ignores.
    const std::size_t serverMark = serverLog().size();
    start({"--sign-in", "nobody", "-x"});
    ASSERT_TRUE(eventually([&] { return landShown(); })) << "the token sign-in never opened the land";
    EXPECT_TRUE(logged("Found cached jwt"));
    EXPECT_FALSE(logged("Sign-in form: signing"));
    const auto later = accessLines(serverMark);
    EXPECT_TRUE(std::find(later.begin(), later.end(), "/qm/sign_in 200") == later.end());
    EXPECT_NE(std::find(later.begin(), later.end(), "/qm/sign_in_with_jwt 200"), later.end());
    EXPECT_NE(std::find(later.begin(), later.end(), "/map/get_map 200"), later.end());
    EXPECT_EQ(closeAndWait(), std::optional<int>(0));
}

TEST_F(ProgramTest, ChangedTokenIsRefusedAndDeleted) {
    std::string token = server.process().signIn(email, password);
    ASSERT_FALSE(token.empty());
    token[token.size() / 2] = token[token.size() / 2] == 'A' ? 'B' : 'A';
    writeAll(run / "cache/jwt", token);
    start();
    ASSERT_TRUE(waitLogged("Sign-in form: signing"));
    EXPECT_TRUE(logged("Found cached jwt"));
    EXPECT_TRUE(eventually([&] { return !fs::exists(run / "cache/jwt"); }));
    const auto lines = accessLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("/qm/sign_in_with_jwt 4", 0), 0u) << lines.back();
    EXPECT_EQ(closeAndWait(), std::optional<int>(0));
}

} // namespace
