/*
 * Turns palette-indexed frames into a complete GIF byte stream in memory, and reduces painted
 * canvases to a fixed 256-colour palette. encodeGif validates the whole animation before it writes
 * a byte, then emits the header, the palette and one compressed block per frame. Each lzw call
 * builds its own BitWriter and CodeTable, so frames compress independently. toStandardPalette
 * computes indexes by arithmetic that relies on the order in which standardPalette pushes its
 * colours, so the two must change together.
 */
#include "assetgen/GifWriter.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

class BitWriter {
public:
    // Codes are packed lowest bit first. At most 7 bits wait between calls and codes have at most
    // 12 bits, so the 32-bit accumulator cannot overflow. Putting 256 in 9 bits emits byte 0x00
    // and leaves a single 1 bit pending.
    void put(unsigned code, int bits) {
        m_acc |= static_cast<std::uint32_t>(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    std::vector<std::uint8_t> finish() {
        if (m_count > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
        return std::move(m_bytes);
    }

private:
    std::uint32_t m_acc = 0;
    int m_count = 0;
    std::vector<std::uint8_t> m_bytes;
};

// Prefix-code x byte -> code, open addressing; cleared whenever the code table is reset.
class CodeTable {
public:
    CodeTable() : m_keys(kSize, kEmpty), m_values(kSize, 0) {}
    // Resetting the keys is enough: find reads a value only after its key matched, so stale values
    // are unreachable.
    void clear() { std::fill(m_keys.begin(), m_keys.end(), kEmpty); }
    int find(int prefix, int byte) const {
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(byte);
        // Linear probing ends because an empty slot is always left: lzw inserts at most 3838 codes
        // (258 to 4095) between clears, against 16384 slots.
        for (std::uint32_t i = slot(key);; i = (i + 1) & (kSize - 1)) {
            if (m_keys[i] == kEmpty)
                return -1;
            if (m_keys[i] == key)
                return m_values[i];
        }
    }
    void insert(int prefix, int byte, int code) {
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(byte);
        std::uint32_t i = slot(key);
        while (m_keys[i] != kEmpty)
            i = (i + 1) & (kSize - 1);
        m_keys[i] = key;
        m_values[i] = code;
    }

private:
    static constexpr std::uint32_t kSize = 16384;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // The product wraps at 32 bits and its top 14 bits pick one of the 16384 slots, so kSize and
    // the shift belong together.
    static std::uint32_t slot(std::uint32_t key) { return (key * 2654435761u >> 18) & (kSize - 1); }
    std::vector<std::uint32_t> m_keys;
    std::vector<int> m_values;
};

// Greedy matching: the prefix grows while the table knows it, otherwise it is emitted and the
// longer sequence gets the next code. Pixels 7, 7, 7 give the codes 256, 7, 258, 257.
std::vector<std::uint8_t> lzw(const std::vector<std::uint8_t>& pixels) {
    constexpr int minCodeSize = 8, clearCode = 256, endCode = 257;
    BitWriter out;
    CodeTable table;
    int codeSize = minCodeSize + 1;
    int next = endCode + 1;
    out.put(clearCode, codeSize);
    int prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int p = pixels[i];
        const int found = table.find(prefix, p);
        if (found >= 0) {
            prefix = found;
            continue;
        }
        out.put(static_cast<unsigned>(prefix), codeSize);
        table.insert(prefix, p, next++);
        // The test is "greater than" because a decoder adds each entry one code later than the
        // encoder: the width becomes 10 only after code 512 is assigned, not 511.
        if (next > (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // Codes cannot exceed 12 bits, so a full table is dropped. The clear code still goes out
        // at the old width, before codeSize returns to 9.
        if (next == 4096) {
            out.put(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = p;
    }
    out.put(static_cast<unsigned>(prefix), codeSize);
    out.put(endCode, codeSize);
    return out.finish();
}

void put16(std::vector<std::uint8_t>& v, int n) {
    v.push_back(static_cast<std::uint8_t>(n & 0xFF));
    v.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
}

} // namespace

std::vector<std::uint8_t> encodeGif(const GifAnimation& gif) {
    if (gif.width <= 0 || gif.height <= 0 || gif.width > 65535 || gif.height > 65535)
        throw std::invalid_argument("GIF size out of range");
    if (gif.palette.empty() || gif.palette.size() > 256)
        throw std::invalid_argument("GIF palette must hold 1 to 256 colours");
    if (gif.frames.empty() || gif.frames.size() != gif.delays.size())
        throw std::invalid_argument("GIF needs one delay per frame and at least one frame");
    // Widening before the multiplication matters, since 65535 * 65535 overflows an int.
    const size_t area = static_cast<size_t>(gif.width) * gif.height;
    for (size_t f = 0; f < gif.frames.size(); ++f) {
        if (gif.frames[f].size() != area)
            throw std::invalid_argument("GIF frame has the wrong pixel count");
        if (gif.delays[f] <= 0 || gif.delays[f] > 65535)
            throw std::invalid_argument("GIF frame delay must be positive");
        for (std::uint8_t index : gif.frames[f])
            if (index >= gif.palette.size())
                throw std::invalid_argument("GIF frame uses a colour outside the palette");
    }

    std::vector<std::uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
    put16(v, gif.width);
    put16(v, gif.height);
    v.push_back(0xF7); // global table of 256 entries, 8 bits per primary
    v.push_back(0);    // background colour index
    v.push_back(0);    // no aspect ratio
    // The header announces 256 entries, so a shorter palette is padded; the index check above
    // keeps frames off the padding.
    for (size_t i = 0; i < 256; ++i) {
        const Rgb8 c = i < gif.palette.size() ? gif.palette[i] : Rgb8{};
        v.insert(v.end(), {c.r, c.g, c.b});
    }
    // Looping extension, repeat forever.
    v.insert(v.end(),
             {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00});
    for (size_t f = 0; f < gif.frames.size(); ++f) {
        v.insert(v.end(), {0x21, 0xF9, 0x04, 0x04}); // disposal 1: leave in place, no transparency
        put16(v, gif.delays[f]);
        v.insert(v.end(), {0x00, 0x00});
        v.push_back(0x2C);
        put16(v, 0);
        put16(v, 0);
        put16(v, gif.width);
        put16(v, gif.height);
        v.push_back(0x00); // no local table, not interlaced
        v.push_back(8);    // LZW minimum code size
        const std::vector<std::uint8_t> data = lzw(gif.frames[f]);
        // GIF image data travels in sub-blocks of at most 255 bytes, each led by its length: 600
        // bytes become 255, 255 and 90, and a zero length ends the list.
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            v.push_back(static_cast<std::uint8_t>(n));
            v.insert(v.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
        }
        v.push_back(0x00);
    }
    v.push_back(0x3B);
    return v;
}

// The 6 x 7 x 6 colour cube takes indexes 0 to 251, with blue varying fastest, and four greys
// complete the 256.
std::vector<Rgb8> standardPalette() {
    std::vector<Rgb8> p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 255 / 6),
                             static_cast<std::uint8_t>(b * 51)});
    for (int i : {64, 96, 160, 192})
        p.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
    return p;
}

std::vector<std::uint8_t> toStandardPalette(const Canvas& frame) {
    std::vector<std::uint8_t> out(static_cast<size_t>(frame.width()) * frame.height());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Color c = frame.at(x, y);
            // Multiplying by alpha blends towards black. The result is rounded to the nearest
            // step: an opaque 0.5 gives 3 for red, green and blue alike, hence index 3 * 42 + 3 *
            // 6 + 3 = 147.
            auto level = [&](float v, int steps) {
                return std::clamp(static_cast<int>(std::lround(std::clamp(v * c.a, 0.f, 1.f) * steps)), 0, steps);
            };
            out[static_cast<size_t>(y) * frame.width() + x] =
                static_cast<std::uint8_t>(level(c.r, 5) * 42 + level(c.g, 6) * 6 + level(c.b, 5));
        }
    return out;
}

} // namespace assetgen
