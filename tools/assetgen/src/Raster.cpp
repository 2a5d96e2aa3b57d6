/*
 * Draws antialiased shapes onto a canvas of float RGBA pixels. A shape pairs a signed distance
 * function, negative inside, with a bounding box, and the combinators wrap existing distance
 * functions in new ones. A fill walks the pixels of the box, turns distance into coverage, asks
 * the paint for a colour at the pixel centre and composites it over what is there. Colours are
 * kept unpremultiplied, so code that merges pixels has to weight them by alpha itself.
 */
#include "assetgen/Raster.hpp"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

Box inflate(Box b, float d) {
    return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d};
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // The projection is clamped to the two ends below. A zero-length segment takes t = 0 and
    // measures to its single point instead of dividing by zero.
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    const float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

Box boxOf(const std::vector<float>& xy) {
    // The list must hold at least one x, y pair, because the first is read before the loop checks
    // the size.
    Box b{xy[0], xy[1], xy[0], xy[1]};
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        b.x0 = std::min(b.x0, xy[i]);
        b.x1 = std::max(b.x1, xy[i]);
        b.y0 = std::min(b.y0, xy[i + 1]);
        b.y1 = std::max(b.y1, xy[i + 1]);
    }
    return b;
}

} // namespace

Color rgb(int r, int g, int b, int a) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Alpha is left alone, and factors above 1 saturate a channel at 1 instead of overshooting.
Color scaled(Color c, float f) {
    return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a};
}

Color withAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

Shape circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    // Scaled distance: exact on the axes, a fair bound elsewhere for moderate ratios.
    const float m = std::min(rx, ry);
    return {[=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                return (std::sqrt(u * u + v * v) - 1.f) * m;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape rect(float x, float y, float w, float h) {
    return roundRect(x, y, w, h, 0.f);
}

Shape roundRect(float x, float y, float w, float h, float radius) {
    // hx and hy are the half sizes of an inner box shrunk by the radius; growing that box by the
    // radius rounds the corners. The radius should not exceed half the shorter side. A 20 by 10
    // box at the origin with radius 2 gives hx 8 and hy 3, and its sharp corner (20, 10) gets
    // sqrt(8) - 2 = 0.83, which is outside.
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return {[=](float px, float py) {
                const float qx = std::abs(px - cx) - hx, qy = std::abs(py - cy) - hy;
                const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
            },
            {x, y, x + w, y + h}};
}

Shape polygon(std::vector<float> xy) {
    // The box must be taken before the capture below moves the points away.
    const Box b = boxOf(xy);
    return {[xy = std::move(xy)](float px, float py) {
                const size_t n = xy.size() / 2;
                float d = 1e30f;
                bool inside = false;
                // j trails i and starts at the last point, so the closing edge is covered without
                // repeating the first point in the list.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                    d = std::min(d, segmentDistance(px, py, xi, yi, xj, yj));
                    // Each edge crossed by a ray towards larger x flips the flag, so areas
                    // enclosed twice count as outside. The first test also guarantees yi != yj,
                    // which keeps the division valid.
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                return inside ? -d : d;
            },
            b};
}

Shape line(float x0, float y0, float x1, float y1, float width) {
    const float h = width / 2;
    return {[=](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - h; },
            {std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h}};
}

Shape polyline(const std::vector<float>& xy, float width) {
    const float h = width / 2;
    // The lambda holds its own copy of the points, so the shape can outlive the caller's vector.
    // With a single point no segment is measured, d stays huge and nothing is drawn.
    return {[=](float x, float y) {
                float d = 1e30f;
                for (size_t i = 0; i + 3 < xy.size(); i += 2)
                    d = std::min(d, segmentDistance(x, y, xy[i], xy[i + 1], xy[i + 2], xy[i + 3]));
                return d - h;
            },
            inflate(boxOf(xy), h)};
}

Shape regularStar(float cx, float cy, float outer, float inner, int points, float turn) {
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // Subtracting a quarter turn puts the first outer point straight up, as y grows downwards.
        // Five points give ten vertices 36 degrees apart, alternating between the two radii.
        const float a = turn + static_cast<float>(i) * 3.14159265f / points - 3.14159265f / 2;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return polygon(std::move(xy));
}

Shape ring(Shape s, float width) {
    const float h = width / 2;
    // The absolute value makes the old outline the middle of a band, half of it outside the shape,
    // so the box has to grow by h.
    return {[d = s.distance, h](float x, float y) { return std::abs(d(x, y)) - h; }, inflate(s.box, h)};
}

Shape unite(Shape a, Shape b) {
    return {[da = a.distance, db = b.distance](float x, float y) { return std::min(da(x, y), db(x, y)); },
            {std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0), std::max(a.box.x1, b.box.x1),
             std::max(a.box.y1, b.box.y1)}};
}

Shape intersect(Shape a, Shape b) {
    // Boxes that lie apart yield an inverted box, which leaves fill little or nothing to visit;
    // the distance still rejects any pixel it does reach.
    return {[da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), db(x, y)); },
            {std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
             std::min(a.box.y1, b.box.y1)}};
}

Shape subtract(Shape a, Shape b) {
    // Negating the distance turns b inside out. Cutting can only shrink a, so its box remains
    // sufficient.
    return {[da = a.distance, db = b.distance](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.box};
}

Shape moved(Shape s, float dx, float dy) {
    // The query point is shifted back while the box is shifted forward; both must use the same
    // offset or fill would visit the wrong pixels.
    return {[d = s.distance, dx, dy](float x, float y) { return d(x - dx, y - dy); },
            {s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy}};
}

Paint solid(Color c) {
    return [c](float, float) { return c; };
}

Paint linear(float x0, float y0, Color c0, float x1, float y1, Color c1) {
    // The lower bound avoids dividing by zero when both points coincide; the whole paint is then
    // c0.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) { return mix(c0, c1, clamp01(((x - x0) * dx + (y - y0) * dy) / len2)); };
}

Paint radial(float cx, float cy, float r, Color inner, Color outer) {
    return [=](float x, float y) { return mix(inner, outer, clamp01(std::hypot(x - cx, y - cy) / r)); };
}

Canvas::Canvas(int width, int height, Color fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

// Composites s over the stored pixel. Positions off the canvas are ignored, so callers can draw
// partly outside without clipping first.
void Canvas::blend(int x, int y, Color s, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    Color& d = m_pixels[static_cast<size_t>(y) * m_width + x];
    const float sa = clamp01(s.a * coverage);
    if (sa <= 0.f)
        return;
    const float oa = sa + d.a * (1.f - sa);
    if (oa <= 0.f) {
        d = {};
        return;
    }
    // The old colour counts only as far as the new one lets it through, and dividing by the
    // combined alpha returns to unpremultiplied form. Half-opaque white over half-opaque black
    // gives oa 0.75 and k 0.25, so each channel becomes 0.5 / 0.75 = 0.67.
    const float k = d.a * (1.f - sa);
    d = {(s.r * sa + d.r * k) / oa, (s.g * sa + d.g * k) / oa, (s.b * sa + d.b * k) / oa, oa};
}

float Canvas::coverage(const Shape& shape, int x, int y) const {
    // A pixel's half diagonal is about 0.71, so at a distance beyond 0.75 no edge can cross it and
    // one sample settles the matter. This relies on distance functions that do not overstate; one
    // that did would lose its soft edges.
    const float centre = shape.distance(x + 0.5f, y + 0.5f);
    if (centre > 0.75f)
        return 0.f;
    if (centre < -0.75f)
        return 1.f;
    // Near an edge, a 4 by 4 grid of samples gives coverage in steps of 1/16; four samples inside
    // yield 0.25.
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (shape.distance(x + (sx + 0.5f) / 4.f, y + (sy + 0.5f) / 4.f) < 0.f)
                ++inside;
    return inside / 16.f;
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    // The extra pixel on each side keeps partly covered edge pixels in the loop, and clamping to
    // the canvas avoids visiting positions that blend would drop.
    const int x0 = std::max(0, static_cast<int>(std::floor(shape.box.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(shape.box.y0)) - 1);
    const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(shape.box.x1)) + 1);
    const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(shape.box.y1)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float c = coverage(shape, x, y);
            if (c > 0.f)
                blend(x, y, paint(x + 0.5f, y + 0.5f), c * opacity);
        }
}

// Results are written back in place, row by row, so a callback that reads other pixels of the same
// canvas sees some already changed.
void Canvas::map(const std::function<Color(int, int, Color)>& f) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            set(x, y, f(x, y, at(x, y)));
}

void Canvas::clip(const Shape& shape) {
    // The whole canvas is visited, not just the shape's box, because pixels outside the box must
    // lose their alpha too.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            Color c = at(x, y);
            c.a *= coverage(shape, x, y);
            set(x, y, c);
        }
}

// Blending happens as the source is read, so the source should be a different canvas. Offsets may
// be negative.
void Canvas::draw(const Canvas& source, int x, int y, float opacity) {
    for (int sy = 0; sy < source.height(); ++sy)
        for (int sx = 0; sx < source.width(); ++sx)
            blend(x + sx, y + sy, source.at(sx, sy), opacity);
}

// Averages the block of source pixels under each target pixel; both target sizes must be above
// zero. Going from 100 to 40 columns gives a step of 2.5, so target 0 averages columns 0 and 1,
// and target 1 averages 2 to 4.
Canvas Canvas::resized(int width, int height) const {
    Canvas out(width, height);
    const float fx = static_cast<float>(m_width) / width, fy = static_cast<float>(m_height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx0 = static_cast<int>(x * fx), sy0 = static_cast<int>(y * fy);
            // At least one column and row is taken, so enlarging repeats source pixels instead of
            // finding empty blocks.
            const int sx1 = std::max(sx0 + 1, static_cast<int>((x + 1) * fx));
            const int sy1 = std::max(sy0 + 1, static_cast<int>((y + 1) * fy));
            // Alpha-weighted average so transparent neighbours do not darken edges.
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = sy0; sy < std::min(sy1, m_height); ++sy)
                for (int sx = sx0; sx < std::min(sx1, m_width); ++sx) {
                    const Color c = at(sx, sy);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                    ++n;
                }
            // Colour is divided by total alpha but alpha by the pixel count: one opaque red pixel
            // among three clear ones gives pure red at alpha 0.25. A block without alpha keeps the
            // initial fill, which avoids dividing by zero.
            if (n > 0 && a > 0)
                out.set(x, y, {r / a, g / a, b / a, a / n});
        }
    return out;
}

Canvas Canvas::flippedHorizontally() const {
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set(m_width - 1 - x, y, at(x, y));
    return out;
}

sf::Image Canvas::toImage() const {
    sf::Image image;
    image.create(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), sf::Color::Transparent);
    // Clamping comes before the conversion, so a channel above 1 becomes 255 and does not wrap
    // round in eight bits.
    auto q = [](float v) { return static_cast<sf::Uint8>(std::lround(clamp01(v) * 255.f)); };
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const Color c = at(x, y);
            const sf::Uint8 a = q(c.a);
            // Fully transparent pixels carry no colour, which keeps the files reproducible.
            image.setPixel(x, y, a == 0 ? sf::Color(0, 0, 0, 0) : sf::Color(q(c.r), q(c.g), q(c.b), a));
        }
    return image;
}

// Bytes survive a trip through here and toImage unchanged, except for the colour of pixels whose
// alpha is 0.
Canvas Canvas::fromImage(const sf::Image& image) {
    Canvas out(static_cast<int>(image.getSize().x), static_cast<int>(image.getSize().y));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const sf::Color c = image.getPixel(x, y);
            out.set(x, y, rgb(c.r, c.g, c.b, c.a));
        }
    return out;
}

Canvas fitted(const Canvas& source, int w, int h) {
    // The smaller ratio keeps the whole picture visible in proportion, enlarging it if there is
    // room. A 128 by 64 source in a 32 by 32 target gets k 0.25, becomes 32 by 16 and is placed 8
    // rows down.
    const float k = std::min(static_cast<float>(w) / source.width(), static_cast<float>(h) / source.height());
    // The minimum of 1 stops a very thin source from shrinking to no pixels at all.
    const int nw = std::max(1, static_cast<int>(source.width() * k)),
              nh = std::max(1, static_cast<int>(source.height() * k));
    Canvas out(w, h);
    out.draw(source.resized(nw, nh), (w - nw) / 2, (h - nh) / 2);
    return out;
}

} // namespace assetgen
