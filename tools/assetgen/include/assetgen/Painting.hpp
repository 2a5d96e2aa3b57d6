#pragma once

#include "assetgen/Raster.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

enum class Skin { Plain, Wood, Stone, Gold, Bones, Abandoned };

// File word of a skin ("" for the plain picture).
std::string skinWord(Skin skin);

// Fills shape with the skin's look; plain uses base with a soft shade.
void fillSkinned(Canvas& canvas, const Shape& shape, Skin skin, Color base, std::uint32_t seed);
// Desaturates, adds rust stains and cracks over the opaque pixels, and breaks one corner off.
void weather(Canvas& canvas, std::uint32_t seed);

// Small shared drawings.
void drawGear(Canvas& c, float cx, float cy, float r, int teeth, Color color, Color hole);
void drawArrow(Canvas& c, float x0, float y0, float x1, float y1, float width, Color color);
void drawTick(Canvas& c, float cx, float cy, float s, Color color, float progress = 1.f);
void drawChestBox(Canvas& c, float x, float y, float w, float h, Color body, Color band);
void drawCloud(Canvas& c, float cx, float cy, float s, Color color);
void drawCoin(Canvas& c, float cx, float cy, float r);
void drawPadlock(Canvas& c, float cx, float cy, float s, Color body);
void drawHouse(Canvas& c, float cx, float cy, float s, Color wall, Color roof);
void drawPerson(Canvas& c, float cx, float cy, float s, Color color);
Color hue(float h, float s = 1.f, float v = 1.f); // h in [0, 1)

// A picture file drawn by a painter: path relative to the data folder.
struct Picture {
    std::string path;
    std::function<Canvas()> paint;
};

std::vector<Picture> entityPictures();
std::vector<Picture> vehiclePictures();
std::vector<Picture> uiPictures();    // single pictures and animated sheets
std::vector<Picture> worldPictures(); // map textures, clouds, world map icons, particles

// Animated sheets whose frames the contact sheet and checks need to know: path, columns, rows, count.
struct SheetGrid {
    std::string path;
    int columns, rows, frames;
};
const std::vector<SheetGrid>& animatedSheets();

// Help animations: path and frames (480 x 270 canvases).
struct Animation {
    std::string path;
    std::function<std::vector<Canvas>()> paint;
};
std::vector<Animation> helpAnimations();

} // namespace assetgen
