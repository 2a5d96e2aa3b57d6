#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server::jsonscan {

// One member of a top-level object, as it stands in the text.
struct Member {
    std::string key;        // decoded
    std::string_view value; // the raw text of the value
    bool plainString;       // a string without escapes: its content is `value` without the quotes
};

struct Scan {
    bool valid = false;
    bool isObject = false;
    bool isArray = false;
    std::vector<Member> members; // the top-level object's members in text order (duplicates kept)
    // The raw text of the top-level array's elements, in order; for an object, those of the array
    // value of its last member named as `elementsOf` asks.
    std::vector<std::string_view> elements;
};

// Checks a whole text against the JSON grammar with nlohmann's rules (a leading UTF-8 byte order mark
// is skipped, strings must be valid UTF-8 and surrogate escapes paired) and refuses any value, key
// included, that lies inside more than maxDepth containers. It builds nothing, so a large document is
// checked in one fast pass and only the members a caller needs are parsed.
Scan scan(std::string_view text, int maxDepth, std::string_view elementsOf = {});

} // namespace server::jsonscan
