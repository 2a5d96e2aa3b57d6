/*
 * Compresses to gzip and decompresses gzip, zlib or plain bytes, both as streams and as whole
 * strings. Written bytes collect in DeflateBuf until it is full or flushed, then pass through
 * Deflater to the sink; a flush also ends the gzip member. Reading runs the other way: InflateBuf
 * asks Inflater for bytes, which detects the format on the first read and then follows the members
 * to the end of the source. gzip() and decompress() use Deflater and Inflater directly, without
 * the stream buffers. Sinks and sources are held by reference and must outlive the objects using
 * them.
 */
#include "zstream/zstream.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>

namespace zstream {
namespace detail {

namespace {
std::string zlibReason(const z_stream& z, int code) {
    if (z.msg != nullptr)
        return z.msg;
    switch (code) {
        case Z_NEED_DICT:
            return "a preset dictionary is needed";
        case Z_MEM_ERROR:
            return "out of memory";
        case Z_STREAM_ERROR:
            return "inconsistent stream state";
        default:
            return "error " + std::to_string(code);
    }
}

// zlib counts in uInt; larger buffers are fed in slices.
uInt sliceSize(std::size_t n) {
    // With a 32-bit uInt, 5,000,000,000 bytes are fed as 4,294,967,295 and then 705,032,705.
    return static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX));
}
} // namespace

// One gzip deflate state that writes finished output to a sink.
class Deflater {
public:
    Deflater(std::ostream& sink, std::size_t bufferSize) : m_sink(sink), m_out(bufferSize) {
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of zlib
        // ones.
        if (deflateInit2(&m_z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error("cannot start gzip compression: " + zlibReason(m_z, Z_MEM_ERROR));
    }
    ~Deflater() { deflateEnd(&m_z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `size` bytes; starts a member if none is open.
    void write(const char* data, std::size_t size) {
        // Set even when size is 0, so compressPending() skips the call when it has no bytes;
        // otherwise an idle flush would write an empty member.
        m_open = true;
        while (size > 0) {
            const uInt slice = sliceSize(size);
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            m_z.avail_in = slice;
            run(Z_NO_FLUSH);
            data += slice;
            size -= slice;
        }
    }

    // Ends the open member, even an empty one when `force` is set.
    void finish(bool force) {
        if (!m_open && !force)
            return;
        m_z.next_in = nullptr;
        m_z.avail_in = 0;
        run(Z_FINISH);
        // Readies the same state, with its settings, for the next member. If run() throws, m_open
        // stays true and the member still counts as unfinished.
        deflateReset(&m_z);
        m_open = false;
    }

    bool open() const { return m_open; }

private:
    void run(int flush) {
        for (;;) {
            m_z.next_out = reinterpret_cast<Bytef*>(m_out.data());
            m_z.avail_out = sliceSize(m_out.size());
            const int rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                throw Error("gzip compression failed: " + zlibReason(m_z, rc));
            const std::size_t produced = sliceSize(m_out.size()) - m_z.avail_out;
            if (produced > 0) {
                m_sink.write(m_out.data(), static_cast<std::streamsize>(produced));
                if (!m_sink)
                    throw Error("cannot write gzip data: the output stream failed");
            }
            // Without Z_FINISH, a completely filled output buffer means more output may be
            // waiting, so deflate is called again even with no input left. That extra call may
            // return Z_BUF_ERROR with nothing produced, which is a normal end, so this test must
            // come before the no-progress one.
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (m_z.avail_in == 0 && m_z.avail_out != 0))
                return;
            if (rc == Z_BUF_ERROR && produced == 0)
                throw Error("gzip compression made no progress");
        }
    }

    std::ostream& m_sink;
    std::vector<char> m_out;
    z_stream m_z{};
    bool m_open = false;
};

DeflateBuf::DeflateBuf(std::ostream& sink, std::size_t bufferSize)
    : m_sink(sink), m_in(std::max<std::size_t>(bufferSize, 1)),
      m_deflater(std::make_unique<Deflater>(sink, std::max<std::size_t>(bufferSize, 64))) {
    setp(m_in.data(), m_in.data() + m_in.size());
}

DeflateBuf::~DeflateBuf() {
    try {
        compressPending();
        if (m_deflater->open()) {
            m_deflater->finish(false);
            m_sink.flush();
        }
    } catch (...) {
        // A destructor must not throw; flush() reports these errors.
    }
}

void DeflateBuf::compressPending() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // The put area is reset before compressing, so if write() throws, the destructor does not
    // submit the same bytes again. They stay in m_in, where write() reads them.
    setp(m_in.data(), m_in.data() + m_in.size());
    if (pending > 0)
        m_deflater->write(m_in.data(), pending);
}

// Emptying the buffer always leaves room for ch, since m_in holds at least one byte. With eof
// there is nothing to store, and not_eof() turns it into a success value.
DeflateBuf::int_type DeflateBuf::overflow(int_type ch) {
    compressPending();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int DeflateBuf::sync() {
    compressPending();
    m_deflater->finish(false);
    m_sink.flush();
    if (!m_sink)
        throw Error("cannot flush gzip data: the output stream failed");
    return 0;
}

// Detects the format of a source and inflates it member by member.
class Inflater {
public:
    // The buffer holds at least two bytes because detect() and nextMember() need the whole gzip
    // magic in it at once.
    Inflater(std::istream& source, std::size_t bufferSize, bool singleGzipMember = false)
        : m_source(source), m_in(std::max<std::size_t>(bufferSize, 2)), m_singleGzipMember(singleGzipMember) {}
    ~Inflater() {
        if (m_zInit)
            inflateEnd(&m_z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills `out` with up to `capacity` bytes; 0 means the end of the data.
    // A failure is sticky: every later read reports the same error.
    std::size_t read(char* out, std::size_t capacity) {
        if (m_error)
            throw Error(*m_error);
        try {
            if (m_format == Format::Unknown)
                detect();
            if (m_format == Format::Plain)
                return readPlain(out, capacity);
            return readCompressed(out, capacity);
        } catch (const Error& e) {
            m_error = e.what();
            throw;
        }
    }

private:
    enum class Format { Unknown, Plain, Gzip, Zlib };

    const char* formatName() const { return m_format == Format::Gzip ? "gzip" : "zlib"; }

    std::size_t available() const { return m_end - m_begin; }

    // Reads more of the source after the bytes not used yet; false at the end of the source.
    bool refill() {
        // Unused bytes move to the front to make room: in an 8-byte buffer with m_begin 6 and
        // m_end 8, they land at 0 and 1 and six bytes become free. Positions taken before the call
        // are stale afterwards.
        if (m_begin > 0) {
            std::copy(m_in.begin() + static_cast<std::ptrdiff_t>(m_begin),
                      m_in.begin() + static_cast<std::ptrdiff_t>(m_end), m_in.begin());
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_end == m_in.size() || m_sourceDone)
            return false;
        m_source.read(m_in.data() + m_end, static_cast<std::streamsize>(m_in.size() - m_end));
        const auto got = static_cast<std::size_t>(m_source.gcount());
        // A short last read sets eofbit and failbit, which is a normal end, so only badbit counts
        // as an error.
        if (m_source.bad())
            throw Error("cannot read compressed data: the input stream failed");
        if (got == 0)
            m_sourceDone = true;
        m_end += got;
        return got > 0;
    }

    // Ensures at least `n` unused bytes, if the source has them.
    bool have(std::size_t n) {
        while (available() < n)
            if (!refill())
                return false;
        return true;
    }

    bool gzipMagicAt(std::size_t pos) const {
        return static_cast<unsigned char>(m_in[pos]) == 0x1F && static_cast<unsigned char>(m_in[pos + 1]) == 0x8B;
    }

    void detect() {
        // Plain is set first, so input shorter than two bytes returns with the right format, and a
        // single byte stays in m_in for readPlain().
        m_format = Format::Plain;
        if (!have(2)) {
            if (m_singleGzipMember)
                throw Error("not gzip data");
            return;
        }
        const auto b0 = static_cast<unsigned char>(m_in[m_begin]);
        const auto b1 = static_cast<unsigned char>(m_in[m_begin + 1]);
        if (gzipMagicAt(m_begin))
            m_format = Format::Gzip;
        else if (b0 == 0x78 && (b1 == 0x01 || b1 == 0x5E || b1 == 0x9C || b1 == 0xDA))
            m_format = Format::Zlib;
        if (m_singleGzipMember && m_format != Format::Gzip)
            throw Error("not gzip data");
        if (m_format == Format::Plain)
            return;
        if (inflateInit2(&m_z, m_format == Format::Gzip ? 15 + 16 : 15) != Z_OK)
            throw Error("cannot start decompression: out of memory");
        m_zInit = true;
    }

    std::size_t readPlain(char* out, std::size_t capacity) {
        if (available() == 0 && !refill())
            return 0;
        const std::size_t n = std::min(capacity, available());
        std::copy_n(m_in.data() + m_begin, n, out);
        m_begin += n;
        return n;
    }

    // After the end of a member: another gzip member, the end of the data, or an error.
    bool nextMember() {
        if (!have(1))
            return false;
        // have(2) may shift the buffer and change m_begin, so gzipMagicAt() has to come after it.
        // A lone trailing byte fails have(2) and ends in the error below.
        if (!m_singleGzipMember && m_format == Format::Gzip && have(2) && gzipMagicAt(m_begin)) {
            inflateReset(&m_z);
            m_memberDone = false;
            return true;
        }
        throw Error("unexpected data after the end of the compressed stream");
    }

    // Loops until at least one byte is produced, because 0 would signal the end: an inflate call
    // may consume only header bytes, and an empty gzip member yields nothing before the next one.
    std::size_t readCompressed(char* out, std::size_t capacity) {
        std::size_t produced = 0;
        while (produced == 0) {
            if (m_memberDone && !nextMember())
                return 0;
            if (available() == 0 && !refill())
                throw Error(std::string("truncated ") + formatName() + " data");
            m_z.next_in = reinterpret_cast<Bytef*>(m_in.data() + m_begin);
            m_z.avail_in = sliceSize(available());
            m_z.next_out = reinterpret_cast<Bytef*>(out);
            m_z.avail_out = sliceSize(capacity);
            const uInt inBefore = m_z.avail_in;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            // inflate may leave input unread, such as the start of the next member, so only what
            // it consumed is dropped.
            m_begin += inBefore - m_z.avail_in;
            produced = sliceSize(capacity) - m_z.avail_out;
            if (rc == Z_STREAM_END) {
                m_memberDone = true;
            } else if (rc == Z_BUF_ERROR) {
                // No progress with this input: more is needed.
                if (!refill())
                    throw Error(std::string("truncated ") + formatName() + " data");
            } else if (rc != Z_OK) {
                throw Error(std::string("corrupt ") + formatName() + " data: " + zlibReason(m_z, rc));
            }
        }
        return produced;
    }

    std::istream& m_source;
    std::vector<char> m_in;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_sourceDone = false;
    Format m_format = Format::Unknown;
    z_stream m_z{};
    bool m_zInit = false;
    bool m_memberDone = false;
    bool m_singleGzipMember;
    std::optional<std::string> m_error;
};

InflateBuf::InflateBuf(std::istream& source, std::size_t bufferSize)
    : m_inflater(std::make_unique<Inflater>(source, bufferSize)), m_out(std::max<std::size_t>(bufferSize, 1)) {
    setg(m_out.data(), m_out.data(), m_out.data());
}

InflateBuf::~InflateBuf() = default;

InflateBuf::int_type InflateBuf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::size_t n = m_inflater->read(m_out.data(), m_out.size());
    setg(m_out.data(), m_out.data(), m_out.data() + n);
    if (n == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

} // namespace detail

// The base is built before m_buf, so it starts without a buffer, which sets badbit. rdbuf() clears
// that state, and exceptions() must follow it or it would throw at once.
ostream::ostream(std::ostream& sink, std::size_t bufferSize) : std::ostream(nullptr), m_buf(sink, bufferSize) {
    rdbuf(&m_buf);
    exceptions(std::ios_base::badbit);
}

ostream::~ostream() = default;

istream::istream(std::istream& source, std::size_t bufferSize) : std::istream(nullptr), m_buf(source, bufferSize) {
    rdbuf(&m_buf);
    exceptions(std::ios_base::badbit);
}

istream::~istream() = default;

std::string gzip(std::string_view data) {
    std::ostringstream sink;
    detail::Deflater deflater(sink, 64 * 1024);
    deflater.write(data.data(), data.size());
    deflater.finish(true);
    return std::move(sink).str();
}

namespace {
// Reads a string_view in place, without copying it.
class ViewBuf : public std::streambuf {
public:
    explicit ViewBuf(std::string_view data) {
        // setg() takes char*, hence the cast; there is no put area, so the bytes are only read.
        char* begin = const_cast<char*>(data.data());
        setg(begin, begin, begin + data.size());
    }
};
} // namespace

std::optional<std::uint32_t> gzipTrailerSize(std::string_view data) {
    if (data.size() < 4)
        return std::nullopt;
    std::uint32_t n = 0;
    // The first of the four is the lowest byte: 00 01 00 00 gives 1 << 8, which is 256.
    for (std::size_t i = 0; i < 4; ++i)
        n |= std::uint32_t{static_cast<unsigned char>(data[data.size() - 4 + i])} << (8 * i);
    return n;
}

std::string decompress(std::string_view data) {
    return decompress(data, DecompressOptions{});
}

std::string decompress(std::string_view data, const DecompressOptions& options) {
    ViewBuf view(data);
    std::istream source(&view);
    detail::Inflater in(source, 256 * 1024, options.singleGzipMember);
    std::string out;
    // One byte past the limit is enough to know it is passed.
    const std::size_t cap =
        options.maxOutput == std::numeric_limits<std::size_t>::max() ? options.maxOutput : options.maxOutput + 1;
    std::size_t chunk = std::max<std::size_t>(64 * 1024, data.size() * 4);
    for (;;) {
        const std::size_t used = out.size();
        // With maxOutput 10, cap is 11: an eleventh byte triggers TooLarge, while exactly 10 bytes
        // lead to a further one-byte read that returns 0 and ends the loop. With no limit, cap is
        // not raised, as adding 1 would wrap to 0.
        const std::size_t want = std::min(chunk, cap - used);
        out.resize(used + want);
        const std::size_t got = want == 0 ? 0 : in.read(out.data() + used, want);
        out.resize(used + got);
        if (out.size() > options.maxOutput)
            throw TooLarge("decompressed data larger than " + std::to_string(options.maxOutput) + " bytes");
        if (got == 0)
            return out;
        // Once the output outgrows chunk, the next request is as large as what is already held, so
        // big results need fewer rounds of resizing.
        chunk = std::max(chunk, out.size());
    }
}

} // namespace zstream
