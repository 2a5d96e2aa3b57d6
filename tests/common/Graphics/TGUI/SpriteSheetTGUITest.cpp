/*
 * Checks the animations shown in the GUI, cut from a sheet image or decoded from a GIF, along with
 * the plain icon sheet. Each test writes its own pictures into the fixture's folder, loads them,
 * then compares frame rectangles, pixels, timing or error text. writeGif builds GIFs byte by byte,
 * so the screen size, the number of frames and their delays can take values that an ordinary
 * picture would not have. Frames alternate red and blue, which lets a single pixel tell whether a
 * frame is in its right place.
 */
#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/TextureSheetTGUI.hpp"

#include "../PictureTestSupport.hpp"

#include <gtest/gtest.h>
#include <gui/Exception.hpp>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tiny animated GIF: two-colour palette, a screen of width x height, frame i filled with colour i % 2. Each frame
// covers the screen unless frameSide is given: a frameSide x frameSide square in its top left corner. Each pixel is
// coded after a clear code, so the codes stay 3 bits wide and need no dictionary.
void writeGif(const fs::path& path, std::uint16_t width, std::uint16_t height, const std::vector<int>& delaysCs,
              std::optional<std::uint16_t> frameSide = std::nullopt) {
    // The frame can be smaller than the declared screen: a side of 1 makes a tiny file that still
    // announces a large picture.
    const std::uint16_t frameWidth = frameSide.value_or(width);
    const std::uint16_t frameHeight = frameSide.value_or(height);
    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores 16-bit values low byte first, whatever the byte order of the machine.
    const auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    out.insert(out.end(), {0x80, 0, 0});           // global palette of 2 colours
    out.insert(out.end(), {255, 0, 0, 0, 0, 255}); // red, blue
    for (std::size_t f = 0; f < delaysCs.size(); ++f) {
        out.insert(out.end(), {0x21, 0xf9, 4, 0x04}); // graphic control: keep the frame
        // Delays are in hundredths of a second: 10 means 100 ms.
        put16(static_cast<std::uint16_t>(delaysCs[f]));
        out.insert(out.end(), {0, 0});
        out.push_back(0x2c); // image descriptor
        put16(0);
        put16(0);
        put16(frameWidth);
        put16(frameHeight);
        out.push_back(0);
        out.push_back(2); // minimum code size
        std::vector<std::uint8_t> data;
        std::uint32_t bits = 0;
        int nbBits = 0;
        // Packs 3-bit codes from the lowest bit up, as GIF requires, and moves each full byte to
        // data. Up to 7 bits can wait in bits for the next code, so the caller must flush them
        // after the last one.
        const auto code = [&](std::uint32_t c) {
            bits |= c << nbBits;
            nbBits += 3;
            while (nbBits >= 8) {
                data.push_back(static_cast<std::uint8_t>(bits & 0xff));
                bits >>= 8;
                nbBits -= 8;
            }
        };
        for (int p = 0; p < frameWidth * frameHeight; ++p) {
            // With a minimum code size of 2, code 4 clears the dictionary and code 5 ends the
            // data. Without the repeated clear, the dictionary would grow and the codes would
            // widen beyond the fixed 3 bits.
            code(4);
            code(static_cast<std::uint32_t>(f % 2));
        }
        code(5);
        // Writes the bits left over: a 4 x 3 frame has 12 x 2 + 1 = 25 codes, or 75 bits, which
        // fill 9 bytes and leave 3 bits for a tenth.
        if (nbBits > 0)
            data.push_back(static_cast<std::uint8_t>(bits & 0xff));
        // The length of a data block is a single byte, so longer data is cut into blocks of at
        // most 255 bytes.
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                       data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        // An empty block closes the data of this frame; a decoder would otherwise read the next
        // frame's header as more pixels.
        out.push_back(0);
    }
    out.push_back(0x3b);
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

class GuiAnimations : public picture_test::FolderTest {
protected:
    // Returns the full path, so that a test can write the picture and load it in one expression.
    std::string writePng(const std::string& name, unsigned int width, unsigned int height) const {
        picture_test::writePng(path(name), width, height);
        return path(name);
    }
};

TEST_F(GuiAnimations, SheetFramesComeRowByRowWithTheirTime) {
    const std::string png = writePng("icon.png", 64, 32);
    const auto sheet = SpriteSheetTGUI::loadFromSpriteSheet(png, true, {2, 2}, 2.f);
    EXPECT_TRUE(sheet->isBouncing());
    EXPECT_EQ(sheet->getTileSizeSheet(), sf::Vector2i(2, 2));
    // Two cycles of 4 cells per second: 1000000 / 8 = 125000 microseconds.
    EXPECT_EQ(sheet->getTimeEachSheet(), sf::microseconds(125000));
    EXPECT_EQ(sheet->getSizeOneSprite(), gui::Vector2u(32, 16));
    const std::vector<gui::UIntRect> expected{{0, 0, 32, 16}, {32, 0, 32, 16}, {0, 16, 32, 16}, {32, 16, 32, 16}};
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_EQ(sheet->getTexture(i).getPartRect(), expected[i]) << i;
        EXPECT_FALSE(sheet->getTexture(i).isNineSliced()) << i;
    }
    EXPECT_THROW(sheet->getTexture(4), std::out_of_range);
}

TEST_F(GuiAnimations, SixBySevenSheetAtOneCyclePerSecond) {
    const auto sheet = SpriteSheetTGUI::loadFromSpriteSheet(writePng("loading.png", 60, 70), false, {6, 7}, 1.f);
    EXPECT_EQ(sheet->getTimeEachSheet().asMicroseconds(), 23809);
    EXPECT_FALSE(sheet->isBouncing());
    EXPECT_NO_THROW(sheet->getTexture(41));
    // 6 x 7 gives 42 cells, so 41 is the last valid index.
    EXPECT_THROW(sheet->getTexture(42), std::out_of_range);
}

TEST_F(GuiAnimations, MissingSheetImageRaisesTheGuiLoadingError) {
    EXPECT_THROW(SpriteSheetTGUI::loadFromSpriteSheet(path("none.png"), false, {2, 1}, 1.f), gui::Exception);
    EXPECT_THROW(TextureSheetTGUI(path("none.png"), {11, 11}), gui::Exception);
}

TEST_F(GuiAnimations, GifFramesAllShowForTheFirstDelay) {
    writeGif(path("help.gif"), 4, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 5, 7, 1});
    const auto gif = SpriteSheetTGUI::loadFromGIF(path("help.gif"));
    EXPECT_EQ(gif->getTileSizeSheet(), sf::Vector2i(12, 1));
    // One time serves the whole animation: the first delay of 10 hundredths gives 100 ms, and the
    // other eleven have no effect.
    EXPECT_EQ(gif->getTimeEachSheet(), sf::milliseconds(100));
    EXPECT_FALSE(gif->isBouncing());
    EXPECT_EQ(gif->getSizeOneSprite(), gui::Vector2u(4, 3));
    // Frame i holds colour i % 2: red, then blue.
    EXPECT_FALSE(gif->getTexture(0).isTransparentPixel({0, 0}));
    EXPECT_EQ(gif->getTexture(0).getImage()->getPixel(1, 1), sf::Color::Red);
    EXPECT_EQ(gif->getTexture(11).getImage()->getPixel(3, 2), sf::Color::Blue);
    EXPECT_THROW(gif->getTexture(12), std::out_of_range);
}

// A frame that restores what was there before it: the next frame starts from the picture two frames back, here
// shown through a transparent pixel. Frames taken one by one keep that picture; stb_image's own loop pointed
// before its buffer for it.
TEST_F(GuiAnimations, GifFrameRestoringThePreviousPictureShowsItAgain) {
    const std::vector<std::uint8_t> bytes{'G',  'I',  'F', '8',  '9', 'a', 1,   0, 1,    0, 0x80, 0,
                                          0,    255,  0,   0,    0,   0,   255, // 1 x 1, red and blue
                                          0x21, 0xf9, 4,   0x00, 10,  0,   0,   0, 0x2c, 0, 0,    0,
                                          0,    1,    0,   1,    0,   0,   2,   2, 0x4c, 1, 0, // blue, kept
                                          0x21, 0xf9, 4,   0x0c, 10,  0,   0,   0, 0x2c, 0, 0,    0,
                                          0,    1,    0,   1,    0,   0,   2,   2, 0x44, 1, 0, // red, then restored
                                          0x21, 0xf9, 4,   0x01, 10,  0,   0,   0, 0x2c, 0, 0,    0,
                                          0,    1,    0,   1,    0,   0,   2,   2, 0x44, 1, 0, // transparent
                                          0x3b};
    std::ofstream(path("restore.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto gif = SpriteSheetTGUI::loadFromGIF(path("restore.gif"));
    // Stops here if the count is wrong, since the pixel checks below need all three frames.
    ASSERT_EQ(gif->getTileSizeSheet(), sf::Vector2i(3, 1));
    EXPECT_EQ(gif->getTexture(0).getImage()->getPixel(0, 0), sf::Color::Blue);
    EXPECT_EQ(gif->getTexture(1).getImage()->getPixel(0, 0), sf::Color::Red);
    EXPECT_EQ(gif->getTexture(2).getImage()->getPixel(0, 0), sf::Color::Blue);
}

// Many frames of a small screen: each frame its own picture, in order.
TEST_F(GuiAnimations, GifOfManyFramesKeepsEachInOrder) {
    std::vector<int> delays(600, 3);
    writeGif(path("many.gif"), 16, 16, delays);
    const auto gif = SpriteSheetTGUI::loadFromGIF(path("many.gif"));
    ASSERT_EQ(gif->getTileSizeSheet(), sf::Vector2i(600, 1));
    // Looks at both ends and between them, with even and odd frames, so that a shifted or repeated
    // frame would show the wrong colour.
    for (unsigned int i : {0u, 1u, 298u, 599u})
        EXPECT_EQ(gif->getTexture(i).getImage()->getPixel(15, 15), i % 2 ? sf::Color::Blue : sf::Color::Red) << i;
}

TEST_F(GuiAnimations, GifWithoutDelayStillAdvances) {
    writeGif(path("fast.gif"), 2, 2, {0, 0, 0});
    // A delay of 0 would leave no time per frame, so the loader's minimum is expected in its
    // place.
    EXPECT_EQ(SpriteSheetTGUI::loadFromGIF(path("fast.gif"))->getTimeEachSheet(),
              sf::milliseconds(SpriteSheetTGUI::minTimeEachFrameMs));
}

TEST_F(GuiAnimations, BadGifNamesThePathAndTheReason) {
    const std::string missing = path("missing.gif");
    const std::string png = writePng("not_a_gif.png", 4, 4);
    for (const std::string& p : {missing, png}) {
        const std::string error = picture_test::errorOf([&] { SpriteSheetTGUI::loadFromGIF(p); });
        // rfind from position 0 can only match at the start, which makes this a prefix test. The
        // reason that follows is left open: one file is missing, the other exists but is no GIF.
        EXPECT_EQ(error.rfind("Failed to load image " + p + ", Reason: ", 0), 0u) << error;
    }
}

// The declared screen is checked before decoding: stb_image allocates it whole for every frame.
TEST_F(GuiAnimations, GifOfRefusedSizeIsRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::uint16_t width, height;
        std::size_t frames;
        std::optional<std::uint16_t> frameSide;
        const char* reason;
    };
    // The budget counts the declared screen at 4 bytes per pixel, not the pixels a frame covers:
    // 2048 x 2048 x 4 is 16 MiB, so a second frame goes beyond it even when each frame draws a
    // single pixel.
    const Case cases[] = {
        {"no height", 4, 0, 1, std::nullopt, "GIF of 4 x 0 pixels"},
        // stb_image frees its buffers twice on the second frame of such a GIF.
        {"no height, two frames", 4, 0, 2, std::nullopt, "GIF of 4 x 0 pixels"},
        {"no width", 0, 4, 1, std::nullopt, "GIF of 0 x 4 pixels"},
        {"too wide", 2049, 1, 1, std::nullopt, "GIF sides beyond 2048 pixels"},
        {"too high", 1, 2049, 1, std::nullopt, "GIF sides beyond 2048 pixels"},
        // 2 x 16 MiB, from a file of a few dozen bytes.
        {"frames beyond the budget", 2048, 2048, 2, 1, "GIF frames beyond 16 MiB"},
        // 64 x 1 MiB: many small frames on a large screen.
        {"many frames beyond the budget", 512, 512, 64, 1, "GIF frames beyond 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string gif = path("refused.gif");
        // Each case overwrites the same file, as opening the stream for writing empties it first.
        writeGif(gif, c.width, c.height, std::vector<int>(c.frames, 10), c.frameSide);
        EXPECT_EQ(picture_test::errorOf([&] { SpriteSheetTGUI::loadFromGIF(gif); }),
                  "Failed to load image " + gif + ", Reason: " + c.reason);
    }
    // At the side limit, and within the budget.
    writeGif(path("wide.gif"), 2048, 1, {10, 10});
    EXPECT_EQ(SpriteSheetTGUI::loadFromGIF(path("wide.gif"))->getSizeOneSprite(), gui::Vector2u(2048, 1));
    writeGif(path("square.gif"), 2048, 2048, {10}, 1);
    // One full-size frame takes exactly 16 MiB: the budget includes its bound.
    EXPECT_EQ(SpriteSheetTGUI::loadFromGIF(path("square.gif"))->getSizeOneSprite(), gui::Vector2u(2048, 2048));
    writeGif(path("many.gif"), 512, 512, std::vector<int>(16, 10), 1);
    // 16 frames of 1 MiB reach the same bound by their number.
    EXPECT_EQ(SpriteSheetTGUI::loadFromGIF(path("many.gif"))->getTileSizeSheet(), sf::Vector2i(16, 1));
}

TEST_F(GuiAnimations, GifDecodesOnAWorkerWhileTheMainThreadDraws) {
    writeGif(path("worker.gif"), 64, 64, std::vector<int>(30, 4));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    // The async policy is needed: a deferred task would not start before get, and wait_for would
    // report deferred instead of ready, so the loop below would never end.
    auto future = std::async(std::launch::async, SpriteSheetTGUI::loadFromGIF, path("worker.gif"));
    int frames = 0;
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        target.clear(sf::Color::Black);
        target.draw(sf::RectangleShape({8.f, 8.f}));
        target.display();
        ++frames;
    }
    // get also rethrows here whatever the worker threw, so a failed decoding fails the test.
    const auto gif = future.get();
    EXPECT_EQ(gif->getTileSizeSheet(), sf::Vector2i(30, 1));
    EXPECT_EQ(gif->getTimeEachSheet(), sf::milliseconds(40));
    // Uploaded on the main thread at first use.
    ASSERT_NE(gif->getTexture(29).getSfmlTexture(), nullptr);
    EXPECT_EQ(gif->getTexture(29).getSfmlTexture()->getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(target.getTexture().copyToImage().getPixel(1, 1), sf::Color::White);
    (void)frames;
}

TEST_F(GuiAnimations, ItemIconSheetHasOneTexturePerCell) {
    const TextureSheetTGUI items(writePng("items.png", 1100, 1100), {11, 11});
    EXPECT_EQ(items.getNbSheet(), 121u);
    EXPECT_EQ(items.getSizeSheet(), gui::Vector2u(11, 11));
    // Cell 12 of 11 columns is column 1 of row 1, and each cell is 1100 / 11 = 100 pixels wide.
    EXPECT_EQ(items.getSheet(12).getPartRect(), gui::UIntRect(100, 100, 100, 100));
    EXPECT_THROW(items.getSheet(121), std::out_of_range);
}

} // namespace
