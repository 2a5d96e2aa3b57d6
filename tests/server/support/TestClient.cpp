/*
 * Sends one HTTPS request per call over a single curl handle that lives as long as the client. A
 * call wipes the options of the previous request, sets its own and runs the transfer, while the
 * write callback gathers the body into the reply. Wiping the options leaves open connections in
 * place, so a later request to the same host can reuse one.
 */
#include "TestClient.hpp"

#include <curl/curl.h>

namespace server::test {
namespace {

// curl may hand over a body in several pieces, so they are appended; returning a number other than
// size * n makes curl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

} // namespace

TestClient::TestClient(std::string caFile) : m_ca(std::move(caFile)), m_curl(curl_easy_init()) {}

TestClient::~TestClient() {
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

HttpReply TestClient::send(const std::string& host, int port, const std::string& route,
                           const std::optional<std::string>& body, const std::string& token,
                           const std::string& method) {
    CURL* c = static_cast<CURL*>(m_curl);
    curl_easy_reset(c);
    HttpReply reply;
    std::string url = "https://" + host + ":" + std::to_string(port) + route;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, m_ca.c_str());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const std::string source = "host!" + m_source;
    if (!m_source.empty())
        curl_easy_setopt(c, CURLOPT_INTERFACE, source.c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string auth = "Authorization: Bearer " + token;
    if (!token.empty())
        headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // Every request states its length (0 without a body), as real clients do.
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl does not copy this text, so it must outlive curl_easy_perform. The explicit size lets a
    // body hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body ? body->data() : "");
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    if (method != "POST")
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    // A transfer that breaks off also gives status 0, though part of the body may already be in
    // the reply.
    if (rc != CURLE_OK) {
        reply.error = curl_easy_strerror(rc);
        reply.status = 0;
        return reply;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    char* ct = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct);
    if (ct)
        reply.contentType = ct;
    return reply;
}

} // namespace server::test
