/*
 * Encodes small animations with encodeGif and decodes them again with stb_image, comparing size,
 * delays and pixels with the source. Three builders supply the animations: a single colour, the
 * full palette, and noise that overflows the LZW table. Further tests look at the raw bytes of the
 * file, at the refusal of inconsistent input, and at the mapping of a canvas to the standard
 * palette.
 */
#include "assetgen/GifWriter.hpp"

#include "assetgen/Noise.hpp"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

#include <stdexcept>

namespace assetgen {
namespace {

struct Decoded {
    int width = 0, height = 0, frames = 0;
    std::vector<int> delaysMs;
    std::vector<std::uint8_t> rgba; // frames stacked
};

// Copies stb_image's two heap buffers into vectors and frees them, so the caller owns plain
// values. Bytes that cannot be decoded throw with stb_image's reason, which fails the calling
// test.
Decoded decode(const std::vector<std::uint8_t>& bytes) {
    Decoded d;
    int* delays = nullptr;
    int comp = 0;
    // The final 4 asks for RGBA whatever the file holds, which fixes the four-byte stride used
    // below.
    stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &d.width,
                                                &d.height, &d.frames, &comp, 4);
    if (!pixels)
        throw std::runtime_error(std::string("stb_image: ") + stbi_failure_reason());
    d.rgba.assign(pixels, pixels + static_cast<size_t>(d.width) * d.height * d.frames * 4);
    d.delaysMs.assign(delays, delays + d.frames);
    stbi_image_free(pixels);
    stbi_image_free(delays);
    return d;
}

// The smallest valid animation: one palette entry, and one frame whose indices are all 0. The
// refusal test also starts from it and breaks one property at a time.
GifAnimation oneColour() {
    GifAnimation g{40, 30, {{200, 10, 30}}, {}, {}};
    g.frames.push_back(std::vector<std::uint8_t>(40 * 30, 0));
    g.delays.push_back(10);
    return g;
}

// Each frame has 4096 pixels, so every one of the 256 indices occurs 16 times. The shift of 7 per
// frame makes the frames differ, and the delays 5, 6 and 7 show whether each frame keeps its own.
GifAnimation allColours() {
    GifAnimation g{64, 64, standardPalette(), {}, {}};
    for (int f = 0; f < 3; ++f) {
        std::vector<std::uint8_t> frame(64 * 64);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::uint8_t>((i + f * 7) % 256);
        g.frames.push_back(frame);
        g.delays.push_back(5 + f);
    }
    return g;
}

GifAnimation tableResets() {
    // Random indices over 256 colours fill the 4096-entry code table many times over.
    GifAnimation g{400, 300, standardPalette(), {}, {}};
    for (int f = 0; f < 2; ++f) {
        std::vector<std::uint8_t> frame(400 * 300);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::uint8_t>(hash32(17 + f, static_cast<int>(i)) & 0xFF);
        g.frames.push_back(frame);
        g.delays.push_back(10);
    }
    return g;
}

TEST(GifWriter, RoundTripThroughTheClientDecoder) {
    const struct {
        const char* name;
        GifAnimation gif;
    } cases[] = {{"one colour", oneColour()}, {"256 colours", allColours()}, {"LZW table resets", tableResets()}};
    for (const auto& c : cases) {
        const Decoded d = decode(encodeGif(c.gif));
        ASSERT_EQ(d.width, c.gif.width) << c.name;
        ASSERT_EQ(d.height, c.gif.height) << c.name;
        ASSERT_EQ(d.frames, static_cast<int>(c.gif.frames.size())) << c.name;
        for (int f = 0; f < d.frames; ++f) {
            // GIF delays count hundredths of a second while stb_image reports milliseconds, so a
            // delay of 5 comes back as 50.
            EXPECT_EQ(d.delaysMs[f], c.gif.delays[f] * 10) << c.name;
            const size_t area = static_cast<size_t>(d.width) * d.height;
            // Mismatches are counted and checked once per frame, so a bad frame gives one message
            // instead of thousands.
            size_t wrong = 0;
            for (size_t i = 0; i < area; ++i) {
                const Rgb8 want = c.gif.palette[c.gif.frames[f][i]];
                // Frames lie one after another: pixel i of frame f starts at byte (f * area + i) *
                // 4.
                const std::uint8_t* got = &d.rgba[(f * area + i) * 4];
                wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != 255;
            }
            EXPECT_EQ(wrong, 0u) << c.name << " frame " << f;
        }
    }
}

TEST(GifWriter, WritesTheLoopingExtension) {
    const std::vector<std::uint8_t> bytes = encodeGif(oneColour());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 6), "GIF89a");
    EXPECT_NE(text.find("NETSCAPE2.0"), std::string::npos);
    // 0x3B is the trailer byte that ends a GIF stream.
    EXPECT_EQ(bytes.back(), 0x3B);
}

TEST(GifWriter, RefusesInconsistentAnimations) {
    struct Case {
        const char* name;
        void (*spoil)(GifAnimation&);
    };
    // Each function spoils one rule of the one-colour animation; index 3, for example, is invalid
    // because its palette has only entry 0.
    const Case cases[] = {
        {"zero delay", [](GifAnimation& g) { g.delays[0] = 0; }},
        {"missing delay", [](GifAnimation& g) { g.delays.clear(); }},
        {"short frame", [](GifAnimation& g) { g.frames[0].pop_back(); }},
        {"index outside the palette", [](GifAnimation& g) { g.frames[0][5] = 3; }},
        {"no palette", [](GifAnimation& g) { g.palette.clear(); }},
        {"no frames", [](GifAnimation& g) { g.frames.clear(), g.delays.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one fault from hiding the next.
        GifAnimation g = oneColour();
        c.spoil(g);
        EXPECT_THROW(encodeGif(g), std::invalid_argument) << c.name;
    }
}

TEST(GifWriter, StandardPaletteMapsOpaqueColoursToNearbyEntries) {
    const auto palette = standardPalette();
    ASSERT_EQ(palette.size(), 256u);
    Canvas c(3, 1);
    c.set(0, 0, rgb(255, 255, 255));
    c.set(1, 0, rgb(0, 0, 0));
    c.set(2, 0, rgb(200, 100, 30));
    const auto indices = toStandardPalette(c);
    const Rgb8 white = palette[indices[0]], black = palette[indices[1]], orange = palette[indices[2]];
    // Only pure white sums to 765 and only pure black to 0, so both must be exact, while the
    // orange may land on a neighbouring entry.
    EXPECT_EQ(white.r + white.g + white.b, 765);
    EXPECT_EQ(black.r + black.g + black.b, 0);
    EXPECT_NEAR(orange.r, 200, 26);
    EXPECT_NEAR(orange.g, 100, 22);
    EXPECT_NEAR(orange.b, 30, 26);
}

} // namespace
} // namespace assetgen
