// The leaderboards' reply reader: the rows in the order received, up to the first entry that is not
// [text, signed 64-bit integer]; a body without a "leaders" array gives none. Every rejection is logged.
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Network/GameService.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Leader = LeaderBoards::Leader;

// Each case pairs a reply body with the rows that should survive it and whether an Error line is
// due. One parameterised test runs the table: it opens a log capture, calls
// LeaderBoards::readLeaders on the body, then compares rows and log. A separate test builds a body
// longer than kMaxLeaders to check the cut. No client or window is needed, as the reader works on
// plain text.
struct ReplyCase {
    const char* name;
    std::string body;
    std::vector<Leader> rows;
    bool logged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyCase. Failures then show the case's name rather than the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaderBoardsReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LeaderBoardsReplies, KeepTheRowsBeforeTheFirstBadEntry) {
    const ReplyCase& c = GetParam();
    // Must exist before the call below, and is new for each case, so the lines it holds come from
    // this body alone.
    Logging::Capture capture;
    EXPECT_EQ(LeaderBoards::readLeaders(GameService::kGetBestBuyerLeaderBoard, c.body), c.rows);
    bool logged = false;
    for (const Logging::Record& r : capture.records())
        logged = logged ||
                 (r.level == Logging::Level::Error &&
                  r.message.rfind(std::string("Unusable reply to ") + GameService::kGetBestBuyerLeaderBoard, 0) == 0);
    // Checked both ways: a good body, an empty leaders array included, must leave no such Error
    // line.
    EXPECT_EQ(logged, c.logged);
}

// A board shows its best rows: a reply of more keeps those, each one a row of the window.
TEST(LeaderBoardsReply, KeepsAtMostTheBestRows) {
    std::string body = R"({"leaders": [)";
    std::vector<Leader> best;
    // Writes ["p0", 0],["p1", 1] and so on, five rows past the limit. The values rise with the
    // index, so the rows expected are the first ones received and not the largest: the reader cuts
    // by position and does not sort.
    for (std::size_t i = 0; i < kMaxLeaders + 5; ++i) {
        body += std::string(i ? "," : "") + R"(["p)" + std::to_string(i) + R"(", )" + std::to_string(i) + "]";
        if (i < kMaxLeaders)
            best.push_back({"p" + std::to_string(i), static_cast<std::int64_t>(i)});
    }
    body += "]}";
    EXPECT_EQ(LeaderBoards::readLeaders(GameService::kGetBestBuyerLeaderBoard, body), best);
}

// Reading stops at the bad entry instead of skipping it: with Amy 3, Bob "4", Cid 5 only Amy is
// kept, though Cid is well formed. The value 9223372036854775808 is one more than INT64_MAX, so it
// must be refused rather than wrapped to a negative number, while both ends of the range still
// read.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LeaderBoardsReplies,
    ::testing::Values(ReplyCase{"rows in the order received",
                                R"({"leaders": [["Zed", 1234567], ["Amy", 0], ["Bob", -1500]], "other": 1})",
                                {{"Zed", 1234567}, {"Amy", 0}, {"Bob", -1500}},
                                false},
                      ReplyCase{"the extremes of 64 bits",
                                R"({"leaders": [["a", 9223372036854775807], ["b", -9223372036854775808]]})",
                                {{"a", INT64_MAX}, {"b", INT64_MIN}},
                                false},
                      ReplyCase{"no leader", R"({"leaders": []})", {}, false},
                      ReplyCase{"not JSON", "<html>", {}, true},
                      ReplyCase{"a refusal", R"({"error": "Not signed in"})", {}, true},
                      ReplyCase{"leaders not an array", R"({"leaders": {"Amy": 3}})", {}, true},
                      ReplyCase{"a value as text in the middle",
                                R"({"leaders": [["Amy", 3], ["Bob", "4"], ["Cid", 5]]})",
                                {{"Amy", 3}},
                                true},
                      ReplyCase{"a float value", R"({"leaders": [["Amy", 3.5]]})", {}, true},
                      ReplyCase{"a value beyond 64 signed bits",
                                R"({"leaders": [["Amy", 1], ["Bob", 9223372036854775808]]})",
                                {{"Amy", 1}},
                                true},
                      ReplyCase{"a pseudo that is no text", R"({"leaders": [[7, 3]]})", {}, true},
                      ReplyCase{"an entry of one element", R"({"leaders": [["Amy", 2], ["Bob"]]})", {{"Amy", 2}}, true},
                      ReplyCase{
                          "an entry that is an object", R"({"leaders": [{"pseudo": "Amy", "value": 2}]})", {}, true}));

} // namespace
