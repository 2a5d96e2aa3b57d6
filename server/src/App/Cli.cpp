/*
 * Runs the qm-server commands. runCli splits the command line into words and options, picks the
 * command by its first word, and turns a thrown std::exception into a message on stderr and exit
 * code 1. The user, demo and market commands go through open, which loads the configuration and
 * builds an Instance, and then work on that Instance's context. init only writes a configuration,
 * and serve builds its Instance itself because signals and the log must be set up first.
 */
#include "server/App/Instance.hpp"
#include "server/Auth/Password.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Http/HttpServers.hpp"
#include "server/Market/Seed.hpp"
#include "Utils/Logging.hpp"
#include "Utils/common.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>

namespace server {
namespace {

namespace fs = std::filesystem;

// Positional words in order, and options keyed by name without the leading dashes.
struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    bool has(const std::string& k) const { return options.count(k) > 0; }
    // For options a command cannot do without: the exception ends the command through runCli.
    // Optional ones are tested with has first.
    std::string get(const std::string& k) const {
        auto it = options.find(k);
        if (it == options.end())
            throw std::runtime_error("missing option --" + k);
        return it->second;
    }
};

// Options take the next argument as their value, except the flags generate-password and help,
// which store "1". So "user add --email E" gives the words {user, add} and email = E. A repeated
// option keeps its last value.
Args parseArgs(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        // rfind with position 0 can only match at the start, so dashes inside a word do not make
        // it an option.
        if (s.rfind("--", 0) == 0) {
            std::string key = s.substr(2);
            if (key == "generate-password" || key == "help") {
                a.options[key] = "1";
            } else {
                if (i + 1 >= argc)
                    throw std::runtime_error("option " + s + " needs a value");
                a.options[key] = argv[++i];
            }
        } else {
            a.words.push_back(s);
        }
    }
    return a;
}

// Reads one line from standard input, hiding it when that is a terminal. The prompt goes to
// stderr, which keeps it out of redirected output.
std::string readPasswordNoEcho() {
    termios old{};
    // False for a pipe or file, or when the terminal settings cannot be read; the line is then
    // read without a prompt, and there are no settings to restore.
    bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        std::cerr << "Password: " << std::flush;
        termios quiet = old;
        // Only ECHO is cleared, so line editing such as backspace keeps working.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string pw;
    std::getline(std::cin, pw);
    if (tty) {
        // The terminal keeps its settings after the process ends, so without this the user's shell
        // would stay without echo. The newline is printed because the typed one was not shown.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    return pw;
}

// Without a configured offset file the clock gets an empty path. The Instance takes ownership of
// the clock.
std::unique_ptr<Instance> open(const Args& a) {
    Config c = loadConfig(a.get("config"));
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>(c.clockOffsetFile.value_or(fs::path()));
    return openInstance(c, std::move(clock));
}

// Replaces the file's content, readable by the owner only. The mode passed to open counts only
// when the file is created, so fchmod also narrows a file that was already there.
void writePrivateFile(const fs::path& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + file.string());
    ::fchmod(fd, 0600);
    // A short write counts as a failure, since part of the text would be useless.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write " + file.string());
}

// An existing configuration is left alone and still gives exit code 0, so running init again is
// harmless. The configuration holds only a record derived from the password, so this output is the
// one place to read it.
int cmdInit(const Args& a) {
    fs::path dir = a.get("data");
    std::string host = a.has("host") ? a.get("host") : "localhost";
    auto pw = initConfig(dir, host);
    if (!pw) {
        std::cout << "already set up\n";
        return 0;
    }
    std::cout << "Moderation password (shown once): " << *pw << "\n";
    return 0;
}

// Looks the account up in a read transaction of its own and throws when there is none, so callers
// always get a valid id.
uint64_t findId(Instance& inst, const std::string& email) {
    auto acc = db::withTransaction(inst.ctx->db, db::Mode::Read,
                                   [&](db::Transaction& tx) { return game::findAccountByEmail(tx, email); });
    if (!acc)
        throw std::runtime_error("no account with the e-mail " + email);
    return acc->id;
}

// add creates an account; the other subcommands first resolve the e-mail to an existing account
// and then change it in a write transaction.
int cmdUser(const Args& a) {
    if (a.words.size() < 2)
        throw std::runtime_error("usage: qm-server user add|passwd|ban|unban --config F --email E");
    const std::string& sub = a.words[1];
    auto inst = open(a);
    const std::string email = a.get("email");
    // Returns the password and whether it was generated. Callers print only a generated one, as
    // the operator has not seen it yet; a typed one is never shown.
    auto newPassword = [&]() -> std::pair<std::string, bool> {
        if (a.has("generate-password"))
            return {auth::generatePassword(), true};
        std::string pw = readPasswordNoEcho();
        if (pw.size() < 8)
            throw std::runtime_error("the password must have at least 8 characters");
        // Bounds the input that goes into the key derivation.
        if (pw.size() > 1024)
            throw std::runtime_error("the password must have at most 1024 bytes");
        return {pw, false};
    };
    if (sub == "add") {
        const std::string pseudo = a.get("pseudo");
        auto [pw, generated] = newPassword();
        // The deliberately slow key derivation runs before the write transaction opens, so the
        // database is not held while it works.
        auto rec = auth::makePasswordRecord(pw, inst->ctx->config.pbkdf2Iterations);
        uint64_t id = db::withTransaction(inst->ctx->db, db::Mode::Write, [&](db::Transaction& tx) {
            return game::createAccount(*inst->ctx, tx, email, pseudo, rec, inst->clock->nowUs());
        });
        std::cout << "account " << id << " created\n";
        if (generated)
            std::cout << "Password: " << pw << "\n";
        return 0;
    }
    // From here on the account must exist; add has already returned.
    uint64_t id = findId(*inst, email);
    if (sub == "passwd") {
        auto [pw, generated] = newPassword();
        auto rec = auth::makePasswordRecord(pw, inst->ctx->config.pbkdf2Iterations);
        db::withTransaction(inst->ctx->db, db::Mode::Write,
                            [&](db::Transaction& tx) { game::setPassword(tx, id, rec); });
        if (generated)
            std::cout << "Password: " << pw << "\n";
    } else if (sub == "ban" || sub == "unban") {
        // Both words share this branch; the comparison passes true for ban and false for unban.
        db::withTransaction(inst->ctx->db, db::Mode::Write,
                            [&](db::Transaction& tx) { game::setBanned(tx, id, sub == "ban"); });
    } else {
        throw std::runtime_error("unknown user command " + sub);
    }
    std::cout << "done\n";
    return 0;
}

// Creates the demo account once. When it already exists, neither its password nor the password
// file is touched.
int cmdDemo(const Args& a) {
    auto inst = open(a);
    const fs::path pwFile = inst->ctx->config.dataDir / "demo-password";
    bool exists = db::withTransaction(inst->ctx->db, db::Mode::Read, [&](db::Transaction& tx) {
        return game::findAccountByEmail(tx, "demo@localhost").has_value();
    });
    if (exists) {
        std::cout << "demo account already exists\n";
        return 0;
    }
    std::string pw = auth::generatePassword();
    auto rec = auth::makePasswordRecord(pw, inst->ctx->config.pbkdf2Iterations);
    db::withTransaction(inst->ctx->db, db::Mode::Write, [&](db::Transaction& tx) {
        game::createAccount(*inst->ctx, tx, "demo@localhost", "Demo", rec, inst->clock->nowUs());
    });
    // Written only after the transaction has returned, so a failed creation does not replace the
    // file's content.
    writePrivateFile(pwFile, pw + "\n");
    std::cout << "Demo account demo@localhost, password: " << pw << "\n";
    return 0;
}

// The subcommand is checked before open, so a mistyped one does not touch the database.
int cmdMarket(const Args& a) {
    const std::string sub = a.words.size() > 1 ? a.words[1] : "";
    if (sub != "seed" && sub != "restock")
        throw std::runtime_error("usage: qm-server market seed|restock");
    auto inst = open(a);
    if (sub == "seed") {
        // seedMarket returns false when it finds no suitable lands, which here is an error; at the
        // first start of a world the same result is only a warning.
        if (!market::seedMarket(*inst->ctx))
            throw std::runtime_error("no three free lands at distance 3 to 5 from (0, 0) for the Merchant");
        std::cout << "Merchant ready\n";
        return 0;
    }
    std::cout << market::restockMarket(*inst->ctx) << " items put back on sale\n";
    return 0;
}

constexpr const char* kUsage = R"(usage: qm-server COMMAND [OPTIONS]
  init --data DIR [--host HOST]     write DIR/config.json with fresh secrets
  serve --config FILE               serve the game and sign-in ports until SIGINT or SIGTERM
  user add --config FILE --email E --pseudo P [--generate-password]
  user passwd|ban|unban --config FILE --email E [--generate-password]
  demo --config FILE                create the demo account (password in DATA/demo-password)
  market seed|restock --config FILE set up the Merchant, or put its starter offers back
  --help                            print this text
)";

// Order matters here: signals are blocked, then the configuration and key file are checked, then
// the log is opened so that it catches messages from openInstance, and the servers start last. The
// main thread then sleeps until a signal arrives and stops the servers before returning.
int cmdServe(const Args& a) {
    // Signals are taken by sigwait below, so block them before any thread starts.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Threads inherit the mask of the thread that creates them. One left with these signals
    // unblocked could take SIGTERM with its default action and end the process without the orderly
    // stop.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a connection the peer has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    Config c = loadConfig(a.get("config"));
    requirePrivateFile(c.tlsKey);
    const fs::path log = Logging::init(c.dataDir);
    LOG_INFO(logger, "qm-server serve: configuration {}, log {}", c.configFile.string(), log.string());
    // Only a warning, as the CA file is for clients to check the certificate with.
    if (!fs::exists(c.caFile))
        LOG_WARNING(logger, "the CA file {} does not exist: clients cannot check this server's certificate",
                    c.caFile.string());
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>(c.clockOffsetFile.value_or(fs::path()));
    auto inst = openInstance(c, std::move(clock));
    // Declared after inst and so destroyed before it, while the context it was given still exists.
    http::HttpServers servers(*inst->ctx);
    servers.bind();
    servers.start();
    // The configuration allows port 0, which lets the system choose a port, so the numbers are
    // asked of the servers after bind rather than read from the configuration.
    nlohmann::json ports = {{"game", servers.gamePort()}, {"auth", servers.authPort()}};
    {
        // The inner block closes the stream, so the file is complete before the listening line is
        // printed.
        std::ofstream out(c.dataDir / "ports.json");
        out << ports.dump() << "\n";
    }
    LOG_INFO(logger, "listening game={} auth={}", servers.gamePort(), servers.authPort());
    Logging::flush();
    // endl flushes, so a program reading this through a pipe sees the line at once.
    std::cout << "listening game=" << servers.gamePort() << " auth=" << servers.authPort() << std::endl;
    int sig = 0;
    // Takes one of the blocked signals as an ordinary return value, so the shutdown below is
    // normal code and not bound by the limits of a signal handler.
    sigwait(&set, &sig);
    LOG_INFO(logger, "signal {}: stopping", sig);
    servers.stop();
    LOG_INFO(logger, "stopped");
    return 0;
}

} // namespace

// Returns the command's exit code: 0 on success, 1 after an exception, whose text goes to both the
// log and stderr.
int runCli(int argc, char** argv) {
    try {
        Args a = parseArgs(argc, argv);
        // Checked before the command word, so "serve --help" prints the usage and starts nothing.
        if (a.has("help")) {
            std::cout << kUsage;
            return 0;
        }
        if (a.words.empty())
            throw std::runtime_error("usage: qm-server init|serve|user|demo|market ... (--help for more)");
        const std::string& cmd = a.words[0];
        if (cmd == "init")
            return cmdInit(a);
        if (cmd == "serve")
            return cmdServe(a);
        if (cmd == "user")
            return cmdUser(a);
        if (cmd == "demo")
            return cmdDemo(a);
        if (cmd == "market")
            return cmdMarket(a);
        throw std::runtime_error("unknown command " + cmd);
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "qm-server: {}", e.what());
        // The process is about to end, so the log is flushed to keep the error from being lost in
        // a buffer.
        Logging::flush();
        std::cerr << "qm-server: " << e.what() << "\n";
        return 1;
    }
}

} // namespace server
