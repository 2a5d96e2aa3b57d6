#pragma once

// A texture's mipmap levels made on the CPU, down to 1 x 1 at the sizes GL gives the levels (each side halved,
// rounded down, at least 1): each texel is the bilinear sample of the level above at its centre, as the driver's
// blit takes it (the rounded average of 2 x 2 texels where the side above is even). glGenerateMipmap draws each
// level through the driver's blitter, which a software renderer compiles anew in every process for each kind of
// texture (the sides a power of two or not): about a twentieth of a second per kind, against a millisecond here.

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <vector>

namespace mipmaps {

// The levels below `image`, largest first; none for a 1 x 1 or empty image.
std::vector<sf::Image> levelsBelow(const sf::Image& image);

// Gives `texture`, just loaded from `image` and smoothed, those levels and samples them when it is drawn smaller
// (between the two nearest levels). SFML does not know of them: the texture must not be updated, copied or
// smoothed again after. False, the texture unchanged, when its first level is not of the image's size (a driver
// that pads textures to powers of two): glGenerateMipmap is then the way.
bool generate(sf::Texture& texture, const sf::Image& image);
// The same with the levels levelsBelow(image) gave, for a caller that reads them too.
bool generate(sf::Texture& texture, const sf::Image& image, const std::vector<sf::Image>& levels);

} // namespace mipmaps
