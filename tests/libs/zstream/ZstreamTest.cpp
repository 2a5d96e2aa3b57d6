/*
 * Checks a streaming gzip and zlib codec in both directions: what its reader accepts or refuses,
 * and the exact bytes its writer produces. Inputs come from seeded generators and are cut, altered
 * or joined at chosen offsets, then read back through readAll() or decompress(). The writer is
 * checked for where members begin and end, for failing sinks, and against the gzip and Python
 * tools, which must be installed. The last tests cover the output limit, the size in the gzip
 * trailer and the mode that accepts just one gzip member.
 */
#include "zstream/zstream.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Compresses with zlib itself, as the library under test is only used here to write gzip. size
// goes in as the capacity from compressBound() and comes back as the length written, hence the
// second resize.
std::string zlibFormat(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(),
              Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// Joins words from a small list, so the result compresses well, yet it includes bytes outside
// plain text. The same size and seed give the same text on each run; the last word may be cut to
// reach the exact size.
std::string randomText(std::size_t size, unsigned seed) {
    static const std::string words[] = {"belt ", "inserter ", "{\"id\":", "42,", "furnace\n", "\x01\xff", "gold "};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size)
        out += words[rng() % std::size(words)];
    out.resize(size);
    return out;
}

// Reads everything through zstream::istream; the error text when it throws.
struct ReadResult {
    // Keeps what was read before an error, so a failed read may leave data here too.
    std::string data;
    std::optional<std::string> error;
};

ReadResult readAll(const std::string& input, std::size_t bufferSize = zstream::defaultBufferSize) {
    std::istringstream source(input);
    zstream::istream in(source, bufferSize);
    ReadResult result;
    try {
        std::vector<char> chunk(777);
        // A short last chunk makes read() fail although bytes arrived, so gcount() decides as
        // well. With 1000 bytes, the first pass takes 777, the second fails but appends 223, and
        // the third gets 0 and ends the loop.
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
            result.data.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    } catch (const zstream::Error& e) {
        result.error = e.what();
    }
    return result;
}

std::string sample() {
    return randomText(50'000, 7);
}

// Incompressible bytes, so compressed output leaves the deflater early.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    return out;
}

std::string corruptAt(std::string data, std::size_t pos) {
    // XOR with a value other than zero changes the byte whatever it was, so the damage is certain.
    // pos must lie inside the data.
    data[pos] = static_cast<char>(data[pos] ^ 0x5A);
    return data;
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;    // when no error is expected
    const char* errorPrefix; // nullptr: success expected
};

std::vector<DecodeCase> decodeCases() {
    const std::string text = sample();
    // The cuts and flips below count from the end of this member, whose last 8 bytes are the CRC
    // and then the length, 4 bytes each. So size - 6 hits the CRC, size - 2 the length, and
    // cutting 8 bytes removes the trailer whole. At the front, byte 2 is the method, and a cut at
    // 5 falls in the 10-byte header.
    const std::string gz = zstream::gzip(text);
    // A zlib stream ends in a 4-byte checksum: cutting 2 bytes leaves it incomplete, and changing
    // the last byte makes it wrong.
    const std::string zl = zlibFormat(text);
    const std::string json = R"({"entities":[{"id":1}],"x":"\u00e9"})";
    // Input that does not start with a full gzip or zlib mark is handed through unchanged, even
    // when its first byte fits, as with "\x1fX" or "x{". Once a stream was recognised, the rules
    // are strict: another gzip member may follow a gzip member, but other bytes after the end are
    // an error, down to a lone "\x1f".
    return {
        {"Empty", "", "", nullptr},
        {"OneByte", "\x1f", "\x1f", nullptr},
        {"OneByteX", "x", "x", nullptr},
        {"PlainJson", json, json, nullptr},
        {"GzipMagicFirstByteOnly", "\x1fX rest", "\x1fX rest", nullptr},
        {"ZlibFirstByteOnly", "x{}", "x{}", nullptr},
        {"Gzip", gz, text, nullptr},
        {"GzipEmptyMember", zstream::gzip(""), "", nullptr},
        {"Zlib", zl, text, nullptr},
        {"TwoGzipMembers", gz + zstream::gzip("tail"), text + "tail", nullptr},
        {"GzipMagicOnly", "\x1f\x8b", "", "truncated gzip data"},
        {"GzipCutInHeader", gz.substr(0, 5), "", "truncated gzip data"},
        {"GzipCutInData", gz.substr(0, gz.size() / 2), "", "truncated gzip data"},
        {"GzipCutInTrailer", gz.substr(0, gz.size() - 3), "", "truncated gzip data"},
        {"GzipCutBeforeTrailer", gz.substr(0, gz.size() - 8), "", "truncated gzip data"},
        {"ZlibCutInData", zl.substr(0, zl.size() / 2), "", "truncated zlib data"},
        {"ZlibCutInCheck", zl.substr(0, zl.size() - 2), "", "truncated zlib data"},
        {"SecondMemberCut", gz + zstream::gzip("tail").substr(0, 12), "", "truncated gzip data"},
        {"GzipCorruptCrc", corruptAt(gz, gz.size() - 6), "", "corrupt gzip data: incorrect data check"},
        {"GzipCorruptLength", corruptAt(gz, gz.size() - 2), "", "corrupt gzip data: incorrect length check"},
        {"GzipCorruptData", corruptAt(gz, gz.size() / 2), "", "corrupt gzip data: "},
        {"GzipCorruptMethod", corruptAt(gz, 2), "", "corrupt gzip data: "},
        {"ZlibCorruptCheck", corruptAt(zl, zl.size() - 1), "", "corrupt zlib data: incorrect data check"},
        {"GzipTrailingGarbage", gz + "garbage", "", "unexpected data after the end of the compressed stream"},
        {"GzipTrailingOneByte", gz + "\x1f", "", "unexpected data after the end of the compressed stream"},
        {"ZlibTrailingGarbage", zl + "x", "", "unexpected data after the end of the compressed stream"},
    };
}

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class ZstreamDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(ZstreamDecode, GivesContentOrNamedError) {
    const DecodeCase& c = GetParam();
    // A tiny buffer exercises refills at every boundary; the default one reads in one go.
    for (std::size_t bufferSize : {std::size_t{3}, std::size_t{4096}, zstream::defaultBufferSize}) {
        SCOPED_TRACE(bufferSize);
        const ReadResult r = readAll(c.input, bufferSize);
        if (c.errorPrefix == nullptr) {
            // The text after << is evaluated only when the check fails, so the optional is never
            // dereferenced while empty.
            EXPECT_FALSE(r.error) << *r.error;
            EXPECT_EQ(r.data, c.expected);
        } else {
            ASSERT_TRUE(r.error) << "no error, got " << r.data.size() << " bytes";
            // Searching backwards from position 0 can only match at the start, so a result of 0
            // means the message begins with the prefix. zlib's own wording may follow it.
            EXPECT_EQ(r.error->rfind(c.errorPrefix, 0), 0u) << *r.error;
        }
    }
    // decompress() follows the same rules.
    if (c.errorPrefix == nullptr)
        EXPECT_EQ(zstream::decompress(c.input), c.expected);
    else
        EXPECT_THROW(zstream::decompress(c.input), zstream::Error);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZstreamDecode, testing::ValuesIn(decodeCases()));

// Random cuts and byte flips: each read ends, with the original content or with an Error.
TEST(ZstreamDecode, DamagedInputNeverGivesPartialContent) {
    const std::string text = randomText(20'000, 9);
    // All three decode to the same text, since the empty second member adds nothing. One
    // comparison therefore serves each of them, even when a cut falls exactly between the two
    // members.
    const std::string sources[] = {zstream::gzip(text), zlibFormat(text), zstream::gzip(text) + zstream::gzip("")};
    std::mt19937 rng(1234);
    int errors = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string& source = sources[round % std::size(sources)];
        std::string damaged = source;
        // About half of the rounds are cut, to a length from 2 to one less than the full size. The
        // first two bytes stay, because without them the input would count as plain content and be
        // returned as it is.
        if (rng() % 2 == 0)
            damaged.resize(2 + rng() % (damaged.size() - 2));
        for (unsigned flips = rng() % 3; flips > 0; --flips)
            damaged[2 + rng() % (damaged.size() - 2)] ^= static_cast<char>(1 + rng() % 255);
        const ReadResult r = readAll(damaged, 1 + rng() % 5000);
        if (r.error)
            ++errors;
        else
            ASSERT_TRUE(r.data == text) << "round " << round << ": a damaged input was read as other content";
    }
    // The bound is below 1500 because about one round in six is neither cut nor flipped, and some
    // header changes, such as to the time, do not affect the content.
    EXPECT_GT(errors, 1000) << "most damage is detected";
}

TEST(ZstreamDecode, ErrorReachesReaderOfTheBufferAndJsonParser) {
    const std::string doc = R"({"entities":[1,2,3],"name":"land"})";
    const std::string gz = zstream::gzip(doc);
    {
        std::istringstream source(gz);
        zstream::istream in(source);
        EXPECT_EQ(nlohmann::json::parse(in)["name"], "land");
    }
    // The first input lacks the length field, the second has a wrong CRC. In both the whole
    // document can be inflated before the fault shows, so a reader that took it for a normal end
    // would accept the JSON.
    for (const std::string& broken : {gz.substr(0, gz.size() - 4), corruptAt(gz, gz.size() - 6)}) {
        std::istringstream source(broken);
        zstream::istream in(source);
        EXPECT_THROW(static_cast<void>(nlohmann::json::parse(in).size()), zstream::Error);
        std::istringstream source2(broken);
        zstream::istream in2(source2);
        // Reading from the buffer directly bypasses the istream functions, which can turn an
        // exception into a state flag. The error has to come out of the buffer itself.
        std::streambuf* buf = in2.rdbuf();
        EXPECT_THROW(
            {
                while (buf->sbumpc() != std::char_traits<char>::eof()) {
                }
            },
            zstream::Error);
    }
}

TEST(ZstreamEncode, FlushFinishesOneMemberAndRepeatsNothing) {
    std::ostringstream sink;
    zstream::ostream out(sink);
    EXPECT_EQ(sink.str().size(), 0u) << "nothing before the first byte";
    out.flush();
    EXPECT_EQ(sink.str().size(), 0u) << "a flush with nothing written writes nothing";
    out << "first";
    out.flush();
    const std::string one = sink.str();
    // A second flush with no new bytes must not append an empty member.
    out.flush();
    EXPECT_EQ(sink.str(), one);
    EXPECT_EQ(zstream::decompress(one), "first");
    // The stream and the one-shot function must give identical bytes, which the comparison with
    // the second member below relies on too.
    EXPECT_EQ(one, zstream::gzip("first"));

    out << "second";
    out.flush();
    const std::string two = sink.str();
    EXPECT_EQ(two.substr(0, one.size()), one);
    EXPECT_EQ(two.substr(one.size()), zstream::gzip("second")) << "bytes after a finished member start a new one";
    EXPECT_EQ(zstream::decompress(two), "firstsecond");
}

TEST(ZstreamEncode, DestructorFinishesTheMember) {
    std::ostringstream sink;
    {
        // The buffer of 16 bytes is smaller than the text, so the destructor finishes a member
        // that is already under way. The inner scope ends before the sink is read, and the sink
        // must outlive the stream.
        zstream::ostream out(sink, 16);
        out << "written but never flushed, longer than the buffer";
    }
    EXPECT_EQ(zstream::decompress(sink.str()), "written but never flushed, longer than the buffer");
}

TEST(ZstreamEncode, HeaderHasTimeZeroAndDefaultLevelFlags) {
    const std::string gz = zstream::gzip(sample());
    // A gzip member has at least a 10-byte header and an 8-byte trailer. ASSERT keeps the indexing
    // below within the string.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8B);
    EXPECT_EQ(gz[2], 8) << "deflate";
    EXPECT_EQ(gz[3], 0) << "no name or other flags";
    // A fixed time makes equal input give equal output; a real one would break the byte
    // comparisons in the flush test.
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << "time 0";
    EXPECT_EQ(gz[8], 0) << "XFL of the default level";
}

TEST(ZstreamEncode, LargeTextRoundTripsThroughDefaultBuffers) {
    // The odd 123 bytes make the total 5,243,003, so the end does not fall on a round buffer
    // boundary.
    const std::string text = randomText(5 * 1024 * 1024 + 123, 3);
    std::ostringstream sink;
    zstream::ostream out(sink);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    std::istringstream source(sink.str());
    zstream::istream in(source);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back.size(), text.size());
    // Compared as a bool so that a failure does not print megabytes of text.
    EXPECT_TRUE(back == text);
}

// A sink that fails after `limit` bytes.
class FailingBuf : public std::streambuf {
public:
    explicit FailingBuf(std::size_t limit, bool failSync) : m_limit(limit), m_failSync(failSync) {}

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        // Accepts a block whole or not at all: with a limit of 100 and 90 bytes taken, a block of
        // 11 is refused and the count stays at 90.
        if (m_written + static_cast<std::size_t>(n) > m_limit)
            return 0;
        m_written += static_cast<std::size_t>(n);
        return n;
    }
    // Sends a single character through the same count. The null pointer is fine because xsputn()
    // never reads the data.
    int_type overflow(int_type ch) override { return xsputn(nullptr, 1) == 1 ? ch : traits_type::eof(); }
    // std::ostream::flush() ends up here, and -1 makes it set the stream's bad state.
    int sync() override { return m_failSync ? -1 : 0; }

private:
    std::size_t m_limit;
    std::size_t m_written = 0;
    bool m_failSync;
};

TEST(ZstreamEncode, FailingSinkThrowsFromWriteAndFlush) {
    // Random bytes hardly shrink, so far more than 100 compressed bytes reach the sink during
    // write() itself, before any flush.
    const std::string text = randomBytes(200'000, 5);
    {
        FailingBuf buf(100, false);
        std::ostream sink(&buf);
        zstream::ostream out(sink, 1024);
        EXPECT_THROW(out.write(text.data(), static_cast<std::streamsize>(text.size())), zstream::Error);
    }
    {
        FailingBuf buf(0, false);
        std::ostream sink(&buf);
        zstream::ostream out(sink);
        // Five bytes stay buffered, so the refusal by a sink with no room appears only at the
        // flush.
        out << "short";
        EXPECT_THROW(out.flush(), zstream::Error);
    }
    {
        // The limit leaves ample room for the data, so only the sink's own sync can cause the
        // error here.
        FailingBuf buf(1'000'000, true);
        std::ostream sink(&buf);
        zstream::ostream out(sink);
        out << "short";
        EXPECT_THROW(out.flush(), zstream::Error) << "a sink whose own flush fails";
    }
}

// Interoperability with tools the project did not write.
class ZstreamTools : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path() / ("zstream_tools_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path file(const std::string& name) const { return m_dir / name; }

    static void write(const std::filesystem::path& p, const std::string& data) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a command reads it.
        std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs a shell command; its exit status.
    static int run(const std::string& command) { return std::system(command.c_str()); }

    std::filesystem::path m_dir;
};

TEST_F(ZstreamTools, PythonAndGzipAcceptOurOutput) {
    const std::string text = sample();
    write(file("text"), text);
    std::ostringstream sink;
    {
        zstream::ostream out(sink);
        out << text;
        out.flush();
        // The repeated flush is deliberate: the script below fails if it adds a second member.
        out.flush();
    }
    write(file("ours.gz"), sink.str());

    EXPECT_EQ(run("gzip -t " + file("ours.gz").string()), 0);
    // The status of a pipeline is that of its last command, so 0 here means that cmp found both
    // texts equal.
    EXPECT_EQ(run("gzip -dc " + file("ours.gz").string() + " | cmp -s - " + file("text").string()), 0);
    // gzip.decompress() reads all members, so it alone would miss an extra empty one. The window
    // value 31, 16 for gzip plus 15 bits, makes zlib stop after the first member and leave any
    // rest in unused_data.
    const std::string script = "import gzip, zlib, sys\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "text = open(sys.argv[2], 'rb').read()\n"
                               "assert gzip.decompress(data) == text, 'content'\n"
                               "d = zlib.decompressobj(31)\n"
                               "assert d.decompress(data) == text, 'first member'\n"
                               "assert d.eof and d.unused_data == b'', 'exactly one member'\n";
    write(file("check.py"), script);
    EXPECT_EQ(
        run("python3 " + file("check.py").string() + " " + file("ours.gz").string() + " " + file("text").string()), 0);
}

TEST_F(ZstreamTools, OurReaderReadsOtherToolsOutput) {
    const std::string text = sample();
    write(file("text"), text);
    const std::string t = file("text").string();
    // gzip stores the name of its input file in the header, so the reader must skip an optional
    // field that our own writer does not produce.
    ASSERT_EQ(run("gzip -c -1 " + t + " > " + file("g1").string()), 0);
    ASSERT_EQ(run("gzip -c -9 " + t + " > " + file("g9").string()), 0);
    ASSERT_EQ(run("cat " + file("g1").string() + " " + file("g9").string() + " > " + file("joined").string()), 0);
    write(file("py.py"), "import gzip, zlib, sys\n"
                         "text = open(sys.argv[1], 'rb').read()\n"
                         "open(sys.argv[2], 'wb').write(gzip.compress(text))\n"
                         "open(sys.argv[3], 'wb').write(zlib.compress(text))\n");
    ASSERT_EQ(run("python3 " + file("py.py").string() + " " + t + " " + file("pygz").string() + " " +
                  file("pyzlib").string()),
              0);
    const struct {
        const char* file;
        std::string expected;
    } cases[] = {{"g1", text}, {"g9", text}, {"joined", text + text}, {"pygz", text}, {"pyzlib", text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ReadResult r = readAll(read(file(c.file)));
        EXPECT_FALSE(r.error);
        EXPECT_TRUE(r.data == c.expected);
    }
}

// The limit counts decompressed bytes: exactly the limit passes, one more is TooLarge, whatever the format.
TEST(ZstreamLimit, RefusesOutputPastTheLimit) {
    const std::string text = randomText(100'000, 3);
    // The plain text is in the list because the limit also holds for input that is passed through
    // without inflating.
    for (const std::string& input : {zstream::gzip(text), zlibFormat(text), text}) {
        EXPECT_EQ(zstream::decompress(input, {.maxOutput = text.size()}), text);
        EXPECT_THROW(zstream::decompress(input, {.maxOutput = text.size() - 1}), zstream::TooLarge);
    }
    // Zero bytes of output do not exceed a limit of zero, so an empty member still passes.
    EXPECT_EQ(zstream::decompress(zstream::gzip(""), {.maxOutput = 0}), "");
}

// A member of 72 MiB of zeros (about 72 KiB) stops at a 64 MiB limit.
TEST(ZstreamLimit, BombStopsAtTheLimit) {
    std::string zeros(72u << 20, '\0');
    const std::string gz = zstream::gzip(zeros);
    // Assigning a new string releases the 72 MiB before decompression starts; clear() would
    // usually keep the memory.
    zeros = std::string();
    EXPECT_THROW(zstream::decompress(gz, {.maxOutput = 64u << 20}), zstream::TooLarge);
}

// The trailer gives the last member's size modulo 2^32: what a reader may refuse on before inflating.
TEST(ZstreamLimit, GzipTrailerGivesTheLastMembersSize) {
    const std::string text = randomText(100'000, 4);
    EXPECT_EQ(zstream::gzipTrailerSize(zstream::gzip(text)), text.size());
    EXPECT_EQ(zstream::gzipTrailerSize(zstream::gzip("")), 0u);
    // The total is 100,003 bytes, yet the result is 3: only the last member's field is read.
    EXPECT_EQ(zstream::gzipTrailerSize(zstream::gzip(text) + zstream::gzip("abc")), 3u);
    // The four bytes are read lowest first, giving 0x80030201. The high bit is set to catch a sign
    // extension, and no gzip header is needed for the answer.
    EXPECT_EQ(zstream::gzipTrailerSize(std::string("\x01\x02\x03\x80", 4)), 0x80030201u);
    EXPECT_EQ(zstream::gzipTrailerSize("abc"), std::nullopt);
}

TEST(ZstreamLimit, SingleGzipMemberRefusesAnythingElse) {
    const std::string text = randomText(10'000, 5);
    const std::string gz = zstream::gzip(text);
    // In this mode the leniency towards empty, plain and zlib input is gone, and so is the reading
    // of further members.
    const zstream::DecompressOptions single{.singleGzipMember = true};
    EXPECT_EQ(zstream::decompress(gz, single), text);
    EXPECT_EQ(zstream::decompress(zstream::gzip(""), single), "");
    const struct {
        const char* what;
        std::string input;
    } refused[] = {{"empty", ""},
                   {"one byte", "\x1f"},
                   {"plain", "hello world"},
                   {"zlib", zlibFormat(text)},
                   {"truncated", gz.substr(0, gz.size() / 2)},
                   {"two members", gz + gz},
                   {"trailing byte", gz + "x"}};
    for (const auto& r : refused) {
        EXPECT_THROW(zstream::decompress(r.input, single), zstream::Error) << r.what;
        // EXPECT_THROW also accepts types derived from Error, so the input is read again to tell
        // the two apart. The TooLarge handler must stay first, or the general one could take its
        // exceptions.
        try {
            zstream::decompress(r.input, single);
        } catch (const zstream::TooLarge&) {
            ADD_FAILURE() << r.what << ": refused as too large";
        } catch (const zstream::Error&) {
        }
    }
}

} // namespace
