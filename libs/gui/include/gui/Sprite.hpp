#pragma once

#include "gui/Texture.hpp"

namespace gui {
// One axis of a nine-slice: where the three source segments land at a drawn size. The borders keep
// their pixel size, or shrink proportionally when the drawn size is smaller than both of them.
struct SliceAxis {
    float src[4]{};
    float dst[4]{};

    SliceAxis(float drawn, float image, float middleStart, float middleSize);
    float toSource(float drawnPos) const;
};

class Sprite {
public:
    Sprite() = default;
    Sprite(const Texture& texture) { setTexture(texture); }

    void setTexture(const Texture& texture);
    const Texture& getTexture() const { return m_texture; }
    bool isSet() const { return m_texture.isSet(); }

    void setSize(Vector2f size) { m_size = size; }
    Vector2f getSize() const { return m_size; }
    void setPosition(Vector2f position) { m_position = position; }
    Vector2f getPosition() const { return m_position; }
    void setOpacity(float opacity);
    float getOpacity() const { return m_opacity; }

    // pos relative to the sprite's top-left at its drawn size; outside the sprite: true.
    bool isTransparentPixel(Vector2f pos) const;

private:
    Texture m_texture;
    Vector2f m_size;
    Vector2f m_position;
    float m_opacity = 1;
};
} // namespace gui
