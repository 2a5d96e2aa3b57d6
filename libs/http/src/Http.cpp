/*
 * Sends HTTPS requests through a replaceable transport and gives each caller a response object
 * that is filled in later. Both PostAsync() forms build a Request for post(), which checks it,
 * picks the installed transport or the libcurl one, and starts it with a callback that completes
 * the AsyncResponse. A request that fails the checks is completed with an error and reaches no
 * transport. The installed transport and options are process-wide and guarded by one mutex.
 */
#include "http/Http.hpp"

#include "CurlTransport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace http {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool AsyncResponse::valid() const {
    std::lock_guard lock(m_mutex);
    return !m_taken;
}

void AsyncResponse::throwIfTaken() const {
    if (m_taken)
        throw std::logic_error("http::AsyncResponse: the response has already been taken");
}

// Blocks until complete() has stored a response, then moves it out. The taken check comes before
// the wait because m_response is empty after a take and complete() stores nothing more.
Response AsyncResponse::get() {
    std::unique_lock lock(m_mutex);
    throwIfTaken();
    m_done.wait(lock, [this] { return m_response.has_value(); });
    m_taken = true;
    Response response = std::move(*m_response);
    m_response.reset();
    return response;
}

void AsyncResponse::complete(Response response) {
    {
        std::lock_guard lock(m_mutex);
        // The first response wins. m_taken is tested too because get() empties m_response, which
        // would otherwise let a late duplicate in.
        if (m_response || m_taken)
            return;
        m_response = std::move(response);
    }
    m_done.notify_all();
}

namespace {

// RFC 9110 token characters.
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string> checkUrl(const std::string& url) {
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8, do not compare as
    // negative numbers below 0x20.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return "malformed address: it holds a blank or a control character";
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return "cannot parse the address: out of memory";
    std::optional<std::string> problem;
    if (const CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
        problem = std::string("malformed address: ") + curl_url_strerror(rc);
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(handle, CURLUPART_HOST, &host, 0);
        if (scheme == nullptr || std::string_view(scheme) != "https")
            problem = "unsupported scheme: only https is allowed";
        else if (host == nullptr || *host == '\0')
            problem = "malformed address: no host";
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return problem;
}

// Empty until setTransport() stores a transport, and post() then uses libcurl. Callers hold
// transportMutex while they use the reference.
std::shared_ptr<Transport>& installedTransport() {
    static auto* transport = new std::shared_ptr<Transport>; // never destroyed: used during exit
    return *transport;
}

std::mutex& transportMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

TransferOptions& installedOptions() {
    static auto* options = new TransferOptions; // guarded by transportMutex
    return *options;
}

PendingResponse post(Request request) {
    auto pending = std::make_shared<AsyncResponse>();
    if (auto problem = checkRequest(request)) {
        pending->complete(Response{0, {}, Error{ErrorCode::INVALID_REQUEST, *problem}});
        return pending;
    }
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(transportMutex());
        // The copied shared_ptr keeps this transport alive through start() even if setTransport()
        // replaces it meanwhile. start() runs after the lock is released, so a transport may
        // itself call PostAsync() or setTransport() without deadlock.
        transport = installedTransport();
        request.transfer = installedOptions();
    }
    Transport& target = transport ? *transport : detail::curlTransport();
    target.start(std::move(request), [pending](Response response) { pending->complete(std::move(response)); });
    return pending;
}

} // namespace

std::optional<std::string> checkRequest(const Request& request) {
    if (auto problem = checkUrl(request.url))
        return problem;
    for (const auto& [name, value] : request.header) {
        if (name.empty())
            return std::string("bad header: empty name");
        if (!std::all_of(name.begin(), name.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); }))
            return "bad header: the name \"" + name + "\" is not a token";
        // The length 3 is explicit because a view built from the literal alone would stop before
        // the NUL.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "bad header: the value of \"" + name + "\" holds CR, LF or NUL";
    }
    return std::nullopt;
}

void setTransport(std::shared_ptr<Transport> transport) {
    std::lock_guard lock(transportMutex());
    installedTransport() = std::move(transport);
}

void setTransferOptions(const TransferOptions& options) {
    std::lock_guard lock(transportMutex());
    installedOptions() = options;
}

// No body is nullopt, while the overload below passes a string even when it is empty.
PendingResponse PostAsync(const Url& url, const Header& header, const SslOptions& sslOptions) {
    return post(Request{url, header, std::nullopt, sslOptions, {}});
}

PendingResponse PostAsync(const Url& url, const Header& header, const Body& body, const SslOptions& sslOptions) {
    return post(Request{url, header, std::string(body), sslOptions, {}});
}

void shutdown() {
    detail::shutdownCurl();
}

} // namespace http
