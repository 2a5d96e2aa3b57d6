#include "CurlTransport.hpp"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace http::detail {
namespace {

constexpr std::size_t workerCount = 4;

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
        case CURLE_ABORTED_BY_CALLBACK:
            return ErrorCode::ABORTED;
        default:
            return ErrorCode::TRANSFER_FAILURE;
    }
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userdata) {
    static_cast<std::string*>(userdata)->append(data, size * count);
    return size * count;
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

class CurlTransport : public Transport {
public:
    void start(Request request, Completion done) override {
        {
            std::unique_lock lock(m_mutex);
            if (!m_stopping) {
                startWorkers();
                m_queue.push_back(Job{std::move(request), std::move(done)});
                lock.unlock();
                m_wake.notify_one();
                return;
            }
        }
        done(abortedResponse());
    }

    void shutdown() {
        std::vector<std::thread> workers;
        std::deque<Job> queued;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_abort.store(true);
            workers.swap(m_workers);
            queued.swap(m_queue);
        }
        m_wake.notify_all();
        for (Job& job : queued)
            job.done(abortedResponse());
        for (std::thread& worker : workers)
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach(); // a completion called shutdown: it cannot join itself
            else
                worker.join();
    }

private:
    static Response abortedResponse() {
        return Response{0, {}, Error{ErrorCode::ABORTED, "the request was abandoned at shut-down"}};
    }

    // Called with m_mutex held.
    void startWorkers() {
        if (!m_workers.empty())
            return;
        // Before any worker runs; libcurl's global state is set up once per process.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        static const bool atExit = std::atexit([] { http::detail::shutdownCurl(); }) == 0;
        (void)atExit;
        for (std::size_t i = 0; i < workerCount; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            Response response = perform(job.request);
            job.done(std::move(response));
        }
    }

    static int progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<const std::atomic<bool>*>(clientp)->load() ? 1 : 0;
    }

    Response perform(const Request& request) {
        // Declared before the handle, which points into them and the header list until it is cleaned up.
        static const char noBytes[] = "";
        const std::string noBody;
        const std::string& body = request.body ? *request.body : noBody;
        std::string text;
        char errorText[CURL_ERROR_SIZE] = {};

        // Exactly the caller's entries: drop libcurl's own Accept and form Content-Type, and
        // the Expect: 100-continue round trip, unless the caller set them.
        HeaderList lines;
        bool listed = true;
        for (const auto& [name, value] : request.header)
            listed = listed && append(lines, value.empty() ? name + ";" : name + ": " + value);
        for (const char* name : {"Accept", "Content-Type", "Expect"})
            if (request.header.find(name) == request.header.end())
                listed = listed && append(lines, std::string(name) + ":");
        if (!listed)
            return Response{0, {}, Error{ErrorCode::TRANSFER_FAILURE, "cannot build the request header"}};

        const CurlHandle curl(curl_easy_init());
        if (!curl)
            return Response{0, {}, Error{ErrorCode::TRANSFER_FAILURE, "cannot create a transfer"}};

        curl_easy_setopt(curl.get(), CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_PROXY, ""); // no proxy, whatever the environment says
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        // An explicit length and a buffer: the default read callback (standard input) is never used.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.empty() ? noBytes : body.data());
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, lines.get());
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYSTATUS, 0L);
        if (request.ssl.ca_file) {
            curl_easy_setopt(curl.get(), CURLOPT_CAINFO, request.ssl.ca_file->c_str());
            curl_easy_setopt(curl.get(), CURLOPT_CAPATH, nullptr); // that file alone is trusted
        }
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &text);
        curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &m_abort);

        Response response;
        const CURLcode rc = m_abort.load() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl.get());
        if (rc == CURLE_OK) {
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status_code);
            response.text = std::move(text);
        } else {
            // A broken transfer is never a reply, even after a status line arrived.
            response.error.code = codeOf(rc);
            response.error.message = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
            if (rc == CURLE_ABORTED_BY_CALLBACK)
                response.error.message = "the request was abandoned at shut-down";
        }
        return response;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    std::atomic<bool> m_abort{false};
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
