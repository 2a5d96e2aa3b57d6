#include "CurlTransport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace http::detail {
namespace {

// An idle kept connection is reused up to this age: below the server's keep-alive time, so that a
// request never goes out on a connection the server is closing.
constexpr long kMaxIdleAgeS = 4;

struct Job {
    Request request;
    Transport::Completion done;
};

ErrorCode codeOf(CURLcode rc) {
    switch (rc) {
        case CURLE_OK:
            return ErrorCode::OK;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return ErrorCode::INVALID_REQUEST;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return ErrorCode::CONNECTION_FAILURE;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CLIENTCERT:
            return ErrorCode::TLS_FAILURE;
        case CURLE_OPERATION_TIMEDOUT:
            return ErrorCode::TIMED_OUT;
        case CURLE_ABORTED_BY_CALLBACK:
            return ErrorCode::ABORTED;
        default:
            return ErrorCode::TRANSFER_FAILURE;
    }
}

struct EasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// Appends one line; on failure the list is left as it was and false comes back.
bool append(HeaderList& list, const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr)
        return false;
    (void)list.release();
    list.reset(head);
    return true;
}

// One request on the wire, with what its handle points into until it is cleaned up.
struct Transfer {
    Job job;
    std::string body;
    HeaderList lines;
    std::string text;
    char errorText[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    // Set once the request has gone out: from then on it may have reached the server.
    bool sent = false;
    bool resendRefused = false;
    CurlHandle curl;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userdata) {
    auto& t = *static_cast<Transfer*>(userdata);
    const std::size_t n = size * count;
    if (n > t.job.request.transfer.maxReplyBytes - std::min(t.text.size(), t.job.request.transfer.maxReplyBytes)) {
        t.tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t.text.append(data, n);
    return n;
}

// Sees the request header go out (libcurl tells it to a debug handler only).
int watchSent(CURL*, curl_infotype type, char*, std::size_t, void* userdata) {
    if (type == CURLINFO_HEADER_OUT)
        static_cast<Transfer*>(userdata)->sent = true;
    return 0;
}

// libcurl opens a new connection for a request whose kept one died without a byte of reply, and
// sends it again: refused once the request went out, as the server may have acted on it.
int refuseResend(void* userdata, curl_socket_t, curlsocktype) {
    auto& t = *static_cast<Transfer*>(userdata);
    if (!t.sent)
        return CURL_SOCKOPT_OK;
    t.resendRefused = true;
    return CURL_SOCKOPT_ERROR;
}

class CurlTransport : public Transport {
public:
    void start(Request request, Completion done) override {
        {
            std::unique_lock lock(m_mutex);
            if (!m_stopping) {
                startThread();
                m_queue.push_back(Job{std::move(request), std::move(done)});
                // Under the lock: the thread cannot have stopped, and the handle stays valid.
                curl_multi_wakeup(m_multi);
                return;
            }
        }
        done(abortedResponse());
    }

    void shutdown() {
        std::thread thread;
        std::deque<Job> queued;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            thread.swap(m_thread);
            queued.swap(m_queue);
            if (m_multi != nullptr)
                curl_multi_wakeup(m_multi);
        }
        for (Job& job : queued)
            job.done(abortedResponse());
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // a completion called shutdown: it cannot join itself
        else
            thread.join();
    }

private:
    static Response abortedResponse() {
        return Response{0, {}, Error{ErrorCode::ABORTED, "the request was abandoned at shut-down"}};
    }

    // Called with m_mutex held.
    void startThread() {
        if (m_thread.joinable())
            return;
        // Before the thread runs; libcurl's global state is set up once per process.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        static const bool atExit = std::atexit([] { http::detail::shutdownCurl(); }) == 0;
        (void)atExit;
        // The multi handle keeps the connections and the CA store; the share handle the TLS sessions and
        // names. Both are used by this thread alone, so they need no locks.
        m_multi = curl_multi_init();
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        m_thread = std::thread([this] { run(); });
    }

    void run() {
        std::map<CURL*, std::unique_ptr<Transfer>> running;
        for (;;) {
            std::deque<Job> jobs;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                jobs.swap(m_queue);
            }
            for (Job& job : jobs) {
                auto t = std::make_unique<Transfer>();
                t->job = std::move(job);
                if (std::optional<Response> failed = prepare(*t)) {
                    t->job.done(std::move(*failed));
                    continue;
                }
                CURL* handle = t->curl.get();
                running.emplace(handle, std::move(t));
            }
            int stillRunning = 0;
            curl_multi_perform(m_multi, &stillRunning);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                const auto found = running.find(message->easy_handle);
                if (found == running.end())
                    continue;
                std::unique_ptr<Transfer> t = std::move(found->second);
                running.erase(found);
                curl_multi_remove_handle(m_multi, t->curl.get());
                Response response = finish(*t, message->data.result);
                t->curl.reset();
                t->job.done(std::move(response));
            }
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [handle, t] : running) {
            curl_multi_remove_handle(m_multi, handle);
            t->curl.reset();
            t->job.done(abortedResponse());
        }
    }

    // Sets up the transfer and adds it to the multi handle; a response when it cannot start.
    std::optional<Response> prepare(Transfer& t) {
        static const char noBytes[] = "";
        const Request& request = t.job.request;
        t.body = request.body ? *request.body : std::string();

        // Exactly the caller's entries: drop libcurl's own Accept and form Content-Type, and
        // the Expect: 100-continue round trip, unless the caller set them.
        bool listed = true;
        for (const auto& [name, value] : request.header)
            listed = listed && append(t.lines, value.empty() ? name + ";" : name + ": " + value);
        for (const char* name : {"Accept", "Content-Type", "Expect"})
            if (request.header.find(name) == request.header.end())
                listed = listed && append(t.lines, std::string(name) + ":");
        if (!listed)
            return Response{0, {}, Error{ErrorCode::TRANSFER_FAILURE, "cannot build the request header"}};

        t.curl.reset(curl_easy_init());
        CURL* curl = t.curl.get();
        if (curl == nullptr)
            return Response{0, {}, Error{ErrorCode::TRANSFER_FAILURE, "cannot create a transfer"}};

        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // An explicit length and a buffer: the default read callback (standard input) is never used.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.body.empty() ? noBytes : t.body.data());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t.lines.get());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYSTATUS, 0L);
        if (request.ssl.ca_file) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, request.ssl.ca_file->c_str());
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr); // that file alone is trusted
        }
        const TransferOptions& limits = request.transfer;
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectLimit.count()));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(limits.idleLimit.count())));
        curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, kMaxIdleAgeS);
        if (!limits.reuseConnections) {
            curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        } else {
            curl_easy_setopt(curl, CURLOPT_SHARE, m_share);
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchSent);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, refuseResend);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &t);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.errorText);
        if (curl_multi_add_handle(m_multi, curl) != CURLM_OK)
            return Response{0, {}, Error{ErrorCode::TRANSFER_FAILURE, "cannot start a transfer"}};
        return std::nullopt;
    }

    static Response finish(Transfer& t, CURLcode rc) {
        Response response;
        if (rc == CURLE_OK) {
            curl_easy_getinfo(t.curl.get(), CURLINFO_RESPONSE_CODE, &response.status_code);
            response.text = std::move(t.text);
            return response;
        }
        // A broken transfer is never a reply, even after a status line arrived.
        response.error.code = codeOf(rc);
        response.error.message = t.errorText[0] != '\0' ? t.errorText : curl_easy_strerror(rc);
        if (t.tooLarge) {
            response.error.code = ErrorCode::TRANSFER_FAILURE;
            response.error.message =
                "the reply is larger than " + std::to_string(t.job.request.transfer.maxReplyBytes) + " bytes";
        } else if (t.resendRefused) {
            response.error.code = ErrorCode::TRANSFER_FAILURE;
            response.error.message = "the connection closed before the reply; the request, which may have reached "
                                     "the server, was not sent again";
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            response.error.message = "timed out: " + response.error.message;
        }
        return response;
    }

    std::mutex m_mutex;
    std::deque<Job> m_queue;
    std::thread m_thread;
    bool m_stopping = false;
    // Made with the thread and kept for the life of the process.
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
};

CurlTransport& instance() {
    static auto* transport = new CurlTransport; // never destroyed: it may be used during exit
    return *transport;
}

} // namespace

Transport& curlTransport() {
    return instance();
}

void shutdownCurl() {
    instance().shutdown();
}

} // namespace http::detail
