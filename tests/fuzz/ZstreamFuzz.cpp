// zstream: the first byte picks the options (a maximum output, one gzip member only), the rest is the data.
// decompress and istream agree on every input, a maximum never lets more through, and any bytes survive
// gzip and ostream, flushed at places the data picks.

#include "FuzzSupport.hpp"

#include <zstream/zstream.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Enough for any seed; an input that inflates further is cut by the limit, as the readers cut it.
constexpr std::size_t ceiling = std::size_t{16} << 20;

std::optional<std::string> decompressed(std::string_view data, const zstream::DecompressOptions& options) {
    try {
        return zstream::decompress(data, options);
    } catch (const zstream::Error&) {
        return std::nullopt;
    }
}

std::optional<std::string> streamed(std::string_view data, std::size_t limit) {
    std::istringstream source{std::string(data)};
    zstream::istream in(source, 4096);
    std::string out;
    char buffer[4096];
    try {
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            out.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (out.size() > limit)
                return std::nullopt;
        }
    } catch (const zstream::Error&) {
        return std::nullopt;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t flags = bytes[0];
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    zstream::DecompressOptions options;
    options.maxOutput =
        (flags & 0x80) != 0 ? static_cast<std::size_t>(flags & 0x3F) << (flags & 0x40 ? 12 : 0) : ceiling;
    options.singleGzipMember = (flags & 0x01) != 0;
    const auto limited = decompressed(data, options);
    if (limited)
        fuzz::require(limited->size() <= options.maxOutput, "decompress kept to its maximum");

    zstream::DecompressOptions wide;
    wide.maxOutput = ceiling;
    wide.singleGzipMember = options.singleGzipMember;
    const auto full = decompressed(data, wide);
    if (limited)
        fuzz::require(full == limited, "a larger maximum gives the same bytes");
    if (!options.singleGzipMember && full) {
        const auto read = streamed(data, ceiling);
        fuzz::require(read == full, "istream reads what decompress gives");
    }

    const std::string packed = zstream::gzip(data);
    zstream::DecompressOptions one;
    one.singleGzipMember = true;
    fuzz::require(decompressed(packed, one) == data, "gzip round trip");

    std::ostringstream sink;
    {
        zstream::ostream out(sink, 64);
        // Each flush ends a member: one to four members, as the flag byte says (each costs a deflater).
        const std::size_t step = data.size() / (static_cast<std::size_t>(flags % 4) + 1) + 1;
        for (std::size_t at = 0; at < data.size(); at += step) {
            out.write(data.data() + at, static_cast<std::streamsize>(std::min(step, data.size() - at)));
            out.flush();
        }
    }
    fuzz::require(decompressed(sink.str(), {}) == data, "ostream round trip over several members");
    return 0;
}
