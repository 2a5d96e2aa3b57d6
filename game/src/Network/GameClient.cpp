/*
 * Sends requests to the game and authentication servers and runs queued chains of steps on their
 * replies. loadServerSettings must come before post, and setAuthData supplies the header that game
 * requests carry. handleReplies moves each chain it visits by at most one step per call, without
 * blocking: advance picks the step, poll looks at its reply, and afterStep moves the index and
 * tells whether the chain goes on. A chain that ends there or is dropped learns why through
 * finish. logIn and logOut write and remove the token file.
 */
#include "Network/GameClient.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/ServerSettings.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include "http/Http.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const http::Header kPlainHeader{{"Content-Type", "application/json"}};

// Call it right after the failure, as any later system call may change errno.
std::string errnoText() {
    return std::strerror(errno);
}

// Writes all of `bytes` to `path` with mode 0600, never following a symbolic link. Returns the
// reason of a failure, or an empty text.
std::string writeOwnerOnly(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errnoText();
    std::string reason;
    // The mode given to open counts only when the file is created; this also narrows a file that
    // already existed.
    if (::fchmod(fd, 0600) != 0)
        reason = errnoText();
    std::size_t written = 0;
    // write may take fewer bytes than asked: if 1500 of 2000 go through, the next call starts at
    // 1500 and asks for 500. A call interrupted by a signal is simply repeated.
    while (reason.empty() && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = n < 0 ? errnoText() : "nothing written";
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closes after a failed write too, but keeps the first reason. Some write errors only show up
    // at close.
    if (::close(fd) != 0 && reason.empty())
        reason = errnoText();
    return reason;
}

} // namespace

// Compact output. Invalid UTF-8, which typed text may contain, becomes the replacement character;
// the default handler would throw.
std::string dumpBody(const nlohmann::json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

GameClient::GameClient() : m_header(kPlainHeader) {}

GameClient* GameClient::get() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static GameClient* instance = new GameClient();
    return instance;
}

// Only the address is kept, so the host must outlive its use here.
void GameClient::setApplication(I_ClientHost& appli) {
    m_appli = &appli;
}

void GameClient::loadServerSettings(const std::filesystem::path& file) {
    const ServerSettings settings = readServerSettings(file);
    m_url = "https://" + settings.host + ":" + std::to_string(settings.port);
    m_urlAuth = "https://" + settings.host + ":" + std::to_string(settings.authPort);
    m_sslOptions = http::SslOptions{};
    m_sslOptions.ca_file = settings.caFile;
    m_settingsLoaded = true;
}

std::filesystem::path GameClient::tokenFile() const {
    return m_appli->getCacheDirectory() / "jwt";
}

// The token goes to a temporary file that is then renamed over the target, so a reader finds the
// old token or the whole new one, never a part. On failure a warning is logged and both files are
// removed.
void GameClient::logIn(std::string jwt) {
    QM_ASSERT(m_appli);
    const std::filesystem::path target = tokenFile();
    std::filesystem::path temporary = target;
    temporary += ".tmp";

    std::string reason = writeOwnerOnly(temporary, jwt);
    if (reason.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        reason = errnoText();
    if (reason.empty())
        return;
    LOG_WARNING(logger, "Can't write the token file: {}", reason);
    std::error_code ec;
    // remove would also delete an empty directory, so directories are left alone. symlink_status
    // judges a link itself and not what it points to.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(temporary, ec)))
        std::filesystem::remove(temporary, ec);
    // An older token must not sign the next start in.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(target, ec)))
        std::filesystem::remove(target, ec);
}

void GameClient::logOut() {
    QM_ASSERT(m_appli);
    std::error_code ec;
    // A file that doesn't exist is no error here: ec stays clear.
    std::filesystem::remove(tokenFile(), ec);
    if (ec)
        LOG_WARNING(logger, "Can't remove the token file: {}", ec.message());
    // No request sent after a log-out carries the previous player's token.
    m_authHeader.clear();
    m_id = 0;
}

void GameClient::setAuthData(std::uint64_t id, std::string jwt) {
    m_id = id;
    m_authHeader = http::Header{{"Content-Type", "application/json"}, {"Authorization", "Bearer " + jwt}};
}

// Authentication requests go out with the plain header, game requests with the one from
// setAuthData, which is empty before that call and after logOut.
http::PendingResponse GameClient::post(Server server, std::string_view route, std::optional<std::string> body) const {
    QM_ASSERT(m_settingsLoaded);
    const bool auth = server == Server::Auth;
    http::Url url((auth ? m_urlAuth : m_url) + std::string(route));
    const http::Header& header = auth ? m_header : m_authHeader;
    if (body)
        return http::PostAsync(url, header, http::Body(std::move(*body)), m_sslOptions);
    return http::PostAsync(url, header, m_sslOptions);
}

void GameClient::request(const LinkedRequests& lr) {
    m_linkedRequests.push_back(std::make_shared<LinkedRequests>(lr));
}

// During a pass handleReplies holds an index into the queue, so the drop is only noted and carried
// out once the pass is over.
void GameClient::dropAllChains() {
    if (m_inPass)
        m_dropRequested = true;
    else
        dropQueue();
}

void GameClient::dropQueue() {
    // The queue is emptied before any end step runs, so a chain that an end step requests lands in
    // the new queue and isn't dropped with the old ones.
    const std::vector<std::shared_ptr<LinkedRequests>> dropped = std::move(m_linkedRequests);
    m_linkedRequests.clear();
    for (const std::shared_ptr<LinkedRequests>& chain : dropped)
        chain->finish(ChainEnd::Dropped);
}

// poll calls this within a pass, so the drop is put off: the failing chain still ends with Failed,
// and the rest get Dropped afterwards.
void GameClient::signOut() {
    logOut();
    m_appli->launchSceneLogin();
    dropAllChains();
}

void GameClient::handleReplies() {
    QM_ASSERT(!m_inPass);
    m_inPass = true;
    m_dropRequested = false;
    std::size_t i = 0;
    // The size is read again each time, so chains added by a step are visited in the same pass.
    // After an erase, i stays put because the next chain has moved into that place.
    while (!m_dropRequested && i < m_linkedRequests.size()) {
        // The local copy keeps the chain, and the step running in it, alive whatever the step does.
        const std::shared_ptr<LinkedRequests> chain = m_linkedRequests[i];
        const Outcome ended = advance(*chain);
        if (!ended) {
            ++i;
            continue;
        }
        // Steps only append to the queue, so the chain is still at i; it leaves before its end step runs.
        m_linkedRequests.erase(m_linkedRequests.begin() + static_cast<std::ptrdiff_t>(i));
        chain->finish(*ended);
    }
    m_inPass = false;
    if (m_dropRequested) {
        m_dropRequested = false;
        dropQueue();
    }
    if (m_appli)
        m_appli->setVisibleLoadingIcon(!m_linkedRequests.empty());
}

// No value means that the chain stays queued for its next step. The index moves even when the step
// asks to stop.
GameClient::Outcome GameClient::afterStep(bool goOn, LinkedRequests& chain) {
    ++chain.currentIndex;
    if (!goOn)
        return ChainEnd::Stopped;
    if (chain.currentIndex >= chain.requests.size())
        return ChainEnd::Finished;
    return std::nullopt;
}

GameClient::Outcome GameClient::advance(LinkedRequests& chain) {
    // Checked before each step, so no callback runs once the owner is gone.
    if (chain.ownerGone()) {
        LOG_DEBUG(logger, "chain dropped: owner gone");
        return ChainEnd::OwnerGone;
    }
    if (chain.currentIndex >= chain.requests.size())
        return ChainEnd::Finished;
    auto& step = chain.requests[chain.currentIndex];
    if (auto* fn = std::get_if<AsyncFunction>(&step)) {
        const bool goOn = (*fn)();
        return afterStep(goOn, chain);
    }
    if (auto* pval = std::get_if<AsyncResponse>(&step)) {
        QM_ASSERT(pval->ar);
        return poll(pval->ar, pval->callback, pval->handleCodeExpected, chain);
    }
    auto& side = std::get<AsyncResponseSide>(step);
    // The service is called only when its step is reached, so its request can build on what
    // earlier steps received. The reply is stored in the step, and later passes merely poll it.
    if (!side.ar) {
        side.ar = side.service ? side.service() : http::PendingResponse{};
        if (!side.ar)
            return ChainEnd::Failed;
    }
    return poll(side.ar, side.callback, side.handleCodeExpected, chain);
}

GameClient::Outcome GameClient::poll(http::PendingResponse& ar, const ReplyCallback& callback,
                                     std::optional<long> expected, LinkedRequests& chain) {
    if (!ar->valid()) {
        LOG_ERROR(logger, "Error: no arg");
        return ChainEnd::Failed;
    }
    // A wait of zero seconds only asks whether the reply is there; if not, the chain is tried
    // again at the next pass.
    if (ar->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    const http::Response response = ar->get();
    // With an expected code, any other outcome, status 0 for no answer included, tells the player
    // and signs out. Without one, the callback gets every response and must judge the status
    // itself.
    if (expected) {
        if (response.status_code == 0) {
            LOG_ERROR(logger, "Error {}", response.error.message);
            m_appli->broadcastError(tr("Can't reach server"));
            signOut();
            return ChainEnd::Failed;
        }
        if (response.status_code != *expected) {
            LOG_ERROR(logger, "Error code {}", response.status_code);
            m_appli->broadcastError(tr("Error when requesting"));
            signOut();
            return ChainEnd::Failed;
        }
    }
    const bool goOn = callback ? callback(response) : true;
    return afterStep(goOn, chain);
}

// Queued chains are discarded without their end steps, unlike in dropQueue.
void GameClient::resetForTests() {
    QM_ASSERT(!m_inPass);
    m_appli = nullptr;
    m_linkedRequests.clear();
    m_sslOptions = http::SslOptions{};
    m_header = kPlainHeader;
    m_authHeader.clear();
    m_id = 0;
    m_url.clear();
    m_urlAuth.clear();
    m_settingsLoaded = false;
    m_dropRequested = false;
}
