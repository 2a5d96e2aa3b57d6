#pragma once

#include "gui/Rect.hpp"
#include "gui/String.hpp"
#include "gui/Vector2.hpp"

#include <cstdint>
#include <memory>

namespace sf {
class Image;
class Texture;
} // namespace sf

namespace gui {
namespace detail {
struct ImageData;
}

// An image (or a part of one), optionally nine-sliced by a middle rectangle. A value: copies share
// the decoded pixels. Loading by path or from pixel data is thread-safe and needs no GL context;
// the GPU texture is made at the first draw, on the main thread, once per image and smoothing.
class Texture {
public:
    Texture() = default;
    Texture(const String& id, const UIntRect& partRect = {}, const UIntRect& middleRect = {},
            bool smooth = getDefaultSmooth());
    Texture(const char* id, const UIntRect& partRect = {}, const UIntRect& middleRect = {},
            bool smooth = getDefaultSmooth())
        : Texture(String(id), partRect, middleRect, smooth) {}

    // Throws gui::Exception "Couldn't load <path>" when the file does not decode, or naming the
    // rectangle when it lies outside the image or part. The texture is unchanged on failure.
    void load(const String& id, const UIntRect& partRect = {}, const UIntRect& middleRect = {},
              bool smooth = getDefaultSmooth());
    // Copies size.x * size.y 8-bit RGBA pixels.
    void loadFromPixelData(Vector2u size, const std::uint8_t* rgba, const UIntRect& partRect = {},
                           const UIntRect& middleRect = {}, bool smooth = getDefaultSmooth());

    bool isSet() const { return m_data != nullptr; }
    const String& getId() const { return m_id; }
    // Size of the part (the whole image when no part was given).
    Vector2u getImageSize() const { return {m_partRect.width, m_partRect.height}; }
    const UIntRect& getPartRect() const { return m_partRect; }
    // Relative to the part; the whole part when the texture is not nine-sliced.
    const UIntRect& getMiddleRect() const { return m_middleRect; }
    bool isNineSliced() const;
    bool isSmooth() const { return m_smooth; }
    // Pixel relative to the part; true when its alpha is 0 or it lies outside.
    bool isTransparentPixel(Vector2u pos) const;

    // Main thread only: the GPU texture of the whole image, made on first use; null when the image
    // cannot be uploaded (too large for the GPU: warned once).
    const sf::Texture* getSfmlTexture() const;
    const sf::Image* getImage() const;

    friend bool operator==(const Texture& a, const Texture& b);

    static void setDefaultSmooth(bool smooth);
    static bool getDefaultSmooth();

private:
    void setRects(const UIntRect& partRect, const UIntRect& middleRect, const String& what);

    std::shared_ptr<detail::ImageData> m_data;
    String m_id;
    UIntRect m_partRect;
    UIntRect m_middleRect;
    bool m_smooth = true;
};
} // namespace gui
