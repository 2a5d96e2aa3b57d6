#pragma once

// gzip and zlib streams over zlib.
//
// zstream::ostream writes gzip (one member per flush); zstream::istream reads gzip, zlib or
// uncompressed input. Neither logs: failures are zstream::Error exceptions.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace zstream {

// Size of the input and output buffers of both streams unless a constructor says otherwise.
inline constexpr std::size_t defaultBufferSize = 1'048'576;

// Every failure of this library. The message names the format and the problem, e.g.
// "truncated gzip data", "corrupt zlib data: incorrect data check",
// "unexpected data after the end of the compressed stream".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// decompress was to produce more than its DecompressOptions::maxOutput allows.
class TooLarge : public Error {
public:
    using Error::Error;
};

namespace detail {
class Deflater;
class Inflater;

class DeflateBuf : public std::streambuf {
public:
    DeflateBuf(std::ostream& sink, std::size_t bufferSize);
    ~DeflateBuf() override;
    DeflateBuf(const DeflateBuf&) = delete;
    DeflateBuf& operator=(const DeflateBuf&) = delete;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    void compressPending();

    std::ostream& m_sink;
    std::vector<char> m_in;
    std::unique_ptr<Deflater> m_deflater;
};

class InflateBuf : public std::streambuf {
public:
    InflateBuf(std::istream& source, std::size_t bufferSize);
    ~InflateBuf() override;
    InflateBuf(const InflateBuf&) = delete;
    InflateBuf& operator=(const InflateBuf&) = delete;

protected:
    int_type underflow() override;

private:
    std::unique_ptr<Inflater> m_inflater;
    std::vector<char> m_out;
};
} // namespace detail

// A std::ostream that writes gzip to `sink` (default level, window 15, memory level 8, default
// strategy, header without name and with time 0).
// - A member starts with the first byte written after construction or after a finished member.
// - flush() finishes the member (Z_FINISH) and flushes the sink; a flush with nothing written
//   since the last one writes nothing. So one save written and flushed is exactly one member.
// - The destructor finishes an unfinished member and never throws (errors there are lost:
//   call flush() to see them).
// - Deflate errors and a failing sink throw zstream::Error from write and flush (badbit
//   exceptions are on, so the stream buffer's exception reaches the caller).
class ostream : public std::ostream {
public:
    explicit ostream(std::ostream& sink, std::size_t bufferSize = defaultBufferSize);
    ~ostream() override;

private:
    detail::DeflateBuf m_buf;
};

// A std::istream of the decompressed bytes of `source`. The format is detected from the first
// two bytes: 1F 8B is gzip; 78 followed by 01, 5E, 9C or DA is zlib; anything else (also input
// shorter than two bytes) passes through unchanged.
// - Concatenated gzip members give the concatenation of their contents.
// - Truncated data, corrupt data (zlib's reason appended) and bytes after the end that do not
//   start another gzip member throw zstream::Error from the buffer's refill, so the error
//   reaches readers of the istream (badbit exceptions are on) and readers of rdbuf() alike.
//   An error is never turned into a quiet end of input.
class istream : public std::istream {
public:
    explicit istream(std::istream& source, std::size_t bufferSize = defaultBufferSize);
    ~istream() override;

private:
    detail::InflateBuf m_buf;
};

// One gzip member of `data`, as zstream::ostream writes it; empty input gives a valid member
// with empty content.
std::string gzip(std::string_view data);

// What the last four bytes of `data` give as a gzip trailer: the inflated size of its last member modulo 2^32
// (little-endian), so no more than valid gzip data inflates to. Nothing under four bytes; meaningless for data of
// another format.
std::optional<std::uint32_t> gzipTrailerSize(std::string_view data);

// The decompressed bytes of `data`, with the detection and errors of zstream::istream.
std::string decompress(std::string_view data);

struct DecompressOptions {
    // At most this many decompressed bytes, else zstream::TooLarge. The output is checked as it is
    // produced, so a small input that inflates without bound costs no more than the limit.
    std::size_t maxOutput = std::numeric_limits<std::size_t>::max();
    // Exactly one gzip member and nothing after it: empty, plain or zlib input and a second member
    // throw zstream::Error.
    bool singleGzipMember = false;
};
std::string decompress(std::string_view data, const DecompressOptions& options);

} // namespace zstream
