#pragma once

// Draws what it is given in the order given, with as few draw calls as that order allows: consecutive sprites of
// one texture, and consecutive untextured triangles, go out as one vertex array when the texture changes, when
// something else must be drawn in between (draw()) and on flush() or destruction. A sprite's quad is made with the
// corners, texture coordinates and transform SFML gives it, so the batch draws the pixels the sprites would.
//
// Given an atlas, a sprite whose texture is in it is drawn from its copy there, so that sprites of different
// pictures join one batch.
//
// A sprite of an opaque atlas picture (TextureAtlas::Entry::opaque()), of an opaque colour and drawn magnified (each
// texel at least a pixel wide) gives only opaque samples of the atlas's first level: blending them or not, with
// the mipmaps or without, gives the same pixels. Runs of such sprites are drawn with blending turned off and
// without the mipmaps, which a software renderer fills several times faster (and, where they cover its tiles
// whole, stops filling what they hide). Drawn a little smaller (down to 1/sqrt(2) of a pixel a texel: an animation
// shrinking a machine, a zoom just out of one texel a pixel), the sampler reads the first two levels alone: such a
// sprite goes out unblended, with the mipmaps, when both are opaque where it reads (TextureAtlas::Entry::
// opaqueLevels). Smaller still, it is blended: runs would break between the two fills at every other picture.
//
// The vertices live in a buffer the caller keeps between frames: once a frame's largest run was held, drawing
// allocates nothing. Everything else is drawn with the default blend mode and no shader.

#include "Graphics/SFML/TextureAtlas.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <vector>

class SpriteBatch {
public:
    SpriteBatch(sf::RenderTarget& target, std::vector<sf::Vertex>& buffer, const TextureAtlas* atlas = nullptr);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // A sprite without a texture draws nothing, as in SFML.
    void add(const sf::Sprite& sprite);
    // Untextured triangles (sf::Triangles) in map coordinates; other primitive types are drawn on their own.
    void add(const sf::VertexArray& vertices);
    // What cannot join a batch: what is held goes out first.
    void draw(const sf::Drawable& drawable, const sf::RenderStates& states = sf::RenderStates::Default);
    // The target with nothing held, for drawing by hand.
    sf::RenderTarget& flushed();
    void flush();

private:
    // How a run goes out: blended, or unblended from the first level alone or with the mipmaps.
    enum class Fill { Blended, OpaqueMagnified, OpaqueMipmapped };

    void use(const sf::Texture* texture, Fill fill);
    Fill fillOf(const TextureAtlas::Entry& entry, const sf::Transform& transform) const;
    void drawOpaque(const sf::RenderStates& states);

    sf::RenderTarget& m_target;
    std::vector<sf::Vertex>& m_vertices;
    const sf::Texture* m_texture = nullptr;
    Fill m_fill = Fill::Blended;
    const TextureAtlas* m_atlas;
    // The last texture looked up in the atlas, and its entry there (null: not in it).
    const sf::Texture* m_lookedUp = nullptr;
    const TextureAtlas::Entry* m_inAtlas = nullptr;
    // The fewest pixels a map unit covers on the target, along either axis.
    float m_viewScale = 0.f;
};
