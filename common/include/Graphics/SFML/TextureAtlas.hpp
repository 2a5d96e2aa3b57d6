#pragma once

// One texture holding copies of many smaller ones, so that sprites of different pictures can be drawn in one
// call. Built in memory from textures already made (the image files stay as they are); a sprite keeps its own
// texture and rectangle, and a drawer that finds its texture here draws the same cell at its place in the atlas.
//
// Each picture sits at a multiple of `align` texels, with at least `align` texels between pictures filled with
// copies of its edge: the mipmap levels up to log2(align) average each picture's texels alone, as its own texture
// with clamped edges does; only coarser levels, and pictures whose sides do not halve that often, differ slightly.
// The ring of one texel around each picture is always its own edge's copies, also where its neighbour's band
// overlaps its own.
// Smoothed and mipmapped like the sheets. Needs a display.
//
// A picture is opaque when its texels and the ring of texels around it in the atlas are all fully opaque: drawn
// magnified (no mipmap level but the first is sampled), every sample of it is opaque, so it may be drawn without
// blending and without the mipmaps. Drawn smaller, its samples are opaque while every level sampled holds only
// opaque texels where the picture is read: `opaqueLevels` counts those levels from the first (coarser levels
// average the neighbours' bands in; levels the driver made are not read, and count only the first).

#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

class TextureAtlas {
public:
    static constexpr unsigned int align = 64;

    // Packs the textures in the given order while they fit in `maxSide` x `maxSide`; those that do not, and
    // those larger than half of it, are left out. Returns false, holding nothing, when no texture was packed.
    bool build(const std::vector<const sf::Texture*>& textures, unsigned int maxSide = 4096);
    void clear();

    // Null when nothing is packed.
    const sf::Texture* getTexture() const { return m_entries.empty() ? nullptr : m_texture.get(); }
    struct Entry {
        // Where the texture's texel (0, 0) lies in the atlas.
        sf::Vector2f at;
        unsigned int opaqueLevels = 0;
        bool opaque() const { return opaqueLevels > 0; }
    };
    // Null when the texture is not in the atlas.
    const Entry* find(const sf::Texture* texture) const;
    std::size_t size() const { return m_entries.size(); }

private:
    // Made by build() only: in SFML 2.5 even an empty texture opens the display.
    std::unique_ptr<sf::Texture> m_texture;
    std::unordered_map<const sf::Texture*, Entry> m_entries;
};
