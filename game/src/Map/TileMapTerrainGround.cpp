/*
 * Builds and draws the ground: one layer of triangles per tile kind, a frame of border lines, and
 * a background of grass and clouds. initGroundVisuals loads the pictures, or only the clouds' size
 * when headless, then rebuilds the lines and layers, and updateVertices stores each layer's
 * geometry in vertex buffers or vertex arrays. draw uses the start tables stored with that
 * geometry to send only the vertices near the view. resizedEventHandler sizes the background after
 * the map and the view, and updateRPS scrolls the clouds using that size.
 */
#include "Map/TileMapTerrain.hpp"

#include "Core/TextureLoader/TextureLoader.hpp"
#include "Map/GroundVertices.hpp"
#include "Utils/common.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The kind also serves as an index into the six textures of initGroundVisuals, so its numeric
// value must stay below 6.
struct GroundPicture {
    TileEnum kind;
    const char* path;
    const char* error;
};

// In loading order.
constexpr std::array<GroundPicture, 6> groundPictures{{
    {TileEnum::WATER, "data/map/water.png", "Couldn't load water texture"},
    {TileEnum::POLAR, "data/map/polar.png", "Couldn't load ice texture"},
    {TileEnum::DIRT, "data/map/dirt.png", "Couldn't load dirt texture"},
    {TileEnum::GRASS, "data/map/grass.png", "Couldn't load grass texture"},
    {TileEnum::SAND, "data/map/sand.png", "Couldn't load sand texture"},
    {TileEnum::STONE, "data/map/stone.png", "Couldn't load stone texture"},
}};

constexpr const char* cloudsPath = "data/map/clouds.png";
constexpr const char* cloudsError = "Couldn't load clouds texture";

// A kind without a row here gets no layer, so its tiles would not be drawn. The thickness goes
// into the layer's TileFade.
struct LayerRow {
    TileEnum kind;
    float fadeThickness;
};

// Drawing order: sand last, over every other kind.
constexpr std::array<LayerRow, 6> layerRows{{
    {TileEnum::WATER, 30.f},
    {TileEnum::POLAR, 30.f},
    {TileEnum::DIRT, 30.f},
    {TileEnum::GRASS, 30.f},
    {TileEnum::STONE, 30.f},
    {TileEnum::SAND, 40.f},
}};

constexpr float borderLineThickness = 20.f;
const sf::Color borderLineColor(0, 100, 0, 255);
// Map pixels per second, to the left.
constexpr float cloudsSpeed = 30.f;

struct GroundTexture {
    std::shared_ptr<const sf::Texture> texture;
    bool opaque = false;
};

// Decodes into an sf::Image first, so the pixels can be inspected in main memory as well as sent
// to the texture.
GroundTexture loadRepeatedTexture(const GroundPicture& picture) {
    sf::Image image;
    auto texture = std::make_shared<sf::Texture>();
    if (!image.loadFromFile(picture.path) || !texture->loadFromImage(image))
        throw std::runtime_error(picture.error);
    texture->setRepeated(true);
    const sf::Uint8* pixels = image.getPixelsPtr();
    const std::size_t count = static_cast<std::size_t>(image.getSize().x) * image.getSize().y;
    bool opaque = true;
    // SFML stores a pixel as four bytes, red, green, blue, alpha, so alpha is at offset 3. One
    // pixel below 255 settles the answer and ends the loop.
    for (std::size_t i = 0; i < count && opaque; ++i)
        opaque = pixels[i * 4 + 3] == 255;
    return {std::move(texture), opaque};
}

// The size a PNG file's header gives, without decoding its pixels; empty when the file is no PNG or names no
// pixels.
std::optional<sf::Vector2u> pngSize(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    // A file shorter than 24 bytes fails here. That length is just enough for the two 4-byte sizes
    // read below, at offsets 16 and 20.
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size()))
        return std::nullopt;
    constexpr std::array<unsigned char, 16> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (!std::equal(signature.begin(), signature.end(), head.begin()))
        return std::nullopt;
    // PNG stores numbers with the high byte first: bytes 0, 0, 4, 0 give 4 << 8 = 1024. Each byte
    // is widened to unsigned 32 bits before the shift, as shifting a promoted int by 24 could
    // reach its sign bit.
    const auto word = [&head](std::size_t at) {
        return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 | std::uint32_t{head[at + 2]} << 8 |
               std::uint32_t{head[at + 3]};
    };
    const sf::Vector2u size(word(16), word(20));
    if (size.x == 0 || size.y == 0)
        return std::nullopt;
    return size;
}

// emplace drops any earlier buffer, so a rebuild starts from a new one. An empty list leaves a
// buffer of zero vertices, which draw passes over.
void fill(std::optional<sf::VertexBuffer>& buffer, const std::vector<sf::Vertex>& list) {
    buffer.emplace(sf::Triangles, sf::VertexBuffer::Static);
    buffer->create(list.size());
    if (!list.empty())
        buffer->update(list.data());
}

// The array's own primitive type is left alone, because draw names sf::Triangles itself when it
// sends these vertices.
void fill(sf::VertexArray& array, const std::vector<sf::Vertex>& list) {
    array.clear();
    array.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        array[i] = list[i];
}

} // namespace

void TileMapTerrain::initGroundVisuals() {
    const bool headless = TextureLoader::get().isHeadless();

    // When headless these stay null, and the layers below are built with null textures.
    std::array<std::shared_ptr<const sf::Texture>, 6> textures{};
    m_groundOpaque = !headless;
    if (!headless)
        for (const GroundPicture& picture : groundPictures) {
            GroundTexture loaded = loadRepeatedTexture(picture);
            textures[static_cast<std::size_t>(picture.kind)] = std::move(loaded.texture);
            // A single picture with a see-through pixel clears the flag for the whole ground, and
            // draw then always paints the background.
            m_groundOpaque = m_groundOpaque && loaded.opaque;
        }
    const auto textureOf = [&](TileEnum kind) { return textures[static_cast<std::size_t>(kind)]; };

    if (headless) {
        // The clouds' wrap needs the picture's width: its header holds it, and decoding a 1024 x 1024 picture
        // at every load would cost more than the rest of the ground.
        const auto clouds = pngSize(cloudsPath);
        if (!clouds)
            throw std::runtime_error(cloudsError);
        m_cloudsTextureSize = *clouds;
    } else {
        m_outTerrainCloudsTexture = std::make_shared<sf::Texture>();
        sf::Texture& clouds = *m_outTerrainCloudsTexture;
        if (!clouds.loadFromFile(cloudsPath))
            throw std::runtime_error(cloudsError);
        clouds.setRepeated(true);
        m_cloudsTextureSize = clouds.getSize();
        // The sprite keeps only a pointer to its texture, so the shared pointer member must hold
        // it for as long as the sprite is drawn. Passing true resets the texture rectangle to the
        // picture's size, so resizedEventHandler has to run after a load for the background to get
        // its full size.
        m_outTerrainCloudsSprite.setTexture(clouds, true);
        m_outTerrainGrassSprite.setTexture(*textureOf(TileEnum::GRASS), true);
    }

    const sf::Vector2f size = getFullSize();
    m_lines.clear();
    const std::array<sf::Vector2f, 4> corners{sf::Vector2f(0.f, 0.f), sf::Vector2f(size.x, 0.f), size,
                                              sf::Vector2f(0.f, size.y)};
    // The modulo joins the last corner back to the first, which closes the frame.
    for (std::size_t i = 0; i < corners.size(); ++i)
        m_lines.emplace_back(corners[i], corners[(i + 1) % corners.size()], Line::Tip::Round, borderLineThickness,
                             borderLineColor, 0.f, sf::Color::Black);

    m_listLayer.clear();
    for (const LayerRow& row : layerRows) {
        Layer& layer = m_listLayer.emplace_back();
        layer.numLayer = 0;
        layer.tileEnum = row.kind;
        layer.tileHandler = TileFade{textureOf(row.kind), row.fadeThickness};
    }
    for (Layer& layer : m_listLayer)
        updateVertices(layer);
}

// The start tables are positions in the vertex lists, so they must be replaced together with the
// vertices. Although the method is const, it changes the layer it is given.
void TileMapTerrain::updateVertices(Layer& layer) const {
    const GroundVertices lists = buildGroundVertices(m_tiles, layer.tileEnum, layer.tileHandler);
    layer.rowStarts = lists.mainRowStarts;
    layer.outlineRowStarts = lists.outlineRowStarts;
    layer.blocksPerRow = lists.blocksPerRow;
    layer.blockStarts = lists.mainBlockStarts;
    layer.outlineBlockStarts = lists.outlineBlockStarts;
    // Without vertex buffers the triangles stay in arrays in main memory, and draw turns to those
    // when a layer's buffer is absent or empty.
    if (TextureLoader::get().isHeadless() || !sf::VertexBuffer::isAvailable()) {
        fill(layer.vertexArrayOutline, lists.outline);
        fill(layer.vertexArray, lists.main);
        LOG_DEBUG(logger, "nb vertices outline for : {} ({})", layer.vertexArrayOutline.getVertexCount(),
                  lists.outline.size());
        LOG_DEBUG(logger, "nb vertices for : {} ({})", layer.vertexArray.getVertexCount(), lists.main.size());
        return;
    }
    fill(layer.vertexBufferOutline, lists.outline);
    LOG_DEBUG(logger, "nb vertices outline for : {} ({})", layer.vertexBufferOutline->getVertexCount(),
              lists.outline.size());
    fill(layer.vertexBuffer, lists.main);
    LOG_DEBUG(logger, "nb vertices for : {} ({})", layer.vertexBuffer->getVertexCount(), lists.main.size());
}

void TileMapTerrain::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The map's own transform is joined first, so the inverse below leads back to map coordinates.
    // The view is the square from (-1, -1) to (1, 1) taken back through both transforms; under a
    // rotation the result is the bounding box, which is larger than what is seen, so nothing
    // visible gets cut.
    states.transform *= getTransform();
    // What the view shows, in the map's own coordinates.
    const sf::FloatRect area = states.transform.getInverse().transformRect(
        target.getView().getInverseTransform().transformRect(sf::FloatRect(-1.f, -1.f, 2.f, 2.f)));
    // Every tile is drawn whole, in an opaque texture: a view inside the map shows nothing of the background.
    const sf::Vector2f size = getFullSize();
    const bool insideMap = m_groundOpaque && area.left >= 0.f && area.top >= 0.f && area.left + area.width <= size.x &&
                           area.top + area.height <= size.y;
    if (!insideMap) {
        target.draw(m_outTerrainGrassSprite, states);
        target.draw(m_outTerrainCloudsSprite, states);
    }
    for (const Line& line : m_lines)
        line.draw(target);
    // Bounded before the conversion: a view of no size, or one far past any land, gives rows and columns that are
    // infinite or not a number (the latter read as the first).
    const auto tileOf = [](float coordinate) {
        // floor, not a plain cast, so that half a tile left of the map gives -1 and not 0.
        const float tile = std::floor(coordinate / tilePx);
        return std::isnan(tile) ? std::ptrdiff_t{0} : static_cast<std::ptrdiff_t>(std::clamp(tile, -1e9f, 1e9f));
    };
    for (const Layer& layer : m_listLayer) {
        // Border pieces reach at most their thickness past their tile; a tile more for rounding.
        const auto margin = static_cast<std::ptrdiff_t>(std::ceil(getBorderThickness(layer.tileHandler) / tilePx)) + 1;
        const auto block = static_cast<std::ptrdiff_t>(GroundVertices::columnBlock);
        // A copy for each layer, so that its texture doesn't carry over to the next one.
        sf::RenderStates layerStates = states;
        const sf::Texture* texture = getHandlerTexture(layer.tileHandler);
        // An outline band is drawn untextured.
        layerStates.texture = std::holds_alternative<TileOutline>(layer.tileHandler) ? nullptr : texture;
        // The tiles in view of one geometry, from its vertex buffer or, without one, its vertex array: in each row
        // in view the column blocks in view, as one draw where they follow each other.
        const auto drawInView = [&](const auto& buffer, const sf::VertexArray& array,
                                    const std::vector<std::size_t>& starts, const std::vector<std::size_t>& blocks) {
            const bool buffered = buffer && buffer->getVertexCount() > 0;
            const std::size_t count = buffered ? buffer->getVertexCount() : array.getVertexCount();
            if (count == 0)
                return;
            const auto draw = [&](std::size_t first, std::size_t n) {
                // Empty runs do occur: the row loop below may flush its initial run of 0 to 0.
                // Returning here also avoids taking the address of array[first] when first equals
                // the vertex count.
                if (n == 0)
                    return;
                if (buffered)
                    target.draw(*buffer, first, n, layerStates);
                else
                    target.draw(&array[first], n, sf::Triangles, layerStates);
            };
            // The row table needs one entry per row plus a final one equal to the vertex count.
            // When it doesn't fit the geometry, everything is drawn, which is slower but complete.
            if (starts.size() < 2 || starts.back() != count) {
                draw(0, count);
                return;
            }
            const auto rows = static_cast<std::ptrdiff_t>(starts.size() - 1);
            // Rows run from firstRow up to, but not including, lastRow. With a margin of 2, a view
            // over rows 5 to 9 draws rows 3 to 11, as lastRow is 9 + 2 + 1 = 12; both ends are
            // held within the table.
            const std::ptrdiff_t firstRow = std::clamp<std::ptrdiff_t>(tileOf(area.top) - margin, 0, rows);
            const std::ptrdiff_t lastRow =
                std::max(firstRow, std::clamp<std::ptrdiff_t>(tileOf(area.top + area.height) + margin + 1, 0, rows));
            // blocksPerRow counts table entries, not blocks: the last entry of a row marks where
            // its last block ends, so there is one block fewer. If the block table doesn't have
            // that shape, the rows in view are drawn at full width.
            const auto perRow = static_cast<std::ptrdiff_t>(layer.blocksPerRow);
            const std::ptrdiff_t lastBlock = perRow - 1;
            if (perRow < 1 || blocks.size() != static_cast<std::size_t>(rows * perRow)) {
                draw(starts[firstRow], starts[lastRow] - starts[firstRow]);
                return;
            }
            const std::ptrdiff_t firstColumn = std::max<std::ptrdiff_t>(tileOf(area.left) - margin, 0);
            const std::ptrdiff_t lastColumn = std::max<std::ptrdiff_t>(tileOf(area.left + area.width) + margin + 1, 0);
            // b0 is the first block to draw and b1 the one after the last. If a block were 16
            // columns, columns 20 up to but not including 40 would give b0 = 1 and b1 = (40 + 15)
            // / 16 = 3, so blocks 1 and 2, covering columns 16 to 47. A view wholly left or right
            // of the map, margin included, makes both equal, and nothing is drawn.
            const std::ptrdiff_t b0 = std::min(firstColumn / block, lastBlock);
            const std::ptrdiff_t b1 = std::clamp((lastColumn + block - 1) / block, b0, lastBlock);
            std::size_t pendingFirst = 0;
            std::size_t pendingEnd = 0;
            for (std::ptrdiff_t r = firstRow; r < lastRow; ++r) {
                const std::size_t begin = blocks[static_cast<std::size_t>(r * perRow + b0)];
                const std::size_t end = blocks[static_cast<std::size_t>(r * perRow + b1)];
                // A row that begins where the pending run ends only lengthens it: 0 to 60 and then
                // 60 to 120 become one draw of 120 vertices, while 10 to 40 and then 70 to 100
                // take two. With the full width in view, all rows thus merge into one draw.
                if (begin != pendingEnd) {
                    draw(pendingFirst, pendingEnd - pendingFirst);
                    pendingFirst = begin;
                }
                pendingEnd = end;
            }
            // The last run has no following row to flush it.
            draw(pendingFirst, pendingEnd - pendingFirst);
        };
        // The outline goes first, so that the layer's main geometry is painted over it.
        drawInView(layer.vertexBufferOutline, layer.vertexArrayOutline, layer.outlineRowStarts,
                   layer.outlineBlockStarts);
        layerStates.texture = texture;
        drawInView(layer.vertexBuffer, layer.vertexArray, layer.rowStarts, layer.blockStarts);
    }
}

// Gives the background the view's proportions and at least 2.5 times the map's size both ways,
// centred on the map. For a 1000 by 500 map and a 1600 by 400 view, 1.6 > 0.8 picks the first
// case: height 2.5 * 500 = 1250, width 1250 / 0.25 = 5000, position (-2000, -375).
void TileMapTerrain::resizedEventHandler(const sf::View& view) {
    const sf::Vector2f map = getFullSize();
    const sf::Vector2f v = view.getSize();
    // An empty map or view has no proportions to follow, and no background.
    if (map.x <= 0.f || map.y <= 0.f || v.x <= 0.f || v.y <= 0.f)
        m_maxSizeBackground = {0.f, 0.f};
    else if (const float ratio = v.y / v.x; v.x / map.x > v.y / map.y)
        m_maxSizeBackground = {2.f * 1.25f * map.y / ratio, 2.f * 1.25f * map.y};
    else
        m_maxSizeBackground = {2.f * 1.25f * map.x, 2.f * 1.25f * map.x * ratio};
    const sf::IntRect rect(0, 0, static_cast<int>(m_maxSizeBackground.x), static_cast<int>(m_maxSizeBackground.y));
    const sf::Vector2f position(map.x / 2.f - m_maxSizeBackground.x / 2.f, map.y / 2.f - m_maxSizeBackground.y / 2.f);
    // The rectangle may exceed the picture, since both textures repeat. Setting the position also
    // discards how far the clouds had scrolled.
    for (sf::Sprite* sprite : {&m_outTerrainGrassSprite, &m_outTerrainCloudsSprite}) {
        sprite->setTextureRect(rect);
        sprite->setPosition(position);
    }
}

// Moves the clouds left and puts them back at start once they are a picture's width past it. With
// a background 2500 wide and a picture 1024 wide, start is -1250 and the return happens at -2274
// or beyond. As the texture repeats each 1024 pixels, a shift of that width shows the same
// pattern.
void TileMapTerrain::updateRPS(sf::Time, sf::Time elapsed) {
    m_outTerrainCloudsSprite.move(-cloudsSpeed * elapsed.asSeconds(), 0.f);
    const float start = -m_maxSizeBackground.x / 2.f;
    if (m_outTerrainCloudsSprite.getPosition().x <= start - static_cast<float>(m_cloudsTextureSize.x))
        m_outTerrainCloudsSprite.setPosition(start, m_outTerrainCloudsSprite.getPosition().y);
}
