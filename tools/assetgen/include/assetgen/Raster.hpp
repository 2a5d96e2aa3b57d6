#pragma once

#include <SFML/Graphics/Image.hpp>

#include <functional>
#include <vector>

namespace assetgen {

inline constexpr float kPi = 3.14159265f;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

Color rgb(int r, int g, int b, int a = 255);
Color mix(Color a, Color b, float t);
Color scaled(Color c, float factor); // scales the colour channels, keeps alpha
Color withAlpha(Color c, float a);

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A shape is a signed distance (negative inside) with a bounding box. Combined shapes keep
// |distance| as a lower bound of the true distance, which is all anti-aliasing needs.
struct Shape {
    std::function<float(float, float)> distance;
    Box box;
};

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape rect(float x, float y, float w, float h);
Shape roundRect(float x, float y, float w, float h, float radius);
Shape polygon(std::vector<float> xy); // x0, y0, x1, y1, ...
Shape line(float x0, float y0, float x1, float y1, float width);
Shape polyline(const std::vector<float>& xy, float width);
Shape regularStar(float cx, float cy, float outer, float inner, int points, float turn = 0);
Shape ring(Shape s, float width); // outline of width centred on the edge
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape moved(Shape s, float dx, float dy);

using Paint = std::function<Color(float, float)>;
Paint solid(Color c);
Paint linear(float x0, float y0, Color c0, float x1, float y1, Color c1);
Paint radial(float cx, float cy, float r, Color inner, Color outer);

// Straight-alpha RGBA canvas in floats, blended source-over.
class Canvas {
public:
    Canvas(int width, int height, Color fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    Color at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    void set(int x, int y, Color c) { m_pixels[static_cast<size_t>(y) * m_width + x] = c; }
    void blend(int x, int y, Color c, float coverage = 1.f);

    // Anti-aliased fill: 4 x 4 samples on edge pixels.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.f);
    void fill(const Shape& shape, Color c, float opacity = 1.f) { fill(shape, solid(c), opacity); }
    void stroke(const Shape& shape, float width, Color c) { fill(ring(shape, width), solid(c)); }

    // Applies a function to every pixel (x, y, current colour) -> new colour.
    void map(const std::function<Color(int, int, Color)>& f);
    // Multiplies alpha by the shape's coverage (everything outside becomes transparent).
    void clip(const Shape& shape);
    void draw(const Canvas& source, int x, int y, float opacity = 1.f);
    Canvas resized(int width, int height) const; // area average
    Canvas flippedHorizontally() const;

    sf::Image toImage() const;
    static Canvas fromImage(const sf::Image& image);

private:
    float coverage(const Shape& shape, int x, int y) const;

    int m_width;
    int m_height;
    std::vector<Color> m_pixels;
};

// Fits source into a w x h box keeping its aspect ratio, centred.
Canvas fitted(const Canvas& source, int w, int h);

} // namespace assetgen
