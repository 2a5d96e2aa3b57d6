/*
 * Packs a byte string into a single gzip member and unpacks such a member under a size limit set
 * by the caller. Both directions run zlib over memory: packing takes one call and throws on
 * failure, while unpacking goes block by block and fills the result's data only once the whole
 * input has proved to be one complete member.
 */
#include "server/Util/Gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace server::gzip {

std::string compress(std::string_view data) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. With that
    // much room the single Z_FINISH call can reach Z_STREAM_END.
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    return out;
}

InflateResult inflateOne(std::string_view gz, size_t maxOut) {
    InflateResult result;
    z_stream zs{};
    // 16 + 15: gzip wrapper only, no raw or zlib streams.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return result;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());
    std::string out;
    // The trailer's size (modulo 2^32) is only a hint; the limit still holds.
    if (gz.size() >= 18) {
        // The last four bytes are read in little-endian order: 00 01 00 00 reserves 256 bytes.
        uint32_t hint = uint8_t(gz[gz.size() - 4]) | uint8_t(gz[gz.size() - 3]) << 8 |
                        uint8_t(gz[gz.size() - 2]) << 16 | uint32_t(uint8_t(gz[gz.size() - 1])) << 24;
        out.reserve(std::min<size_t>(hint, maxOut));
    }
    char buf[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return result;
        }
        size_t produced = sizeof buf - zs.avail_out;
        // Tested before appending, so out never grows past maxOut. With a limit of 100000, a
        // second full block would make 131072 and ends the work.
        if (out.size() + produced > maxOut) {
            inflateEnd(&zs);
            result.error = InflateError::TooLarge;
            return result;
        }
        out.append(buf, produced);
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            // Truncated member.
            inflateEnd(&zs);
            return result;
        }
    }
    // Input left after the member's end refuses the whole, so two members joined together fail.
    bool trailing = zs.avail_in != 0;
    inflateEnd(&zs);
    if (trailing)
        return result;
    result.data = std::move(out);
    return result;
}

} // namespace server::gzip
