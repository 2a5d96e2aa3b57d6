/*
 * Checks textures loaded from image files and from raw pixels: parts of a sheet, nine-slice
 * rectangles, refused input, loading on several threads, and how a stretched sprite maps a point
 * back to a pixel. Image files are written to a temporary folder by the test that needs them, and
 * raw pixels come from a helper that gives them one alpha value. Whether textures share a decoded
 * image is seen by comparing what getImage() returns.
 */
#include "TempFolder.hpp"

#include "gui/Exception.hpp"
#include "gui/Sprite.hpp"
#include "gui/Texture.hpp"

#include <gtest/gtest.h>

#include <future>

namespace {
// Builds tightly packed pixels of four bytes each: the colour bytes are 200 and every fourth byte,
// from index 3 on, is the alpha. The cast makes the size product run in std::size_t instead of
// unsigned int.
std::vector<std::uint8_t> pixels(unsigned int w, unsigned int h, std::uint8_t alpha) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * h * 4, 200);
    for (std::size_t i = 3; i < data.size(); i += 4)
        data[i] = alpha;
    return data;
}

TEST(Texture, PartsOfASheetShareOneDecodedImage) {
    gui_test::TempFolder dir;
    const std::string sheet = dir.png("sheet.png", 110, 110);
    // Filled row by row, so cells[1] is the part at x 10, y 0.
    std::vector<gui::Texture> cells;
    for (unsigned int y = 0; y < 11; ++y)
        for (unsigned int x = 0; x < 11; ++x)
            cells.emplace_back(sheet, gui::UIntRect(x * 10, y * 10, 10, 10));
    for (const auto& cell : cells) {
        EXPECT_EQ(cell.getImageSize(), gui::Vector2u(10, 10));
        EXPECT_EQ(cell.getImage(), cells.front().getImage());
    }
    // The id is the path alone; the part doesn't show in it.
    EXPECT_EQ(cells[0].getId(), sheet);
    EXPECT_TRUE(cells[0].isTransparentPixel({0, 0})); // the sheet's transparent corner
    // Points are relative to the part: (0, 0) here is pixel (10, 0) of the sheet.
    EXPECT_FALSE(cells[1].isTransparentPixel({0, 0}));
    EXPECT_TRUE(cells[1].isTransparentPixel({10, 0})); // outside the part
    // Equality takes the part into account, not just the shared image. A texture loaded again with
    // the same file and part is equal.
    EXPECT_FALSE(cells[0] == cells[1]);
    EXPECT_TRUE(cells[0] == gui::Texture(sheet, {0, 0, 10, 10}));
    EXPECT_EQ(gui::Texture(sheet).getImageSize(), gui::Vector2u(110, 110));
}

TEST(Texture, MiddleRectangleMakesItNineSliced) {
    gui_test::TempFolder dir;
    const std::string file = dir.png("button.png", 71, 120);
    const gui::Texture plain(file);
    EXPECT_FALSE(plain.isNineSliced());
    // Without a middle rectangle the whole image counts as the middle.
    EXPECT_EQ(plain.getMiddleRect(), gui::UIntRect(0, 0, 71, 120));
    // The empty first rectangle selects the whole image. The middle runs from x 20 to 20 + 51 =
    // 71, the right edge, so only the left border is fixed.
    const gui::Texture sliced(file, {}, {20, 0, 51, 120});
    EXPECT_TRUE(sliced.isNineSliced());
    EXPECT_EQ(sliced.getMiddleRect(), gui::UIntRect(20, 0, 51, 120));
}

struct BadRect {
    const char* name;
    gui::UIntRect part;
    gui::UIntRect middle;
    // Makes a failing case print its name instead of the raw bytes of the struct.
    friend void PrintTo(const BadRect& c, std::ostream* os) { *os << c.name; }
};

class TextureBadRect : public testing::TestWithParam<BadRect> {};

TEST_P(TextureBadRect, ThrowsNamingFileAndRectangleAndKeepsTheTexture) {
    gui_test::TempFolder dir;
    const std::string file = dir.png("img.png", 20, 10);
    gui::Texture texture(file);
    try {
        // Loads into a texture that already holds an image, so the size check after the catch
        // shows that a failed load changes nothing.
        texture.load(file, GetParam().part, GetParam().middle);
        FAIL();
    } catch (const gui::Exception& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("("), std::string::npos) << e.what();
    }
    EXPECT_EQ(texture.getImageSize(), gui::Vector2u(20, 10));
    // Each part in the table is at least 10 wide and can't fit a 4 by 4 image, so the pixel path
    // must refuse it as the file path does.
    const auto data = pixels(4, 4, 255);
    EXPECT_THROW(texture.loadFromPixelData({4, 4}, data.data(),
                                           GetParam().part.width > 4 ? GetParam().part : gui::UIntRect(3, 3, 2, 2)),
                 gui::Exception);
}

// The image is 20 by 10. The first part ends at 21, the second at 15 + 10 = 25. The third part
// fits, but its middle ends at 5 + 6 = 11, past the part's width of 10.
INSTANTIATE_TEST_SUITE_P(Table, TextureBadRect,
                         testing::Values(BadRect{"partTooWide", {0, 0, 21, 10}, {}},
                                         BadRect{"partOffset", {15, 0, 10, 5}, {}},
                                         BadRect{"middleOutsidePart", {0, 0, 10, 10}, {5, 5, 6, 1}}));

TEST(Texture, LoadFailures) {
    gui_test::TempFolder dir;
    try {
        gui::Texture texture(dir.file("missing.png"));
        FAIL();
    } catch (const gui::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't load " + dir.file("missing.png"));
    }
    const std::string junk = dir.write("junk.png", "not an image");
    // The braces matter: with parentheses this statement would declare a new variable called junk
    // instead of loading the file.
    EXPECT_THROW(gui::Texture{junk}, gui::Exception);
    gui::Texture texture;
    // The temporary vector lives until the call returns, so the pointer is valid and only the zero
    // width is at fault.
    EXPECT_THROW(texture.loadFromPixelData({0, 4}, pixels(1, 1, 1).data()), gui::Exception);
    EXPECT_THROW(texture.loadFromPixelData({4, 4}, nullptr), gui::Exception);
    EXPECT_FALSE(texture.isSet());
}

TEST(Texture, BuiltFromPixelDataOnWorkerThreads) {
    std::vector<std::future<std::vector<gui::Texture>>> workers;
    // std::launch::async forces a thread for each worker. The default policy could put the work
    // off until get() and run it all on this thread.
    for (int w = 0; w < 4; ++w)
        workers.push_back(std::async(std::launch::async, [w] {
            std::vector<gui::Texture> frames;
            for (unsigned int i = 0; i < 25; ++i) {
                // This buffer is gone after each round, yet the pixels are looked up once the
                // thread has finished, so the texture must hold its own copy.
                const auto data = pixels(8 + i, 6, static_cast<std::uint8_t>(w * 60));
                gui::Texture frame;
                frame.loadFromPixelData({8 + i, 6}, data.data(), {}, {}, i % 2 == 0);
                frames.push_back(frame);
            }
            return frames;
        }));
    for (int w = 0; w < 4; ++w) {
        const auto frames = workers[static_cast<std::size_t>(w)].get();
        ASSERT_EQ(frames.size(), 25u);
        // Frame 3 is 8 + 3 = 11 wide and, having an odd index, was loaded without smoothing.
        EXPECT_EQ(frames[3].getImageSize(), gui::Vector2u(11, 6));
        EXPECT_EQ(frames[3].isSmooth(), false);
        // The workers use alpha 0, 60, 120 and 180, so only the first one's pixels count as
        // transparent.
        EXPECT_EQ(frames[0].isTransparentPixel({1, 1}), w == 0);
    }
}

// Files decode outside the cache's lock, so threads may decode one file at once: the copies still share one image.
TEST(Texture, ThreadsLoadingOneFileAtOnceShareOneImage) {
    gui_test::TempFolder dir;
    // Declared before the workers because the threads read it by reference. A future from
    // std::async waits for its thread when destroyed, so the list outlives them even if the test
    // leaves early.
    const std::vector<std::string> files = {dir.png("a.png", 300, 200), dir.png("b.png", 64, 64)};
    std::vector<std::future<std::vector<gui::Texture>>> workers;
    for (int w = 0; w < 8; ++w)
        workers.push_back(std::async(std::launch::async, [&files] {
            std::vector<gui::Texture> loaded;
            for (const std::string& file : files)
                loaded.emplace_back(file);
            return loaded;
        }));
    std::vector<std::vector<gui::Texture>> results;
    for (auto& worker : workers)
        results.push_back(worker.get());
    for (const auto& loaded : results)
        for (std::size_t f = 0; f < files.size(); ++f)
            EXPECT_EQ(loaded[f].getImage(), results.front()[f].getImage()) << files[f];
    // Guards against the checks above passing just because all files gave the same image.
    EXPECT_NE(results.front()[0].getImage(), results.front()[1].getImage());
    EXPECT_EQ(results.front()[0].getImageSize(), gui::Vector2u(300, 200));
}

TEST(Sprite, TransparencyMapsThroughTheNineSlice) {
    // 9x9 image, opaque except a transparent 3x3 middle
    std::vector<std::uint8_t> data = pixels(9, 9, 255);
    for (unsigned int y = 3; y < 6; ++y)
        for (unsigned int x = 3; x < 6; ++x)
            data[(y * 9 + x) * 4 + 3] = 0;
    gui::Texture texture;
    texture.loadFromPixelData({9, 9}, data.data(), {}, {3, 3, 3, 3});
    gui::Sprite sprite(texture);
    EXPECT_EQ(sprite.getSize(), gui::Vector2f(9, 9));
    // The 3 pixel borders keep their size and the middle stretches to 84 by 24. Point (45, 15)
    // maps to 3 + 42 / 84 * 3 = 4.5 across and 3 + 12 / 24 * 3 = 4.5 down, inside the transparent
    // pixels.
    sprite.setSize({90, 30});
    EXPECT_FALSE(sprite.isTransparentPixel({1, 1}));   // a corner keeps its pixels
    EXPECT_FALSE(sprite.isTransparentPixel({88, 28})); // the opposite corner
    EXPECT_TRUE(sprite.isTransparentPixel({45, 15}));  // the stretched middle
    EXPECT_FALSE(sprite.isTransparentPixel({45, 1}));  // the top edge
    EXPECT_TRUE(sprite.isTransparentPixel({3.5f, 15}));
    // The right edge is exclusive: x 90 is already outside a sprite 90 wide.
    EXPECT_TRUE(sprite.isTransparentPixel({90, 15})); // outside
    EXPECT_TRUE(sprite.isTransparentPixel({-1, 15}));
    // smaller than the fixed borders: they shrink proportionally
    sprite.setSize({4, 4});
    // The borders need 3 + 3 = 6 but only 4 is there, so each shrinks to 3 * 4 / 6 = 2. Both inner
    // edges meet at 2 and nothing is left for the middle.
    const gui::SliceAxis axis(4, 9, 3, 3);
    EXPECT_FLOAT_EQ(axis.dst[1], 2);
    EXPECT_FLOAT_EQ(axis.dst[2], 2);
    EXPECT_FALSE(sprite.isTransparentPixel({1, 1}));
}
} // namespace
