/*
 * Loads images, shares them between textures and maps positions on a stretched sprite back to
 * image pixels. A Texture refers to a shared ImageData and adds its own part, middle rectangle and
 * smoothing. Both load methods fill a separate Texture and move it into place at the end, so an
 * exception leaves the old contents. The GPU copy is made later, when getSfmlTexture first needs
 * it, while the decoded image stays for transparency tests.
 */
#include "gui/Texture.hpp"

#include "gui/Exception.hpp"
#include "gui/Sprite.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace gui {
namespace detail {
// Smoothing is a setting of the sf::Texture itself, so smooth and unsmooth users of one image need
// separate GPU copies.
struct ImageData {
    sf::Image image;
    String id;
    // GPU textures, made on the main thread only: [0] not smooth, [1] smooth.
    std::unique_ptr<sf::Texture> gpu[2];
    // Remembers a failure per slot, so that the upload is not retried and the warning not repeated
    // on later calls.
    bool uploadFailed[2]{false, false};
};
} // namespace detail

namespace {
std::atomic<bool> defaultSmooth{true};
std::mutex cacheMutex;
// Guarded by cacheMutex. Weak pointers let an image go with its last Texture; the expired entry
// stays and is refilled by the next load of that id. Two spellings of one path count as two
// images.
std::map<std::u32string, std::weak_ptr<detail::ImageData>> imageCache;

String rectText(const UIntRect& r) {
    return "(" + String::fromNumber(r.left) + ", " + String::fromNumber(r.top) + ", " + String::fromNumber(r.width) +
           ", " + String::fromNumber(r.height) + ")";
}

bool isEmpty(const UIntRect& r) {
    return r.width == 0 || r.height == 0;
}
} // namespace

Texture::Texture(const String& id, const UIntRect& partRect, const UIntRect& middleRect, bool smooth) {
    load(id, partRect, middleRect, smooth);
}

// An empty part means the whole image, and an empty middle the whole part. The middle is relative
// to the part: in a part of 32 by 32 at (32, 0), a middle of (8, 8, 16, 16) fits because 8 + 16 is
// at most 32. The members are set only after both checks.
void Texture::setRects(const UIntRect& partRect, const UIntRect& middleRect, const String& what) {
    const Vector2u size(m_data->image.getSize());
    UIntRect part = isEmpty(partRect) ? UIntRect(0, 0, size.x, size.y) : partRect;
    if (part.left + part.width > size.x || part.top + part.height > size.y)
        throw Exception(("Part rectangle " + rectText(partRect) + " lies outside " + what).toStdString());
    UIntRect middle = isEmpty(middleRect) ? UIntRect(0, 0, part.width, part.height) : middleRect;
    if (middle.left + middle.width > part.width || middle.top + middle.height > part.height)
        throw Exception(
            ("Middle rectangle " + rectText(middleRect) + " lies outside the part of " + what).toStdString());
    m_partRect = part;
    m_middleRect = middle;
}

// Looks in the cache, decodes if nothing alive is there, then looks again under the lock before
// storing. An empty id or an unreadable file throws and adds no cache entry.
void Texture::load(const String& id, const UIntRect& partRect, const UIntRect& middleRect, bool smooth) {
    std::shared_ptr<detail::ImageData> data;
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = imageCache.find(id.toUtf32()); it != imageCache.end())
            data = it->second.lock();
    }
    if (!data) {
        // Decoded outside the lock, so that threads loading different files decode at once.
        auto fresh = std::make_shared<detail::ImageData>();
        if (id.empty() || !fresh->image.loadFromFile(id.toStdString()))
            throw Exception("Couldn't load " + id.toStdString());
        fresh->id = id;
        std::lock_guard lock(cacheMutex);
        std::weak_ptr<detail::ImageData>& cached = imageCache[id.toUtf32()];
        // Another thread's decode of the same file may have come first: every copy shares one image.
        data = cached.lock();
        if (!data) {
            cached = fresh;
            data = std::move(fresh);
        }
    }
    Texture result;
    result.m_data = std::move(data);
    result.m_id = id;
    result.m_smooth = smooth;
    result.setRects(partRect, middleRect, id);
    *this = std::move(result);
}

// Such an image is not cached and has no id. rgba must hold four bytes per pixel, so 1024 for 16
// by 16, and is copied into the image.
void Texture::loadFromPixelData(Vector2u size, const std::uint8_t* rgba, const UIntRect& partRect,
                                const UIntRect& middleRect, bool smooth) {
    if (!rgba || size.x == 0 || size.y == 0)
        throw Exception("Invalid pixel data of size " + String::fromNumber(size.x).toStdString() + "x" +
                        String::fromNumber(size.y).toStdString());
    Texture result;
    result.m_data = std::make_shared<detail::ImageData>();
    result.m_data->image.create(size.x, size.y, rgba);
    result.m_smooth = smooth;
    result.setRects(partRect, middleRect, "pixel data");
    *this = std::move(result);
}

bool Texture::isNineSliced() const {
    return isSet() && !(m_middleRect == UIntRect(0, 0, m_partRect.width, m_partRect.height));
}

// pos is relative to the part, and positions outside it count as transparent. Only an alpha of
// exactly 0 does so inside.
bool Texture::isTransparentPixel(Vector2u pos) const {
    if (!m_data || pos.x >= m_partRect.width || pos.y >= m_partRect.height)
        return true;
    return m_data->image.getPixel(m_partRect.left + pos.x, m_partRect.top + pos.y).a == 0;
}

const sf::Image* Texture::getImage() const {
    return m_data ? &m_data->image : nullptr;
}

// Returns null when there is no image or the upload failed. The copy is stored in the shared data,
// so other textures of the same image and smoothing use it too.
const sf::Texture* Texture::getSfmlTexture() const {
    if (!m_data)
        return nullptr;
    const int slot = m_smooth ? 1 : 0;
    if (m_data->gpu[slot])
        return m_data->gpu[slot].get();
    if (m_data->uploadFailed[slot])
        return nullptr;
    const Vector2u size(m_data->image.getSize());
    const unsigned int maximum = sf::Texture::getMaximumSize();
    auto texture = std::make_unique<sf::Texture>();
    if (size.x > maximum || size.y > maximum || !texture->loadFromImage(m_data->image)) {
        m_data->uploadFailed[slot] = true;
        warn("Image " + (m_id.empty() ? String("from pixel data") : m_id) + " of size " + String::fromNumber(size.x) +
             "x" + String::fromNumber(size.y) + " cannot be uploaded (GPU limit " + String::fromNumber(maximum) +
             "): not drawn");
        return nullptr;
    }
    texture->setSmooth(m_smooth);
    m_data->gpu[slot] = std::move(texture);
    return m_data->gpu[slot].get();
}

// Compares the shared image by identity: two textures made separately from the same pixel data are
// not equal.
bool operator==(const Texture& a, const Texture& b) {
    return a.m_data == b.m_data && a.m_partRect == b.m_partRect && a.m_middleRect == b.m_middleRect &&
           a.m_smooth == b.m_smooth;
}

void Texture::setDefaultSmooth(bool smooth) {
    defaultSmooth = smooth;
}

bool Texture::getDefaultSmooth() {
    return defaultSmooth;
}

// Splits one axis into two ends that keep their image size and a middle that stretches. An image
// of 30 with its middle at 10 to 20, drawn at 100, has its borders at 0, 10, 90 and 100. If the
// ends do not fit they shrink in proportion: drawn at 10 they get 5 each and the middle vanishes.
SliceAxis::SliceAxis(float drawn, float image, float middleStart, float middleSize) {
    float first = middleStart;
    float last = image - middleStart - middleSize;
    src[0] = 0;
    src[1] = middleStart;
    src[2] = middleStart + middleSize;
    src[3] = image;
    if (first + last > drawn && first + last > 0) {
        const float ratio = drawn / (first + last);
        first *= ratio;
        last *= ratio;
    }
    dst[0] = 0;
    dst[1] = first;
    dst[2] = drawn - last;
    dst[3] = drawn;
}

// Finds the span that holds the position and interpolates inside it: with the borders 0, 10, 90
// and 100 above, 50 lies halfway through the middle and gives 15. The last span also takes
// positions at or past the end.
float SliceAxis::toSource(float drawnPos) const {
    for (int i = 0; i < 3; ++i) {
        if (drawnPos < dst[i + 1] || i == 2) {
            const float span = dst[i + 1] - dst[i];
            // Avoids dividing by zero, as for a position at the very end when the last span is
            // empty.
            if (span <= 0)
                return src[i];
            return src[i] + (drawnPos - dst[i]) / span * (src[i + 1] - src[i]);
        }
    }
    return src[3];
}

void Sprite::setTexture(const Texture& texture) {
    m_texture = texture;
    // The size falls back to the image's own, so a different size has to be set after the texture.
    m_size = Vector2f(texture.getImageSize());
}

void Sprite::setOpacity(float opacity) {
    m_opacity = std::clamp(opacity, 0.f, 1.f);
}

// pos is measured on the sprite as drawn, before any opacity: m_opacity has no influence here.
bool Sprite::isTransparentPixel(Vector2f pos) const {
    if (!m_texture.isSet() || pos.x < 0 || pos.y < 0 || pos.x >= m_size.x || pos.y >= m_size.y)
        return true;
    const Vector2u image = m_texture.getImageSize();
    const UIntRect& middle = m_texture.getMiddleRect();
    const SliceAxis ax(m_size.x, static_cast<float>(image.x), static_cast<float>(middle.left),
                       static_cast<float>(middle.width));
    const SliceAxis ay(m_size.y, static_cast<float>(image.y), static_cast<float>(middle.top),
                       static_cast<float>(middle.height));
    // The far edge can map to the image width itself, one past the last column, so the result is
    // limited to the last pixel.
    const auto sx = static_cast<unsigned int>(std::clamp(ax.toSource(pos.x), 0.f, static_cast<float>(image.x) - 1));
    const auto sy = static_cast<unsigned int>(std::clamp(ay.toSource(pos.y), 0.f, static_cast<float>(image.y) - 1));
    return m_texture.isTransparentPixel({sx, sy});
}
} // namespace gui
