#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server::gzip {

// One gzip member at zlib's default level.
std::string compress(std::string_view data);

enum class InflateError { NotGzip, TooLarge };

struct InflateResult {
    std::optional<std::string> data;
    InflateError error = InflateError::NotGzip;
};

// Inflates exactly one gzip member (nothing may follow it), stopping once more than maxOut bytes
// would be produced, so memory stays bounded whatever the input claims.
InflateResult inflateOne(std::string_view gz, size_t maxOut);

} // namespace server::gzip
