// The leaderboards' reader of the three board replies: the rows are the reply's "leaders" up to the first entry that
// is not [text, signed 64-bit], each as it stands, and nothing escapes the reader.

#include "FuzzSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Network/GameService.hpp"
#include "Network/Reply.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<LeaderBoards::Leader> rows;
    try {
        // The service is fixed to the profit board; the input varies only the reply's text.
        rows = LeaderBoards::readLeaders(GameService::kGetProfitLeaderBoard, text);
    } catch (...) {
        fuzz::fail("the leaderboard reader threw");
    }
    const Reply::Body body = Reply::classify(text);
    // No rows can mean an unreadable body, an empty list or a bad first entry, so the checks below
    // need at least one row.
    if (rows.empty())
        return 0;
    fuzz::require(body.kind == Reply::Kind::Object && body.value.contains("leaders") &&
                      body.value["leaders"].is_array(),
                  "rows come from a \"leaders\" array");
    const nlohmann::json& entries = body.value["leaders"];
    // Also keeps entries[i] within the array in the loop below, as a failed require aborts.
    fuzz::require(rows.size() <= entries.size(), "no row beyond the entries");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& entry = entries[i];
        // The type tests come before each get, which would throw on another type. Elements past
        // the second are ignored: ["Ann", 5, true] matches the row Ann, 5.
        fuzz::require(entry.is_array() && entry.size() >= 2 && entry[0].is_string() &&
                          entry[0].get<std::string>() == rows[i].pseudo && entry[1].is_number_integer() &&
                          entry[1].get<std::int64_t>() == rows[i].value,
                      "a row is its entry");
    }
    fuzz::require(rows.size() <= kMaxLeaders, "at most the board's rows");
    // With entries ["A", 5], ["B", "x"], ["C", 7] the reader gives one row, so stop is entries[1],
    // whose text value justifies stopping. A reader at kMaxLeaders rows may stop before a good
    // entry.
    if (rows.size() < entries.size() && rows.size() < kMaxLeaders) {
        const nlohmann::json& stop = entries[rows.size()];
        // The parser stores non-negative integers as unsigned, so only those need the upper limit:
        // 9223372036854775807 is readable, 9223372036854775808 is not.
        const bool readable =
            stop.is_array() && stop.size() >= 2 && stop[0].is_string() &&
            (stop[1].is_number_integer() &&
             (!stop[1].is_number_unsigned() || stop[1].get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)));
        fuzz::require(!readable, "reading stops only at an entry that does not read");
    }
    return 0;
}
