/*
 * Works out which items a collector draws from the map around it, how many steps each one takes
 * and which are ready to hand over. updateBGResourceCollected lays down the zone, a circle or a
 * list of tile squares depending on the info's parameter. updateAllResourceIn reads that zone, so
 * it has to run second whenever the entity has moved or turned. Its scan fills m_prods, the state
 * shared by giveItem, the GUI methods and the saved form, and countdowns already under way are
 * carried over to the new list.
 */
#include "Components/C_ResourceCollector.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Scenes/LandCore.hpp"
#include "Systems/InfoWindowHooks.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace {

const sf::Color zoneColor(80, 80, 255, 125);
const sf::Color inColor(0, 255, 0, 150);
const sf::Color outColor(255, 0, 0, 150);

// SFML draws a positive outline outside the rectangle, so the 3 px border surrounds the sprite or
// tile without covering it. The outline colour is left to the caller.
sf::RectangleShape candidateShape(const sf::FloatRect& rect) {
    sf::RectangleShape shape({rect.width, rect.height});
    shape.setPosition(rect.left, rect.top);
    shape.setFillColor(sf::Color::Transparent);
    shape.setOutlineThickness(3.f);
    return shape;
}

sf::RectangleShape tileSquare(sf::Vector2i tile) {
    sf::RectangleShape shape({96.f, 96.f});
    shape.setPosition(static_cast<float>(tile.x) * 96.f, static_cast<float>(tile.y) * 96.f);
    return shape;
}

// Rates per item in the order the scan first met each item.
class RateTable {
public:
    // Adds up rates, not steps, because several sources of one item work side by side: two sources
    // of 200 steps give 0.5 + 0.5 = 1, the same as a single source of 100 steps. Each item is kept
    // once, so the scan ends with one production entry per item.
    void add(const ItemTypeMetaData& itmd, std::uint32_t steps) {
        const double rate = 100.0 / static_cast<double>(steps);
        for (auto& [item, r] : m_rates) {
            if (item == itmd) {
                r += rate;
                return;
            }
        }
        m_rates.emplace_back(itmd, rate);
    }
    const std::vector<std::pair<ItemTypeMetaData, double>>& rates() const { return m_rates; }

private:
    std::vector<std::pair<ItemTypeMetaData, double>> m_rates;
};

// Has to be asked before getTileEnum, which takes unsigned coordinates: a tile at x = -1 would
// otherwise turn into column 4294967295.
bool inMap(sf::Vector2i tile, const TileMapTerrain& tm) {
    const sf::Vector2i n = tm.getNbTile();
    return tile.x >= 0 && tile.y >= 0 && tile.x < n.x && tile.y < n.y;
}

} // namespace

C_ResourceCollector::C_ResourceCollector(std::shared_ptr<const ResourceCollectorInfo> info,
                                         std::optional<QualityEnum> quality, ecs::entity entity,
                                         std::reference_wrapper<LandCore> sc)
    : m_sc(sc), m_entity(entity), m_resourceCollectorInfo(std::move(info)), m_quality(quality) {}

void C_ResourceCollector::updateBGResourceCollected() {
    const ecs::registry& reg = m_sc.get().getRegistry();
    const C_Tileable& c_tileable = reg.get<C_Tileable>(m_entity);
    const sf::Vector2i p = c_tileable.getPosTile();
    const auto& footprint = c_tileable.getTileSheet().getRelativesTiles();
    const sf::Vector2u e = MyMaths::getTileSizeAbs(footprint);
    const sf::Vector2i t = MyMaths::getTopLeftCoo(footprint);
    const auto param = m_resourceCollectorInfo->getParamAreaCollected(m_quality);
    // A float parameter means a circular zone around the middle of the footprint. With the entity
    // at x = 10, a leftmost offset of -1 and an extent of 3 tiles, the centre is 9 * 96 + 3 * 96 /
    // 2 = 1008.
    if (const float* r = std::get_if<float>(&param)) {
        m_originAreaRadiusMode = {static_cast<float>(p.x + t.x) * 96.f + static_cast<float>(e.x) * 96.f / 2.f,
                                  static_cast<float>(p.y + t.y) * 96.f + static_cast<float>(e.y) * 96.f / 2.f};
        m_circleShapeRadiusMode.setRadius(*r);
        // Moving the shape's origin to the circle's middle lets setPosition take the centre
        // instead of the top left corner.
        m_circleShapeRadiusMode.setOrigin(*r, *r);
        m_circleShapeRadiusMode.setPosition(m_originAreaRadiusMode);
        m_circleShapeRadiusMode.setFillColor(zoneColor);
        return;
    }
    const auto& matrix = std::get<MatrixResourceCollectorTiled>(param);
    std::uint32_t nbRota = 0;
    // The relative tiles are laid out for the S_N orientation, so the zone is turned by the number
    // of quarter turns from S_N to the present one. An entity without C_Orientation keeps the
    // layout as it is.
    if (const auto* c_ori = reg.try_get<C_Orientation>(m_entity)) {
        const std::optional<std::uint32_t> turns = Orientation::S_N.getNb90Rot(c_ori->getOrientation());
        QM_ASSERT(turns);
        nbRota = *turns;
    }
    m_listRSBgCollected.clear();
    for (sf::Vector2i v : matrix.relativeCoos) {
        // Each pass turns the offset a quarter clockwise on screen, where y points down: (0, -1),
        // above the entity, becomes (1, 0), to its right, then (0, 1) below it.
        for (std::uint32_t k = 0; k < nbRota; ++k)
            v = {-v.y, v.x};
        sf::RectangleShape square = tileSquare(p + v);
        square.setFillColor(zoneColor);
        m_listRSBgCollected.push_back(std::move(square));
    }
}

// The comparison is strict, so a point lying exactly on the circle is outside. It measures from
// m_originAreaRadiusMode, which is only up to date after updateBGResourceCollected.
bool C_ResourceCollector::isInRadius(float radius, sf::Vector2f point) const {
    return MyMaths::getDistance(m_originAreaRadiusMode, point) < radius;
}

void C_ResourceCollector::updateAllResourceIn() {
    LandCore& sc = m_sc.get();
    const ecs::registry& reg = sc.getRegistry();
    const TileMapTerrain& tm = sc.getTileMap();
    m_inShapes.clear();
    m_outShapes.clear();
    RateTable table;

    // Treats one entity or tile of the zone. What it yields goes into the rate table and gets a
    // green outline. Without any yield, an entity is outlined in red to show that it is of no use
    // here, while a tile is passed over, as plain ground would otherwise fill the zone with red.
    const auto addThing = [&](const sf::FloatRect& rect, const ResourceCollectorInfo::Yields& yields,
                              bool outlineWhenEmpty) {
        sf::RectangleShape shape = candidateShape(rect);
        if (yields.empty()) {
            if (outlineWhenEmpty) {
                shape.setOutlineColor(outColor);
                m_outShapes.push_back(shape);
            }
            return;
        }
        shape.setOutlineColor(inColor);
        for (const auto& [itmd, steps] : yields) {
            table.add(itmd, steps);
            m_inShapes.push_back(shape);
        }
    };

    const auto param = m_resourceCollectorInfo->getParamAreaCollected(m_quality);
    if (const float* radius = std::get_if<float>(&param)) {
        const float r = *radius;
        for (const ecs::entity e : reg.view<C_Resource, C_FromPresetEntity, C_Sprite>(ecs::exclude<C_Preview>)) {
            const sf::FloatRect b = reg.get<C_Sprite>(e).m_sprite.getGlobalBounds();
            if (!isInRadius(r, MyMaths::getMiddle(b)))
                continue;
            const PresetEntity kind = reg.get<C_FromPresetEntity>(e).m_presetEntityType->getPresetEntity();
            addThing(b, m_resourceCollectorInfo->getISProducedFor(kind), true);
        }
        const C_Tileable& c_tileable = reg.get<C_Tileable>(m_entity);
        const sf::Vector2u ext = MyMaths::getTileSizeAbs(c_tileable.getTileSheet().getRelativesTiles());
        const sf::Vector2i c =
            c_tileable.getPosTile() + sf::Vector2i(static_cast<int>(ext.x / 2), static_cast<int>(ext.y / 2));
        const int k = static_cast<int>(std::ceil(r / 96.f));
        for (int y = c.y - k; y <= c.y + k - 1; ++y) {
            for (int x = c.x - k; x <= c.x + k - 1; ++x) {
                if (!inMap({x, y}, tm))
                    continue;
                const sf::FloatRect square(static_cast<float>(x) * 96.f, static_cast<float>(y) * 96.f, 96.f, 96.f);
                // A tile belongs to the circle when its centre does, so a tile that the circle
                // only clips at a corner yields nothing.
                if (!isInRadius(r, MyMaths::getMiddle(square)))
                    continue;
                addThing(square,
                         m_resourceCollectorInfo->getISProducedFor(
                             tm.getTileEnum(static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x))),
                         false);
            }
        }
    } else {
        for (const ecs::entity e : reg.view<C_Resource, C_FromPresetEntity, C_Sprite>()) {
            const sf::FloatRect b = reg.get<C_Sprite>(e).m_sprite.getGlobalBounds();
            // The bounds grow by 3 px on each side because intersects ignores rectangles that
            // merely share an edge. A sprite ending at x = 96 beside a square starting at 96 is
            // thus taken as reaching 99 and counts.
            const sf::FloatRect grown(b.left - 3.f, b.top - 3.f, b.width + 6.f, b.height + 6.f);
            for (const sf::RectangleShape& square : m_listRSBgCollected) {
                if (!square.getGlobalBounds().intersects(grown))
                    continue;
                const PresetEntity kind = reg.get<C_FromPresetEntity>(e).m_presetEntityType->getPresetEntity();
                addThing(b, m_resourceCollectorInfo->getISProducedFor(kind), true);
                // One square is enough. Without the break a sprite lying over two squares would
                // add its rate twice.
                break;
            }
        }
        for (const sf::RectangleShape& square : m_listRSBgCollected) {
            // The lookup uses the middle of the square, 48 px from its edges, so that rounding at
            // a border can't pick the neighbouring tile.
            const sf::Vector2i tile =
                TileMapTerrain::getCooTileByCooMap(square.getPosition() + sf::Vector2f(48.f, 48.f));
            if (!inMap(tile, tm))
                continue;
            addThing(square.getGlobalBounds(),
                     m_resourceCollectorInfo->getISProducedFor(
                         tm.getTileEnum(static_cast<std::uint32_t>(tile.y), static_cast<std::uint32_t>(tile.x))),
                     false);
        }
    }

    const std::vector<ProductionStruct> old = std::move(m_prods);
    // A moved-from vector has no guaranteed content, so it is emptied before the new entries go
    // in.
    m_prods.clear();
    const float speed = m_resourceCollectorInfo->getSpeedFactor(m_quality);
    for (const auto& entry : table.rates()) {
        // Named, not bound: the lambda below takes the item, and clang 14 captures no structured binding.
        const ItemTypeMetaData& itmd = entry.first;
        const double rate = entry.second;
        // Turns the summed rate back into steps, rounding up. Sources of 200 and 400 steps give
        // 0.5 + 0.25 = 0.75, so 133.33 becomes 134, and a speed factor of 2 makes a CDFrame of 67.
        const auto c = static_cast<float>(static_cast<std::uint32_t>(std::ceil(100.0 / rate)));
        ProductionStruct p;
        p.itmdCollected = itmd;
        p.CDFrame = static_cast<std::uint32_t>(c / speed);
        p.nbFrameLeft = p.CDFrame;
        const auto it =
            std::find_if(old.begin(), old.end(), [&](const ProductionStruct& o) { return o.itmdCollected == itmd; });
        // An item collected before keeps its countdown, capped by the new cooldown: 90 steps left
        // become 67 when CDFrame is now 67. The cap keeps nbFrameLeft at or below CDFrame, which
        // the progress bar's unsigned subtraction needs.
        if (it != old.end())
            p.nbFrameLeft = std::min(it->nbFrameLeft, p.CDFrame);
        m_prods.push_back(std::move(p));
    }
    // The new entries hold no widgets yet, so an open window has to be built again from them.
    reloadGUI();
}

// Hands over the first item whose countdown has reached 0 and starts its cooldown again. An empty
// itmdAsked accepts whichever item is ready, so the order of m_prods decides between several.
// Nothing changes when no entry fits.
std::optional<ItemTypeMetaData> C_ResourceCollector::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked) {
    for (ProductionStruct& p : m_prods) {
        if (p.nbFrameLeft != 0 || (itmdAsked && !(*itmdAsked == p.itmdCollected)))
            continue;
        p.nbFrameLeft = p.CDFrame;
        return p.itmdCollected;
    }
    return std::nullopt;
}

std::vector<ItemTypeMetaData> C_ResourceCollector::getPossibleITMDOutputs() const {
    std::vector<ItemTypeMetaData> result;
    for (const ProductionStruct& p : m_prods)
        if (std::find(result.begin(), result.end(), p.itmdCollected) == result.end())
            result.push_back(p.itmdCollected);
    return result;
}

// m_sp is set only while the info window is loaded, so without a window this does nothing.
void C_ResourceCollector::updateGUI() {
    if (m_sp)
        m_sc.get().getInfoWindowHooks().updateCollectorGUI(*this);
}

void C_ResourceCollector::reloadGUI() {
    if (m_sp)
        m_sc.get().getInfoWindowHooks().reloadCollectorGUI(*this);
}
