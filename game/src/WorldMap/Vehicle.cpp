/*
 * Moves a vehicle's sprite there and back along a route on the world map, and draws both. The
 * constructor turns the one-way path into a round trip and places the sprite; after that updateUPS
 * advances the cached server time, and placeOnPath derives the position, the heading and the next
 * path point from that time. drawPath reads the index and the sprite position that placeOnPath
 * left, so it shows the last placement. Once a journey that is not infinite has ended, updateUPS
 * raises m_toRemove and the sprite no longer moves.
 */
#include "WorldMap/Vehicle.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/TimeArithmetic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

Vehicle::Vehicle(std::reference_wrapper<WorldMap> worldMap, gui::String owner, sf::Vector2i tileStart,
                 sf::Vector2i tileEnd, sf::Time cachedServerTime, sf::Time timeStart, sf::Time timeEnd,
                 bool infiniteTravel, ItemStack isVeh, const PosPath& path)
    : m_worldMap(worldMap), m_isVeh(std::move(isVeh)), m_tileStart(tileStart), m_tileEnd(tileEnd),
      m_infiniteTravel(infiniteTravel), m_owner(std::move(owner)), m_cachedServerTime(cachedServerTime),
      m_timeStart(timeStart), m_timeEnd(timeEnd) {
    const auto type = DataLoader::tryGetVehicleTypeFromItemType(m_isVeh.getIT());
    QM_ASSERT(type != nullptr);
    m_path = path;
    // Appends the way back without repeating the turning point: A, B, C becomes A, B, C, B, A. The
    // turning point then sits at index size / 2, which drawPath relies on. An empty path or a
    // single point adds nothing.
    for (std::size_t i = path.size(); i-- > 1;)
        m_path.push_back(path[i - 1]);
    m_fullDistancePath = m_path.getTotalDistance(sf::Vector2f(1.f, 1.f));
    const auto& skin = m_isVeh.getITMD().m_metaData.m_skinInside;
    m_ss = type->getSpriteSheet(skin ? std::optional(skin->skinEnum) : std::nullopt);
    m_ss.waitLoaded();
    const float width = m_ss.getLocalBounds().width;
    // A sprite without width gets scale 0 instead of a division by zero. The scale is set before
    // placeOnPath, which keeps its size and only chooses the sign of the vertical part.
    const float scale = width > 0.f ? type->getSizeX() / width : 0.f;
    m_ss.setScale(scale, scale);
    placeOnPath();
}

bool Vehicle::mouseIsOn(sf::Vector2f cooMap) const {
    return m_ss.getGlobalBounds().contains(cooMap);
}

namespace {

// How far `now` is from `start` to `end`, in journeys (1 at the end): in double, as the times are any 64-bit
// values a reply gives and their differences may not fit.
double journeys(sf::Time now, sf::Time start, sf::Time end) {
    const auto us = [](sf::Time t) { return static_cast<double>(t.asMicroseconds()); };
    return (us(now) - us(start)) / (us(end) - us(start));
}

} // namespace

// Returns the journeys made, whole ones included, so that updateUPS can tell when the first has
// ended; m_progress keeps only the fraction. With 2.25 journeys on a round trip of length 200, the
// progress is 0.25 and the sprite stands 50 along the path.
float Vehicle::placeOnPath() {
    const auto raw = static_cast<float>(journeys(m_cachedServerTime, m_timeStart, m_timeEnd));
    m_progress = raw - std::trunc(raw);
    m_indexNextPosPath = 0;
    sf::Vector2f position(0.f, 0.f);
    float rotation = 0.f;
    float remaining = m_fullDistancePath * m_progress;
    for (std::size_t i = 0; i + 1 < m_path.size(); ++i) {
        const float d = MyMaths::getDistance(m_path[i], m_path[i + 1]);
        // Strictly greater, so that with a distance of zero or more left a segment of no length is
        // passed over and never divides by zero. With segments of 100 and 150 left to travel, the
        // first leaves 50 and the second holds the sprite.
        if (d > remaining) {
            const sf::Vector2f step = m_path[i + 1] - m_path[i];
            position = m_path[i] + step / d * remaining;
            rotation = std::atan2(step.y, step.x) * 180.f / std::numbers::pi_v<float>;
            m_indexNextPosPath = static_cast<unsigned int>(i + 1);
            break;
        }
        remaining -= d;
    }
    m_ss.setPosition(position);
    const sf::Vector2f scale = m_ss.getScale();
    // A vehicle heading left would be upside down after the rotation, so it is also mirrored
    // vertically. Taking the absolute value first keeps the sign from flipping back at the next
    // call.
    m_ss.setScale(scale.x, std::abs(rotation) < 90.f ? std::abs(scale.y) : -std::abs(scale.y));
    m_ss.setRotation(rotation);
    return raw;
}

void Vehicle::updateUPS(const sf::Time& timeElapsed) {
    // Saturated: a server time near the end of the range stays there.
    m_cachedServerTime = saturatingAdd(m_cachedServerTime, std::max(sf::Time::Zero, timeElapsed));
    auto raw = static_cast<float>(journeys(m_cachedServerTime, m_timeStart, m_timeEnd));
    if (!m_toRemove)
        raw = placeOnPath();
    m_ss.increaseFrame();
    // Tested after the move, on the count with whole journeys, because m_progress falls back to 0
    // when a journey ends.
    if (!m_infiniteTravel && raw >= 1.f)
        m_toRemove = true;
}

void Vehicle::draw(sf::RenderTarget& target) {
    sf::RenderStates states;
    states.shader = getShader();
    target.draw(m_ss, states);
}

const sf::Shader* Vehicle::getShader() const {
    const auto& dye = m_isVeh.getITMD().m_metaData.m_dyeInside;
    if (!dye || TextureLoader::get().isHeadless())
        return nullptr;
    return TextureLoader::get().requestShader(dye->dyeEnum);
}

void Vehicle::appendTriangles(sf::VertexArray& array) const {
    // The sprite's strip of four corners (as sf::Sprite lays them out) as the two triangles a strip makes, in
    // the order the strip gives them, moved by the sprite's transform as a draw of four vertices moves them.
    const sf::FloatRect local = m_ss.getLocalBounds();
    const sf::IntRect rect = m_ss.getTextureRect();
    const float left = static_cast<float>(rect.left);
    const float right = left + static_cast<float>(rect.width);
    const float top = static_cast<float>(rect.top);
    const float bottom = top + static_cast<float>(rect.height);
    const sf::Transform& transform = m_ss.getTransform();
    const sf::Color color = m_ss.getColor();
    const sf::Vertex corners[4] = {
        sf::Vertex(transform.transformPoint(0.f, 0.f), color, {left, top}),
        sf::Vertex(transform.transformPoint(0.f, local.height), color, {left, bottom}),
        sf::Vertex(transform.transformPoint(local.width, 0.f), color, {right, top}),
        sf::Vertex(transform.transformPoint(local.width, local.height), color, {right, bottom}),
    };
    for (const int k : {0, 1, 2, 2, 1, 3})
        array.append(corners[k]);
}

void Vehicle::drawPath(sf::RenderTarget& target) {
    const bool returning = journeys(m_cachedServerTime, m_timeStart, m_timeEnd) >= 0.5;
    if (m_toRemove || m_path.size() < 2)
        return;
    const std::size_t count = m_path.size();
    // The leg being travelled starts at the turning point on the way back: with five points that
    // is index 2, and the red line covers only what was travelled since.
    const std::size_t first = returning ? count / 2 : 0;
    const std::size_t next = m_indexNextPosPath;
    const sf::Vector2f here = m_ss.getPosition();
    const auto segment = [&](sf::Vector2f a, sf::Vector2f b, sf::Color color) {
        Line(a, b, Line::Tip::Round, 4.f, color, 0.f, sf::Color::Black).draw(target);
    };
    const sf::Color red(255, 0, 0, 255);
    const sf::Color green(0, 255, 0, 255);
    // Index 0 means that placeOnPath found no segment for the sprite, and next - 1 below would
    // wrap around.
    if (next == 0)
        return;
    for (std::size_t i = first; i + 1 < next; ++i)
        segment(m_path[i], m_path[i + 1], red);
    segment(m_path[next - 1], here, red);
    segment(here, m_path[next], green);
    const std::size_t end = returning ? count - 1 : count / 2;
    for (std::size_t i = next; i < end; ++i)
        segment(m_path[i], m_path[i + 1], green);
}
