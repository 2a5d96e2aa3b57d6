// Compression and decompression of a save-sized JSON text through the streams, against raw zlib
// calls doing the same work in the same run (compare the *Stream rows to the *RawZlib rows).
#include "zstream/zstream.hpp"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds the text once and hands the same string to every benchmark; the fixed seed repeats the
// same numbers in each run.
const std::string& saveText() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::string s = "{\"entities\":[";
        while (s.size() < 4 * 1024 * 1024)
            s += "{\"id\":" + std::to_string(rng() % 100000) + ",\"type\":\"belt\",\"pos\":[" +
                 std::to_string(rng() % 256) + "," + std::to_string(rng() % 256) + "]},";
        // Each entry ends in a comma, so an empty object closes the list as valid JSON.
        s += "{}]}";
        return s;
    }();
    return text;
}

std::string rawGzip(const std::string& in) {
    z_stream z{};
    // Window bits of 15 give the largest window, 32 KiB; the added 16 asks for a gzip header and
    // trailer instead of zlib's.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound allows for the worst case, so the single Z_FINISH call below can finish without
    // growing the buffer; resize then cuts it to the bytes written.
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// size must be at least the uncompressed length: the output has to fit in one inflate call, and a
// smaller size would cut the text short.
std::string rawGunzip(const std::string& in, std::size_t size) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::string out(size, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

void CompressRawZlib(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rawGzip(saveText()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saveText().size()));
}

void CompressStream(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream sink;
        zstream::ostream out(sink);
        out << saveText();
        // Pushes out what the stream still buffers, before sink is read.
        out.flush();
        benchmark::DoNotOptimize(sink.str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saveText().size()));
}

void DecompressRawZlib(benchmark::State& state) {
    const std::string gz = rawGzip(saveText());
    for (auto _ : state)
        benchmark::DoNotOptimize(rawGunzip(gz, saveText().size()));
    // Counts uncompressed bytes, as the compression benchmarks do, so the rates of both directions
    // compare: 4 MiB in 20 ms is about 200 MiB/s.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saveText().size()));
}

void DecompressStream(benchmark::State& state) {
    // Both decompression benchmarks read the same raw zlib output, so only the decoder differs.
    const std::string gz = rawGzip(saveText());
    for (auto _ : state)
        benchmark::DoNotOptimize(zstream::decompress(gz));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saveText().size()));
}

BENCHMARK(CompressRawZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressStream)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressRawZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressStream)->Unit(benchmark::kMillisecond);

} // namespace
