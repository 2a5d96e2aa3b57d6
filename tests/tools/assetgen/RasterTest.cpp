/*
 * Draws shapes and colours on small canvases and compares the pixels with values worked out by
 * hand. Areas are measured by adding up coverage, which tests curves and combined shapes without
 * reference pictures. The other tests cover soft edges, blending, shrinking and the conversion to
 * and from sf::Image.
 */
#include "assetgen/Raster.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace assetgen {
namespace {

// White is drawn on a transparent canvas, so a pixel's alpha is the share of it that the shape
// covers, and the sum is the area in pixels. The shape must fit inside the canvas, or the part
// outside is not counted.
float coveredArea(const Shape& shape, int size) {
    Canvas c(size, size);
    c.fill(shape, rgb(255, 255, 255));
    float area = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            area += c.at(x, y).a;
    return area;
}

struct AreaCase {
    const char* name;
    Shape shape;
    float expected;
};

TEST(Raster, ShapesCoverTheirExactArea) {
    constexpr float pi = 3.14159265f;
    // The expected areas are plain geometry. The rounded rectangle loses (4 - pi) * 400, about
    // 343, from 9600; the line gains two half discs of radius 10 at its ends; the ring's width of
    // 10 is centred on radius 50, so it runs from 45 to 55.
    const AreaCase cases[] = {
        {"circle", circle(100, 100, 60), pi * 60 * 60},
        {"small circle off the grid", circle(40.3f, 51.7f, 9.5f), pi * 9.5f * 9.5f},
        {"ellipse", ellipse(100, 100, 80, 30), pi * 80 * 30},
        {"rectangle", rect(10.5f, 20.25f, 100, 50), 100 * 50},
        {"rounded rectangle", roundRect(20, 20, 120, 80, 20), 120 * 80 - (4 - pi) * 20 * 20},
        {"triangle", polygon({10, 10, 190, 10, 10, 150}), 0.5f * 180 * 140},
        {"concave polygon", polygon({0, 0, 100, 0, 100, 100, 50, 50, 0, 100}), 100 * 100 - 0.5f * 100 * 50},
        {"thick line", line(30, 100, 170, 100, 20), 140 * 20 + pi * 10 * 10},
        {"ring", ring(circle(100, 100, 50), 10), pi * (55 * 55 - 45 * 45)},
        {"union of overlapping squares", unite(rect(0, 0, 100, 100), rect(50, 50, 100, 100)), 2 * 100 * 100 - 50 * 50},
        {"square minus a square", subtract(rect(0, 0, 100, 100), rect(50, 50, 100, 100)), 100 * 100 - 50 * 50},
        {"intersection", intersect(rect(0, 0, 100, 100), rect(50, 50, 100, 100)), 50 * 50},
    };
    for (const AreaCase& c : cases)
        EXPECT_NEAR(coveredArea(c.shape, 200), c.expected, c.expected * 0.01f) << c.name;
}

TEST(Raster, EdgesAreAntiAliased) {
    Canvas c(20, 20);
    // The rectangle ends at x = 15.5, halfway through pixel column 15.
    c.fill(rect(5, 5, 10.5f, 10), rgb(255, 0, 0));
    EXPECT_NEAR(c.at(15, 10).a, 0.5f, 0.07f); // half-covered column
    EXPECT_FLOAT_EQ(c.at(10, 10).a, 1.f);
    EXPECT_FLOAT_EQ(c.at(17, 10).a, 0.f);
}

TEST(Raster, SourceOverBlending) {
    Canvas c(1, 1, rgb(0, 0, 255));
    // Alpha 128 / 255 is 0.502, so red gets that share and the opaque blue beneath keeps 0.498.
    c.blend(0, 0, rgb(255, 0, 0, 128));
    const Color out = c.at(0, 0);
    EXPECT_NEAR(out.r, 0.502f, 0.01f);
    EXPECT_NEAR(out.b, 0.498f, 0.01f);
    EXPECT_FLOAT_EQ(out.a, 1.f);

    Canvas clear(1, 1);
    clear.blend(0, 0, rgb(10, 200, 30, 64));
    EXPECT_NEAR(clear.at(0, 0).g, 200 / 255.f, 1e-4f); // over nothing the colour is kept unpremultiplied
    EXPECT_NEAR(clear.at(0, 0).a, 64 / 255.f, 1e-4f);
}

TEST(Raster, ResizeAveragesOnlyVisibleColour) {
    Canvas c(2, 2);
    c.set(0, 0, rgb(255, 0, 0));
    // One opaque pixel in four gives alpha 0.25, while the red is averaged by alpha and stays 1.
    const Canvas small = c.resized(1, 1);
    EXPECT_FLOAT_EQ(small.at(0, 0).r, 1.f); // transparent neighbours do not darken it
    EXPECT_FLOAT_EQ(small.at(0, 0).a, 0.25f);
}

TEST(Raster, ImageRoundTripKeepsPixelsAndClearsHiddenColour) {
    Canvas c(3, 1);
    c.set(0, 0, rgb(1, 2, 3, 4));
    // Grey with zero alpha: the image must hold zeros here, not the invisible grey.
    c.set(1, 0, {0.5f, 0.5f, 0.5f, 0.f});
    c.set(2, 0, rgb(250, 128, 0));
    const sf::Image image = c.toImage();
    EXPECT_EQ(image.getPixel(0, 0), sf::Color(1, 2, 3, 4));
    EXPECT_EQ(image.getPixel(1, 0), sf::Color(0, 0, 0, 0));
    EXPECT_EQ(Canvas::fromImage(image).toImage().getPixel(2, 0), sf::Color(250, 128, 0));
}

} // namespace
} // namespace assetgen
