#include "ServerProcess.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace server::test {
namespace {

TEST(ServerProcess, ChildServesAndItsClockMovesByTheOffsetFile) {
    ServerProcess proc;
    std::string pw = proc.addAccount("child@example.org", "Child");
    std::string token = proc.signIn("child@example.org", pw);
    TestClient client(proc.caFile());
    HttpReply first = client.send(proc.host(), proc.gamePort(), "/map/get_map", std::string("[0,0]"), token);
    ASSERT_EQ(first.status, 200);
    int64_t before = nlohmann::json::parse(first.body)["nb_frame_offline"];
    proc.setClockOffsetUs(10'000'000);
    HttpReply later = client.send(proc.host(), proc.gamePort(), "/map/get_map", std::string("[0,0]"), token);
    int64_t after = nlohmann::json::parse(later.body)["nb_frame_offline"];
    EXPECT_GE(after - before, 500);
    EXPECT_LT(after - before, 500 + 50 * 5); // at most a few seconds of real time in between
}

} // namespace
} // namespace server::test
