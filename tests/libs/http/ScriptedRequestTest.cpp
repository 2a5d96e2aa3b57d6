// Request semantics through the scripted transport: no network.
#include "http/Http.hpp"
#include "http/testing/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using http::testing::ScriptedTransport;
using http::testing::TransportGuard;
using namespace std::chrono_literals;

const http::Header jsonHeader{{"Content-Type", "application/json"}};

TEST(HttpHeader, NamesCompareWithoutCase) {
    http::Header h{{"Content-Type", "text/plain"}, {"Authorization", "Bearer a"}};
    // The subscript must find the entry stored under another spelling. If it inserted instead, the
    // size would be 4 and not 2.
    h["content-type"] = "application/json";
    h["AUTHORIZATION"] = "Bearer b";
    EXPECT_EQ(h.size(), 2u);
    ASSERT_NE(h.find("CONTENT-TYPE"), h.end());
    EXPECT_EQ(h.find("CONTENT-TYPE")->first, "Content-Type") << "the first spelling stays";
    EXPECT_EQ(h.find("content-type")->second, "application/json");
    EXPECT_EQ(h["authorization"], "Bearer b");
    EXPECT_EQ(h.find("Accept"), h.end());
}

struct InvalidCase {
    const char* name;
    std::string url;
    http::Header header;
};

// GoogleTest finds this function through the parameter's namespace, so a failing case is shown by
// its name and not as a dump of the struct's bytes.
void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpInvalidRequest : public testing::TestWithParam<InvalidCase> {};

TEST_P(HttpInvalidRequest, CompletesAtOnceAndSendsNothing) {
    const InvalidCase& c = GetParam();
    // The handler answers 200 to whatever reaches it, so the status 0 expected below can only come
    // from a refusal ahead of the transport.
    auto transport = std::make_shared<ScriptedTransport>([](const http::Request&) {
        return http::Response{200, {}, {}};
    });
    TransportGuard guard(transport);
    // Both overloads, without and with a body, must apply the same checks. Both posts are made
    // before the first result is looked at.
    for (const http::PendingResponse& pending :
         {http::PostAsync(c.url, c.header, http::SslOptions{}), http::PostAsync(c.url, c.header, "{}", {})}) {
        // A wait of zero shows that the refusal is already there when PostAsync returns. ASSERT
        // leaves the test here if it is not, so get() cannot block.
        ASSERT_EQ(pending->wait_for(0s), std::future_status::ready);
        const http::Response r = pending->get();
        EXPECT_EQ(r.status_code, 0);
        EXPECT_EQ(r.error.code, http::ErrorCode::INVALID_REQUEST);
        EXPECT_FALSE(r.error.message.empty());
    }
    EXPECT_EQ(transport->count(), 0u);
}

// The URL cases cover the scheme, the host, blanks and line breaks; the header cases cover control
// characters in values and characters that do not belong in names. The NUL value is built with an
// explicit length of 3, because a plain literal would end after "a".
INSTANTIATE_TEST_SUITE_P(
    Inputs, HttpInvalidRequest,
    testing::Values(InvalidCase{"PlainHttp", "http://localhost:3000/game", jsonHeader},
                    InvalidCase{"Ftp", "ftp://localhost/file", jsonHeader},
                    InvalidCase{"NoScheme", "localhost:3000/game", jsonHeader},
                    InvalidCase{"NoHost", "https://", jsonHeader},
                    InvalidCase{"Blank", "https://local host/", jsonHeader},
                    InvalidCase{"LineBreakInUrl", "https://localhost/a\r\nX-Evil: 1", jsonHeader},
                    InvalidCase{"Empty", "", jsonHeader},
                    InvalidCase{"CrLfInValue", "https://localhost/", {{"Authorization", "Bearer a\r\nX-Evil: 1"}}},
                    InvalidCase{"LfInValue", "https://localhost/", {{"Authorization", "Bearer a\nb"}}},
                    InvalidCase{"NulInValue", "https://localhost/", {{"Authorization", std::string("a\0b", 3)}}},
                    InvalidCase{"EmptyName", "https://localhost/", {{"", "x"}}},
                    InvalidCase{"ColonInName", "https://localhost/", {{"X-A: b", "x"}}},
                    InvalidCase{"BlankInName", "https://localhost/", {{"X A", "x"}}},
                    InvalidCase{"CrInName", "https://localhost/", {{"X\rA", "x"}}}));

TEST(HttpScripted, RecordsRequestsTellingNoBodyFromAnEmptyOne) {
    // Without a handler the transport only records, so the three requests below can be inspected
    // while they are still pending.
    auto transport = std::make_shared<ScriptedTransport>();
    TransportGuard guard(transport);
    http::SslOptions ssl;
    ssl.ca_file = "/tmp/ca.pem";
    http::Header header = jsonHeader;
    header["authorization"] = "Bearer t";
    // The length is given because the bytes hold a NUL: built from the literal alone, the string
    // would be just "a".
    const std::string binary("a\0b\xff", 4);

    auto none = http::PostAsync("https://h:3000/game/get_successes", header, ssl);
    auto empty = http::PostAsync("https://h:3000/a", header, "", ssl);
    auto bytes = http::PostAsync("https://h:3000/b", jsonHeader, http::Body(binary), http::SslOptions{});
    // This changes the caller's header after two requests were posted with it; the first must
    // still show "Bearer t" below.
    header["Authorization"] = "changed after posting";

    const auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].url, "https://h:3000/game/get_successes");
    EXPECT_FALSE(requests[0].body.has_value());
    ASSERT_TRUE(requests[1].body.has_value());
    EXPECT_EQ(*requests[1].body, "");
    EXPECT_EQ(requests[2].body, binary);
    EXPECT_EQ(requests[0].header.at("Authorization"), "Bearer t") << "each request keeps its own copy";
    // The two entries are the content type and the authorization, which was set in lower case
    // above and is found here under another spelling.
    EXPECT_EQ(requests[0].header.size(), 2u);
    EXPECT_EQ(requests[0].ssl.ca_file, ssl.ca_file);
    EXPECT_FALSE(requests[2].ssl.ca_file.has_value());
    for (const auto& p : {none, empty, bytes}) {
        EXPECT_TRUE(p->valid());
        EXPECT_EQ(p->wait_for(0s), std::future_status::timeout) << "no handler: every request stays pending";
    }
}

TEST(HttpScripted, HeldRequestCompletesOnlyWhenReleasedAndIsTakenOnce) {
    // Requests to "/hold" stay pending; the others are answered at once.
    auto transport = std::make_shared<ScriptedTransport>([](const http::Request& r) -> std::optional<http::Response> {
        // Returning no response is how the handler leaves a request pending until complete() is
        // called for it.
        if (r.url.ends_with("/hold"))
            return std::nullopt;
        return http::Response{200, "{\"ok\":true}", {}};
    });
    TransportGuard guard(transport);
    auto held = http::PostAsync("https://h/hold", jsonHeader, http::SslOptions{});
    auto direct = http::PostAsync("https://h/now", jsonHeader, "{}", http::SslOptions{});

    ASSERT_EQ(direct->wait_for(0s), std::future_status::ready);
    EXPECT_EQ(direct->get().text, "{\"ok\":true}");
    // get() takes the response out, so the handle is no longer valid and any further use throws
    // instead of waiting for something that cannot come again.
    EXPECT_FALSE(direct->valid());
    EXPECT_THROW(direct->get(), std::logic_error);
    EXPECT_THROW(direct->wait_for(0s), std::logic_error) << "a second chain polling a taken response";

    // The index is the order of posting: 0 is the held request, 1 the one answered at once.
    EXPECT_TRUE(transport->pending(0));
    EXPECT_FALSE(transport->pending(1));
    EXPECT_EQ(held->wait_for(0s), std::future_status::timeout);
    EXPECT_TRUE(held->valid());
    transport->complete(0, http::Response{401, "banned", {}});
    EXPECT_FALSE(transport->pending(0));
    ASSERT_EQ(held->wait_for(0s), std::future_status::ready);
    EXPECT_TRUE(held->valid()) << "ready is not taken";
    const http::Response r = held->get();
    EXPECT_EQ(r.status_code, 401);
    EXPECT_EQ(r.text, "banned");
    // A 401 is a delivered reply like any other; the error code stays OK because the scripted
    // response carries no error.
    EXPECT_EQ(r.error.code, http::ErrorCode::OK);

    // Request 0 already has its answer, and index 5 lies past the two requests recorded; both are
    // refused.
    EXPECT_THROW(transport->complete(0, {}), std::logic_error);
    EXPECT_THROW(transport->complete(5, {}), std::logic_error);
}

TEST(HttpScripted, RecordsRequestsFromSeveralThreadsEachInItsOrder) {
    auto transport = std::make_shared<ScriptedTransport>([](const http::Request& r) {
        // The handler echoes the body, so each thread can tell its own reply from the others'. It
        // dereferences the body, so requests in this test must carry one.
        return http::Response{200, *r.body, {}};
    });
    TransportGuard guard(transport);
    constexpr int threads = 4;
    constexpr int perThread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string body = std::to_string(t) + ":" + std::to_string(i);
                EXPECT_EQ(http::PostAsync("https://h/x", {}, http::Body(body), {})->get().text, body);
            }
        });
    // All workers must be done before the record is read, or the count below could fall short of 4
    // * 250 = 1000.
    for (auto& w : workers)
        w.join();
    // Holds for each thread the number its next recorded request must have. Threads may interleave
    // freely, but within one thread the numbers must rise without a gap.
    std::vector<int> next(threads, 0);
    const auto requests = transport->requests();
    ASSERT_EQ(requests.size(), std::size_t{threads * perThread});
    for (const http::Request& r : requests) {
        // The body "2:17" gives thread 2 and number "17". Reading one digit holds only while there
        // are at most ten threads.
        const int t = std::stoi(r.body->substr(0, 1));
        EXPECT_EQ(r.body->substr(2), std::to_string(next[t]++));
    }
}

TEST(HttpScripted, CompletionFromAnotherThreadWakesTheWaiter) {
    auto transport = std::make_shared<ScriptedTransport>();
    TransportGuard guard(transport);
    auto pending = http::PostAsync("https://h/x", jsonHeader, http::SslOptions{});
    // The completion may come before or after get() starts to wait; the result must be the same in
    // both orders.
    std::thread worker([&] { transport->complete(0, http::Response{200, "late", {}}); });
    EXPECT_EQ(pending->get().text, "late");
    // The join must come before the end of the scope: the worker uses the transport by reference,
    // and destroying a joinable std::thread ends the process.
    worker.join();
}

} // namespace
