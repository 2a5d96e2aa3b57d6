/*
 * Lays out the pictures held by a MemorySink on one tall canvas, in two passes. The first pass
 * walks the folders and the GIFs and collects blocks, each with a height and a drawing function;
 * the second adds up the heights, creates the canvas and lets each block draw at its offset. The
 * maps are read without the sink's mutex, so writers must have finished before paintContactSheet
 * is called.
 */
#include "assetgen/ContactSheet.hpp"

#include "assetgen/BitmapFont.hpp"
#include "assetgen/ItemSheet.hpp"
#include "assetgen/Painting.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace assetgen {

namespace {

constexpr int kWidth = 2560;
constexpr int kThumb = 160;
constexpr int kTileW = 176, kTileH = 184;
const Color kLabel = rgb(235, 235, 240);

// A block of the sheet: drawn later at its vertical offset.
struct Block {
    // The draw function has to stay within this height, or it paints over the block that follows.
    int height;
    std::function<void(Canvas&, int)> draw;
};

// Paints squares of 10 px. Canvas::set does not check its coordinates, so the rectangle must lie
// inside the canvas.
void checker(Canvas& c, int x, int y, int w, int h) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            c.set(x + px, y + py, ((px / 10 + py / 10) % 2) ? rgb(150, 150, 150) : rgb(200, 200, 200));
}

std::string folderOf(const std::string& path) {
    // "entities/chest.png" gives "entities"; a path without a slash is returned whole, because
    // find then yields npos.
    return path.substr(0, path.find('/'));
}
std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Shrinks a sheet to maxWidth if it is wider, but never enlarges it, and lays magenta grid lines
// over it. A 1440 x 96 sheet with a limit of 1056 gets k of about 0.733 and a height of 70.
Canvas gridded(const Canvas& sheet, int columns, int rows, int maxWidth) {
    const float k = std::min(1.f, static_cast<float>(maxWidth) / sheet.width());
    const int w = static_cast<int>(sheet.width() * k), h = static_cast<int>(sheet.height() * k);
    Canvas out(w, h);
    checker(out, 0, 0, w, h);
    out.draw(k < 1.f ? sheet.resized(w, h) : sheet, 0, 0);
    // The last line would fall at x = w, just outside the picture, so it is pulled back to w - 1;
    // the rows below do the same.
    for (int i = 0; i <= columns; ++i)
        out.fill(rect(std::min(w - 1.f, i * static_cast<float>(w) / columns), 0, 1, static_cast<float>(h)),
                 rgb(255, 0, 255));
    for (int j = 0; j <= rows; ++j)
        out.fill(rect(0, std::min(h - 1.f, j * static_cast<float>(h) / rows), static_cast<float>(w), 1),
                 rgb(255, 0, 255));
    return out;
}

} // namespace

Canvas paintContactSheet(const MemorySink& assets) {
    std::vector<Block> blocks;
    auto header = [&](const std::string& text) {
        // The text is captured by value because the block is drawn long after header has returned.
        blocks.push_back(
            {40, [text](Canvas& c, int y) { font::drawText(c, text, 16, y + 12, rgb(255, 220, 120), 3); }});
    };
    std::vector<std::string> folders;
    for (const auto& [path, image] : assets.images)
        if (std::find(folders.begin(), folders.end(), folderOf(path)) == folders.end())
            folders.push_back(folderOf(path));

    for (const std::string& folder : folders) {
        header(folder);
        std::vector<std::string> paths;
        for (const auto& [path, image] : assets.images)
            if (folderOf(path) == folder)
                paths.push_back(path);
        constexpr int perRow = kWidth / kTileW;
        // Rounds up: 14 tiles fit in a row, so 15 pictures need (15 + 13) / 14 = 2 rows.
        const int rows = (static_cast<int>(paths.size()) + perRow - 1) / perRow;
        blocks.push_back({rows * kTileH, [&assets, paths](Canvas& c, int y) {
                              for (size_t i = 0; i < paths.size(); ++i) {
                                  const int x0 = static_cast<int>(i % perRow) * kTileW + 8;
                                  const int y0 = y + static_cast<int>(i / perRow) * kTileH;
                                  checker(c, x0, y0, kThumb, kThumb);
                                  c.draw(fitted(Canvas::fromImage(assets.images.at(paths[i])), kThumb, kThumb), x0, y0);
                                  font::drawText(c, nameOf(paths[i]), x0, y0 + kThumb + 6, kLabel);
                              }
                          }});
        // Sheets in this folder at a readable scale, with their grid.
        for (const SheetGrid& g : animatedSheets())
            if (folderOf(g.path) == folder && assets.images.count(g.path)) {
                const Canvas shown = gridded(Canvas::fromImage(assets.images.at(g.path)), g.columns, g.rows, 1056);
                blocks.push_back({shown.height() + 30, [shown, name = nameOf(g.path)](Canvas& c, int y) {
                                      font::drawText(c, name, 16, y + 4, kLabel, 2);
                                      c.draw(shown, 16, y + 24);
                                  }});
            }
        if (folder == "item" && assets.images.count("item/items.png")) {
            // The limit of 1056 equals 11 columns of 96 px, so a sheet of that size is not shrunk
            // and the numbers below land in their cells.
            Canvas items =
                gridded(Canvas::fromImage(assets.images.at("item/items.png")), itemColumns, itemColumns, 1056);
            for (int cell = 0; cell < itemColumns * itemColumns; ++cell)
                font::drawText(items, std::to_string(cell), (cell % itemColumns) * itemCell + 3,
                               (cell / itemColumns) * itemCell + 3, rgb(255, 255, 0));
            blocks.push_back({items.height() + 30, [items](Canvas& c, int y) {
                                  font::drawText(c, "items.png", 16, y + 4, kLabel, 2);
                                  c.draw(items, 16, y + 24);
                              }});
        }
    }
    if (!assets.gifs.empty()) {
        header("gif");
        for (const auto& [path, gif] : assets.gifs) {
            std::vector<Canvas> frames;
            // Six frames at most: the last starts at 16 + 5 * 408 = 2056 and ends at 2456, within
            // the 2560 px width.
            for (size_t f = 0; f < std::min<size_t>(6, gif.frames.size()); ++f) {
                Canvas frame(gif.width, gif.height);
                for (int y = 0; y < gif.height; ++y)
                    for (int x = 0; x < gif.width; ++x) {
                        // Frames hold palette indices row by row, so each pixel is looked up to
                        // get its colour.
                        const Rgb8 p = gif.palette[gif.frames[f][static_cast<size_t>(y) * gif.width + x]];
                        frame.set(x, y, rgb(p.r, p.g, p.b));
                    }
                frames.push_back(frame.resized(400, 225));
            }
            blocks.push_back({225 + 34, [frames, name = nameOf(path)](Canvas& c, int y) {
                                  font::drawText(c, name, 16, y + 4, kLabel, 2);
                                  for (size_t i = 0; i < frames.size(); ++i)
                                      c.draw(frames[i], 16 + static_cast<int>(i) * 408, y + 26);
                              }});
        }
    }
    // Must agree with the drawing loop below: 8 px above the first block, 8 px after each block,
    // and 8 px left at the bottom.
    int height = 16;
    for (const Block& b : blocks)
        height += b.height + 8;
    Canvas sheet(kWidth, height, rgb(34, 36, 44));
    int y = 8;
    for (const Block& b : blocks) {
        b.draw(sheet, y);
        y += b.height + 8;
    }
    return sheet;
}

} // namespace assetgen
