/*
 * Exercises the TextureLoader singleton: its cache of texture sheets keyed by path, the item
 * sheet, and the shaders kept per dye. The loader reads relative paths, so the fixture moves the
 * working directory into a fresh folder where the tests write the images and shader sources they
 * need. The singleton outlives a test and is therefore freed both before and after. Cache hits
 * show as equal addresses and as log messages that are not repeated, failures as error text.
 */
#include "Core/TextureLoader/TextureLoader.hpp"

#include "Utils/Logging.hpp"

#include "../../Graphics/PictureTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using picture_test::errorOf;
using picture_test::writePng;

// Runs each test inside a fresh folder holding its own "data" tree, with an empty cache. Creates textures: Xvfb.
class TextureLoaderTest : public picture_test::FolderTest {
protected:
    // The base class has to run first, since folder() is used right after it. The old directory is
    // saved before the change so that TearDown can return to it.
    void SetUp() override {
        FolderTest::SetUp();
        m_previous = fs::current_path();
        fs::current_path(folder());
        TextureLoader::get().free();
    }
    // Undoes SetUp in reverse order: the process leaves the folder before the base class finishes
    // with it.
    void TearDown() override {
        TextureLoader::get().free();
        fs::current_path(m_previous);
        FolderTest::TearDown();
    }

    static void writeText(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream truncates the file and closes it at the end of the statement, so a
        // second call replaces the content and the loader can read it at once. The shader test
        // relies on that to break its vertex shader.
        std::ofstream(path) << text;
    }

    // Counts records whose whole message is equal to the text, not those that merely contain it.
    static std::size_t count(const Logging::Capture& capture, const std::string& message) {
        std::size_t n = 0;
        for (const auto& record : capture.records())
            n += record.message == message;
        return n;
    }

private:
    fs::path m_previous;
};

TEST_F(TextureLoaderTest, SamePathGivesTheSameSheetLoadedOnce) {
    writePng("data/entities/chest.png", 96, 96);
    Logging::Capture capture;
    const TextureSheetSFML& first = TextureLoader::get().requestTextureSheetSFML("data/entities/chest.png");
    const TextureSheetSFML& second = TextureLoader::get().requestTextureSheetSFML("data/entities/chest.png");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(count(capture, "Requested a new texture: data/entities/chest.png"), 1u);
    EXPECT_EQ(count(capture, "data/entities/chest.png is loaded !"), 1u);
}

TEST_F(TextureLoaderTest, GridComesFromTheTableOfMultiCellImages) {
    struct Case {
        const char* path;
        sf::Vector2u grid;
    };
    // The table is searched by path text: belts_S_N.png has 15 columns under its plain path but a
    // 1 by 1 grid with "./" in front. An image unknown to the table also gets 1 by 1.
    for (const Case& c : {Case{"data/entities/belts_S_N.png", {15, 1}}, Case{"data/entities/belts_S_W.png", {15, 1}},
                          Case{"data/particles/smokes.png", {5, 2}}, Case{"data/entities/new_kind.png", {1, 1}},
                          Case{"./data/entities/belts_S_N.png", {1, 1}}}) {
        // The same 150 by 20 size is used for each image, so the differing grids cannot come from
        // the pixels.
        writePng(c.path, 150, 20);
        const TextureSheetSFML& sheet = TextureLoader::get().requestTextureSheetSFML(c.path);
        EXPECT_EQ(sheet.getSizeSheet(), c.grid) << c.path;
    }
}

// Both spellings lead to one file on disk, yet the cache does not normalise paths and keeps two
// sheets. Callers share a sheet only if they spell its path alike.
TEST_F(TextureLoaderTest, KeyIsThePathTextCharacterForCharacter) {
    writePng("data/entities/chest.png", 8, 8);
    const auto& plain = TextureLoader::get().requestTextureSheetSFML("data/entities/chest.png");
    const auto& dotted = TextureLoader::get().requestTextureSheetSFML("./data/entities/chest.png");
    EXPECT_NE(&plain, &dotted);
}

TEST_F(TextureLoaderTest, MissingFileFailsEachTimeUntilItExists) {
    const fs::path path = "data/vehicle/van.png";
    // Two tries, because a failed load must not leave an entry behind: the second has to fail with
    // the same message, and the request after the file is written has to load it.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(errorOf([&] { TextureLoader::get().requestTextureSheetSFML(path); }),
                  "Couldn't load data/vehicle/van.png");
    writePng(path, 16, 16);
    EXPECT_EQ(TextureLoader::get().requestTextureSheetSFML(path).getTexture().getSize(), sf::Vector2u(16, 16));
}

TEST_F(TextureLoaderTest, SheetsStayInPlaceWhileTheCacheGrows) {
    writePng("data/entities/a.png", 4, 4);
    const TextureSheetSFML* first = &TextureLoader::get().requestTextureSheetSFML("data/entities/a.png");
    // Callers hold on to references, so a sheet must keep its address while forty more entries
    // make the cache grow.
    for (int k = 0; k < 40; ++k) {
        const std::string path = "data/entities/b" + std::to_string(k) + ".png";
        writePng(path, 4, 4);
        TextureLoader::get().requestTextureSheetSFML(path);
    }
    EXPECT_EQ(first, &TextureLoader::get().requestTextureSheetSFML("data/entities/a.png"));
}

TEST_F(TextureLoaderTest, ItemSheetIsElevenByEleven) {
    EXPECT_EQ(errorOf([] { TextureLoader::get().loadTextureItems(); }), "Couldn't load data/item/items.png");
    writePng("data/item/items.png", 1100, 1100);
    TextureLoader::get().loadTextureItems();
    const TextureSheetSFML& items = TextureLoader::get().getTextureItemsSFML();
    EXPECT_EQ(items.getSizeSheet(), sf::Vector2u(11, 11));
    // 1100 pixels over 11 cells make cells of 100. Index 12 is 1 * 11 + 1, so column 1 of row 1,
    // which starts at (100, 100).
    EXPECT_EQ(items.getSheet(12), sf::IntRect(100, 100, 100, 100));
}

TEST_F(TextureLoaderTest, FreeGivesAnEmptyCache) {
    writePng("data/entities/chest.png", 8, 8);
    TextureLoader::get().requestTextureSheetSFML("data/entities/chest.png");
    TextureLoader::get().free();
    // Capturing starts after free, so the one message counted can only come from the request that
    // follows it.
    Logging::Capture capture;
    TextureLoader::get().requestTextureSheetSFML("data/entities/chest.png");
    EXPECT_EQ(count(capture, "Requested a new texture: data/entities/chest.png"), 1u);
}

// A null shader means drawing without one. The log stays empty as well, so the loader gives up
// before it asks for a shader file.
TEST_F(TextureLoaderTest, WithoutShaderSupportEveryDyeIsDrawnPlainly) {
    TextureLoader::get().setShaderAvailability([] { return false; });
    Logging::Capture capture;
    for (DyeEnum dye : allDyes)
        EXPECT_EQ(TextureLoader::get().requestShader(dye), nullptr);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(TextureLoaderTest, ShaderIsCompiledOncePerDye) {
    if (!sf::Shader::isAvailable())
        GTEST_SKIP() << "no shader support on this display";
    const std::string vert = "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;"
                             " gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0; gl_FrontColor = gl_Color; }";
    const std::string frag = "uniform sampler2D texture;"
                             " void main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy) * gl_Color; }";
    writeText("data/shaders/minimal.vert", vert);
    writeText("data/shaders/red.frag", frag);
    // This file exists but does not compile, while multicolor.frag is not written at all. Both
    // cases end in the same message.
    writeText("data/shaders/glitchy.frag", "this is not a shader");

    Logging::Capture capture;
    sf::Shader* red = TextureLoader::get().requestShader(DyeEnum::RED);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(TextureLoader::get().requestShader(DyeEnum::RED), red);
    EXPECT_EQ(count(capture, "Requested a new shader: data/shaders/red.frag"), 1u);

    EXPECT_EQ(errorOf([] { TextureLoader::get().requestShader(DyeEnum::GLITCHY); }),
              "Couldn't load data/shaders/glitchy.frag");
    EXPECT_EQ(errorOf([] { TextureLoader::get().requestShader(DyeEnum::MULTICOLOR); }),
              "Couldn't load data/shaders/multicolor.frag");
    // A broken vertex shader is reported under the fragment shader's name.
    writeText("data/shaders/minimal.vert", "broken");
    // A dye not requested before is needed here: RED is already cached and would be returned
    // without reading the broken vertex shader.
    writeText("data/shaders/distortion.frag", frag);
    EXPECT_EQ(errorOf([] { TextureLoader::get().requestShader(DyeEnum::DISTORTION); }),
              "Couldn't load data/shaders/distortion.frag");
}

} // namespace
