// Pixel checks over the generated run folder, decoded with the client's own decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "Utils/BuildPaths.hpp"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kData = build_paths::binaryDir() / "run" / "data";

// An 8-bit RGBA image stored row by row without padding. A default Picture is 0 by 0, which is how
// load reports failure. at and crop do no bounds check, so callers must stay inside the image.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // Four bytes per pixel: in a picture 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 4 =
    // 48.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    Picture crop(int x0, int y0, int w, int h) const {
        Picture p{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
        // Rows of the crop aren't adjacent in the source, so each is copied on its own.
        for (int y = 0; y < h; ++y)
            std::copy_n(at(x0, y0 + y), w * 4, &p.rgba[static_cast<size_t>(y) * w * 4]);
        return p;
    }
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgba == o.rgba; }
    // Looks at alpha alone, bytes 3, 7, 11 and so on; colour hidden under zero alpha is ignored. A
    // picture without pixels counts as transparent.
    bool transparent() const {
        for (size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 0)
                return false;
        return true;
    }
    // Alpha is part of the key, so the same red, green and blue at two opacities count as two
    // colours. The byte order of the packed integer has no effect on the count.
    size_t distinctColours() const {
        std::set<std::uint32_t> colours;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            std::uint32_t c;
            std::memcpy(&c, &rgba[i], 4);
            colours.insert(c);
        }
        return colours.size();
    }
};

Picture load(const fs::path& file) {
    Picture p;
    int comp = 0;
    // The final 4 asks the decoder for RGBA whatever the file holds, so the rest of the tests can
    // assume four channels.
    stbi_uc* data = stbi_load(file.c_str(), &p.width, &p.height, &comp, 4);
    if (!data)
        return {};
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

// Returns an empty vector when decoding fails. Delays are appended, one per frame in milliseconds,
// so the caller should pass an empty vector to keep the indexes matched.
std::vector<Picture> loadGif(const fs::path& file, std::vector<int>& delays) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    int *d = nullptr, w = 0, h = 0, frames = 0, comp = 0;
    stbi_uc* data =
        stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d, &w, &h, &frames, &comp, 4);
    std::vector<Picture> out;
    if (!data)
        return out;
    // The decoder returns the frames back to back in one buffer, so frame f begins at f * area
    // bytes.
    const size_t area = static_cast<size_t>(w) * h * 4;
    for (int f = 0; f < frames; ++f) {
        out.push_back({w, h, std::vector<std::uint8_t>(data + f * area, data + (f + 1) * area)});
        delays.push_back(d[f]);
    }
    stbi_image_free(data);
    stbi_image_free(d);
    return out;
}

std::vector<fs::path> files(const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kData))
        if (e.is_regular_file() && e.path().extension() == extension)
            out.push_back(e.path());
    // Directory iteration has no specified order; sorting makes runs and their failure messages
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    // Without the generated item sheet the tests are skipped rather than failed, so a build
    // without the assets target can still run the suite.
    void SetUp() override {
        if (!fs::exists(kData / "item" / "items.png"))
            GTEST_SKIP() << "run folder not assembled: build the assets target";
    }
};

TEST_F(ContentTest, EveryPictureDecodesHasColoursAndIsUnique) {
    const auto pngs = files(".png");
    // An exact count, so adding or removing a picture means changing this number as well.
    ASSERT_EQ(pngs.size(), 226u);
    std::map<std::size_t, fs::path> seen; // hash of pixels -> file
    for (const fs::path& file : pngs) {
        const Picture p = load(file);
        ASSERT_GT(p.width, 0) << file << ": " << stbi_failure_reason();
        EXPECT_GE(p.distinctColours(), 8u) << file;
        // The size is mixed in because equal bytes can form different shapes: 2 by 8 adds 2 * 31 +
        // 8 = 70, and 4 by 4 adds 128.
        const std::size_t h =
            std::hash<std::string>{}(std::string(p.rgba.begin(), p.rgba.end())) ^ (p.width * 31u + p.height);
        const auto [it, fresh] = seen.emplace(h, file);
        // An equal hash is only a hint. The earlier file is decoded again and compared pixel by
        // pixel, so a chance collision doesn't fail the test, and only hashes need to stay in
        // memory.
        if (!fresh) {
            EXPECT_FALSE(load(it->second) == p) << file << " is identical to " << it->second;
        }
    }
}

TEST_F(ContentTest, ItemCellsAreFilledAndPairwiseDifferent) {
    const Picture sheet = load(kData / "item" / "items.png");
    ASSERT_EQ(sheet.width, 1056);
    std::vector<Picture> cells;
    // The 117 cells lie 11 to a row, which matches the width of 11 * 96 = 1056. Cell 116 is column
    // 6, row 10, so its corner is at (576, 960).
    for (int cell = 0; cell <= 116; ++cell) {
        cells.push_back(sheet.crop((cell % 11) * 96, (cell / 11) * 96, 96, 96));
        EXPECT_FALSE(cells.back().transparent()) << "cell " << cell;
        EXPECT_GE(cells.back().distinctColours(), 8u) << "cell " << cell;
    }
    // Starting b after a compares each pair once and never a cell with itself.
    for (size_t a = 0; a < cells.size(); ++a)
        for (size_t b = a + 1; b < cells.size(); ++b)
            EXPECT_FALSE(cells[a] == cells[b]) << "cells " << a << " and " << b;
}

// Compares neighbouring frames only, so a picture may come back later in an animation. The step
// from the last frame to the first isn't compared.
TEST_F(ContentTest, EveryFrameDiffersFromThePreviousOne) {
    struct Sheet {
        const char* path;
        int columns, rows, frames, cell;
    };
    // In each entry frames equals columns * rows, so the grid has no unused cells. A new sheet
    // must match its file's exact pixel size, which is asserted before cropping.
    const Sheet sheets[] = {
        {"ui/ss_trash.png", 5, 8, 40, 96},         {"ui/rotate_anim.png", 11, 11, 121, 96},
        {"ui/ok_anim.png", 3, 13, 39, 96},         {"ui/swap_anim.png", 8, 6, 48, 96},
        {"ui/loading.png", 6, 7, 42, 96},          {"entities/belts_S_N.png", 15, 1, 15, 96},
        {"entities/belts_S_E.png", 15, 1, 15, 96}, {"entities/belts_S_W.png", 15, 1, 15, 96},
        {"particles/smokes.png", 5, 2, 10, 128},
    };
    for (const Sheet& s : sheets) {
        const Picture p = load(kData / s.path);
        ASSERT_EQ(p.width, s.columns * s.cell) << s.path;
        ASSERT_EQ(p.height, s.rows * s.cell) << s.path;
        for (int f = 1; f < s.frames; ++f) {
            // Frames run left to right, then down: frame 13 of a sheet with 5 columns is column 3,
            // row 2.
            auto frame = [&](int i) {
                return p.crop((i % s.columns) * s.cell, (i / s.columns) * s.cell, s.cell, s.cell);
            };
            EXPECT_FALSE(frame(f) == frame(f - 1)) << s.path << " frame " << f;
        }
    }
    for (const fs::path& file : files(".gif")) {
        std::vector<int> delays;
        const auto frames = loadGif(file, delays);
        // A file that fails to decode gives no frames and stops here. At 100 ms a frame, 16 to 32
        // frames last 1.6 to 3.2 seconds.
        ASSERT_GE(frames.size(), 16u) << file;
        ASSERT_LE(frames.size(), 32u) << file;
        for (size_t f = 0; f < frames.size(); ++f) {
            EXPECT_EQ(delays[f], 100) << file << " frame " << f;
            EXPECT_EQ(frames[f].width, 480) << file;
            EXPECT_EQ(frames[f].height, 270) << file;
            if (f > 0) {
                EXPECT_FALSE(frames[f] == frames[f - 1]) << file << " frame " << f;
            }
        }
    }
}

// Mean absolute channel difference between column a and column b (or rows, when byRow).
double step(const Picture& p, int a, int b, bool byRow) {
    // Differences are summed over four channels and divided by the number of pixels, so lines that
    // differ by 2 in each channel give 8. The bytes are promoted to int before subtracting, so a
    // negative difference doesn't wrap.
    double sum = 0;
    const int n = byRow ? p.width : p.height;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* u = byRow ? p.at(i, a) : p.at(a, i);
        const std::uint8_t* v = byRow ? p.at(i, b) : p.at(b, i);
        for (int c = 0; c < 4; ++c)
            sum += std::abs(u[c] - v[c]);
    }
    return sum / n;
}

TEST_F(ContentTest, RepeatingTexturesHaveNoSeam) {
    for (const char* name : {"water", "polar", "dirt", "grass", "sand", "stone", "clouds"}) {
        const Picture p = load(kData / "map" / (std::string(name) + ".png"));
        ASSERT_GT(p.width, 0) << name;
        for (bool byRow : {false, true}) {
            const int n = byRow ? p.height : p.width;
            // The texture sets its own tolerance: the step across the wrap, from the last line to
            // the first, may be no larger than the roughest step between neighbours inside. If
            // that is 12, a wrap step of 9 passes and 15 fails.
            double roughest = 0;
            for (int i = 0; i + 1 < n; ++i)
                roughest = std::max(roughest, step(p, i, i + 1, byRow));
            EXPECT_LE(step(p, n - 1, 0, byRow), roughest) << name << (byRow ? " rows" : " columns");
        }
    }
}

TEST_F(ContentTest, TilesOutsideFootprintsAreTransparent) {
    // Footprints that are not full rectangles, rows from the north, '#' a footprint tile.
    const std::map<std::string, std::vector<std::string>> footprints = {
        {"veh_ass", {".####.", "######", "######", "######", "######", ".####."}},
        {"orchard", {".####.", "######", "######", "######", "######", ".####."}},
        {"parts_ass", {".#####", ".#####", ".#####", "######", "######", "######", "######", ".#####", ".#####"}},
        {"painter", {"####.", "#####", "#####", "#####", "#####", "#####"}},
        {"ranch", {".######.", "########", "########", "########", "########", "########", "...#####", "....###."}},
        {"furnace_0", {"..##", "...#", "...#", "..##", "###.", "####", "####", "####"}},
        {"quality_improver", {"...#####.", "##.######", "#########", "#########", "###.#####", ".....####"}},
        {"vegetal_drill", {".####..", ".####..", "#######", "#######", "#######", "######.", "######."}},
        {"terrain_drill", {"..##...", "..##...", "..#####", "#######", "#######", "...#...", "...#..."}},
        {"petrol_pump", {".####.", ".####.", ".#####", ".#####", "######", "######"}},
    };
    // The empty entry is the plain picture. Not each kind has each skin, so combinations without a
    // file are passed over below.
    const std::vector<std::string> skins = {"", "_wood", "_stone", "_gold", "_bones", "_abandoned"};
    for (const auto& [kind, rows] : footprints)
        for (const std::string& skin : skins) {
            const fs::path file = kData / "entities" / (kind + skin + ".png");
            if (!fs::exists(file))
                continue;
            const Picture p = load(file);
            // The strings also fix the picture's size at 96 pixels a tile: furnace_0, 4 wide and 8
            // high, must be 384 by 768. This has to hold before tiles are cropped.
            ASSERT_EQ(p.width, static_cast<int>(rows[0].size()) * 96) << file;
            ASSERT_EQ(p.height, static_cast<int>(rows.size()) * 96) << file;
            for (size_t ty = 0; ty < rows.size(); ++ty)
                for (size_t tx = 0; tx < rows[ty].size(); ++tx) {
                    const Picture tile = p.crop(static_cast<int>(tx) * 96, static_cast<int>(ty) * 96, 96, 96);
                    // A '.' tile must have zero alpha throughout, while a '#' tile needs just one
                    // pixel that shows, so partly filled edge tiles pass.
                    if (rows[ty][tx] == '.') {
                        EXPECT_TRUE(tile.transparent()) << file << " tile " << tx << "," << ty;
                    } else {
                        EXPECT_FALSE(tile.transparent()) << file << " tile " << tx << "," << ty;
                    }
                }
        }
}

// A region that is one colour, or fully transparent, looks the same at whatever size it is
// stretched to.
TEST_F(ContentTest, StretchableMiddlesStretchCleanly) {
    struct Middle {
        const char* path;
        int x, y, w, h;
        bool transparent; // otherwise one plain colour
    };
    const Middle middles[] = {
        {"ui/selector.png", 30, 30, 40, 40, true},
        {"ui/bg_button.png", 5, 5, 188, 188, false},
        {"ui/bg_button_unchecked.png", 5, 5, 188, 188, false},
    };
    for (const Middle& m : middles) {
        const Picture middle = load(kData / m.path).crop(m.x, m.y, m.w, m.h);
        if (m.transparent) {
            EXPECT_TRUE(middle.transparent()) << m.path;
        } else {
            EXPECT_EQ(middle.distinctColours(), 1u) << m.path;
        }
    }
}

TEST_F(ContentTest, ArrowsPointTheirWay) {
    // More ink on the pointing side's tip column than on the tail's: east for ARROW, west for BACK_ARROW.
    auto columnInk = [](const Picture& p, int x) {
        // Counts pixels with alpha above 128, so the faint pixels of a smoothed edge don't add
        // height.
        int ink = 0;
        for (int y = 0; y < p.height; ++y)
            ink += p.at(x, y)[3] > 128;
        return ink;
    };
    const Picture arrow = load(kData / "ui/arrow.png"), back = load(kData / "ui/back_arrow.png");
    EXPECT_GT(columnInk(arrow, 75), columnInk(arrow, 40)); // the head is taller than the shaft
    EXPECT_GT(columnInk(back, 40), columnInk(back, 100));
    // Integer division, so this accepts ratios from 2 up to but not including 3.
    EXPECT_EQ(back.width / back.height, 2);
    // ARROW's stretchable shaft, x 20-71, has every column alike.
    for (int x = 21; x < 71; ++x)
        EXPECT_TRUE(arrow.crop(x, 0, 1, 120) == arrow.crop(20, 0, 1, 120)) << "column " << x;
}

} // namespace
