// The world map's camera, input, drawing and vehicles.
#include "WorldMap/WorldMap.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Graphics/TGUI/Widget/NavigationView.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/Assert.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"
#include "WorldMap/Hex.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <unordered_set>

namespace {

// Copies the vertices of a temporary line into a shared array, so that a path or an outline of
// many lines takes a single draw call.
void appendLine(sf::VertexArray& array, sf::Vector2f a, sf::Vector2f b, Line::Tip tip, float thickness,
                sf::Color color) {
    const Line line(a, b, tip, thickness, color, 0.f, sf::Color::Black);
    const sf::VertexArray& more = line.getVertices();
    for (std::size_t i = 0; i < more.getVertexCount(); ++i)
        array.append(more[i]);
}

// The modulo closes the shape: with six corners, side 5 runs from corner 5 back to corner 0.
void appendOutline(sf::VertexArray& array, const Tile& tile, float thickness, sf::Color color) {
    const std::vector<sf::Vector2f> corners = tile.getCornersPos();
    for (std::size_t i = 0; i < corners.size(); ++i)
        appendLine(array, corners[i], corners[(i + 1) % corners.size()], Line::Tip::Round, thickness, color);
}

// A land's outline stamp, side by side: the band along side i (corner i to corner i + 1), then the join at corner
// i + 1.
constexpr std::size_t kOutlineSideVertices = 6;
// Two triangles of three vertices, one for each step of the arc. It must stay equal to 3 *
// kJoinSteps in outlineStamp; rebuildOutlines asserts the total.
constexpr std::size_t kOutlineJoinVertices = 6;

// A strict order, by row and then by column: of two different lands exactly one comes before the
// other, which is how a shared side gets a single owner. (4, 1) comes before (0, 2).
bool rowBefore(sf::Vector2i a, sf::Vector2i b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// One land's outline about its centre: a band along each side and, at each corner, the outer wedge of the round
// join (its inner part lies within the two bands), as the sides drawn as round-tipped lines cover, with each join
// drawn once instead of as two overlapping half discs. The outline is 6 window pixels wide at every zoom, so a
// join's arc has a 3-pixel radius: two chords keep within 0.1 pixel of it.
std::vector<sf::Vector2f> outlineStamp(float thickness) {
    constexpr int kJoinSteps = 2;
    // The corners of land (0, 0) serve as offsets from a centre, which holds because that land is
    // centred on the map's origin.
    const Tile origin({0, 0}, std::nullopt, LandStats{}, TileIcon{}, TileIcon{});
    const std::vector<sf::Vector2f> corners = origin.getCornersPos();
    const float half = thickness / 2.f;
    std::vector<sf::Vector2f> stamp;
    // Six sides of 6 band vertices and 3 * 2 join vertices: 72 in all.
    stamp.reserve(6 * (6 + 3 * kJoinSteps));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const sf::Vector2f a = corners[i];
        const sf::Vector2f b = corners[(i + 1) % corners.size()];
        // No tips on the band: the gap at the corner is filled by the wedge below.
        const Line band(a, b, Line::Tip::None, thickness, sf::Color::White);
        for (std::size_t k = 0; k < band.getVertices().getVertexCount(); ++k)
            stamp.push_back(band.getVertices()[k].position);
        // Corner b points at 90 + 60 i degrees; its wedge runs between the outer normals of its two sides.
        const float from = static_cast<float>(60 * (i + 1)) * 0.01745329f;
        // The wedge spans 60 degrees, here in radians, cut into two triangles that meet at b. For
        // i = 0 they cover 60 to 90 and 90 to 120 degrees.
        for (int k = 0; k < kJoinSteps; ++k) {
            const float t0 = from + 1.0471976f * static_cast<float>(k) / kJoinSteps;
            const float t1 = from + 1.0471976f * static_cast<float>(k + 1) / kJoinSteps;
            stamp.push_back(b);
            stamp.push_back(b + half * sf::Vector2f(std::cos(t0), std::sin(t0)));
            stamp.push_back(b + half * sf::Vector2f(std::cos(t1), std::sin(t1)));
        }
    }
    return stamp;
}

// A view with an infinite or undefined number would spoil each conversion between pixels and
// lands; updateRPS asserts this at the end of a frame's update.
bool finite(const sf::View& view) {
    return std::isfinite(view.getCenter().x) && std::isfinite(view.getCenter().y) && std::isfinite(view.getSize().x) &&
           std::isfinite(view.getSize().y);
}

} // namespace

// The right and bottom bounds are excluded: left -3 with width 5 holds x from -3 to 1. The sums
// are made in 64 bits because left plus width can pass the range of an int.
bool WorldMap::onScreen(sf::IntRect rect, sf::Vector2i coo) const {
    return coo.x >= rect.left && coo.y >= rect.top && std::int64_t(coo.x) < std::int64_t(rect.left) + rect.width &&
           std::int64_t(coo.y) < std::int64_t(rect.top) + rect.height;
}

// Takes the cheaper of two ways. A rectangle with more cells than there are lands, say 100 x 80
// over 5000 lands, walks the lands and tests each; a smaller one looks up each cell. The order of
// the calls differs between the two, and fn must not add or remove lands, since the map is being
// walked.
void WorldMap::forEachTileIn(sf::IntRect rect, const std::function<void(Tile&)>& fn) {
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Both sides are positive here, so the casts keep their values and the product of two ints
    // fits in 64 bits.
    const std::uint64_t area = std::uint64_t(rect.width) * std::uint64_t(rect.height);
    if (area > m_tiles.size()) {
        for (auto& [coo, tile] : m_tiles)
            if (onScreen(rect, coo))
                fn(tile);
        return;
    }
    for (int q = rect.left; q < rect.left + rect.width; ++q)
        for (int r = rect.top; r < rect.top + rect.height; ++r) {
            const auto it = m_tiles.find({q, r});
            if (it != m_tiles.end())
                fn(it->second);
        }
}

// To be called after each move of the camera: it brings the view back within the world, finds the
// rectangle of lands it covers and shows or hides their icons to match. Drawing and icon animation
// both rely on m_tilesOnScreen being up to date.
void WorldMap::updateViewPos() {
    NavigationView::clampToWorld(m_viewMap, m_worldViewport);
    const sf::Vector2f centre = m_viewMap.getCenter();
    const sf::Vector2f half = m_viewMap.getSize() / 2.f;
    // The land axes are slanted, so the bottom left corner gives the lowest x and the highest y,
    // and the top right corner gives the highest x and the lowest y. Two corners are enough to
    // bound the view.
    const sf::Vector2i a = cooMapToCooTile(centre + sf::Vector2f(-half.x, half.y));
    const sf::Vector2i b = cooMapToCooTile(centre + sf::Vector2f(half.x, -half.y));
    const sf::IntRect previous = m_tilesOnScreen;
    // A negative extent becomes 0, which forEachTileIn skips, and one too large for an int is cut
    // to the largest int.
    const auto clampInt = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
    };
    // One extra row is kept at the top. With a = (-4, 6) and b = (5, -3), the rectangle starts at
    // (-4, -4) and is 10 wide and 11 high, so x runs from -4 to 5 and y from -4 to 6.
    m_tilesOnScreen = sf::IntRect(a.x, static_cast<int>(std::max<std::int64_t>(std::int64_t(b.y) - 1, INT32_MIN)),
                                  clampInt(std::int64_t(b.x) - a.x + 1), clampInt(std::int64_t(a.y) - b.y + 2));
    const float area = m_viewMap.getSize().x * m_viewMap.getSize().y;
    // With the screen off the icons are hidden whatever the zoom; the flag keeps this from being
    // repeated at each call.
    if (!m_enabled && m_drawTileIcons) {
        m_drawTileIcons = false;
        forEachTileIn(m_tilesOnScreen, [](Tile& tile) { tile.makeIconInvisible(); });
    }
    // Icons show only when the view covers less than 1,638,400 square map units: a view of 1600 x
    // 900 has them, one of 1920 x 1080 does not.
    if (area < 1280.f * 1280.f && m_enabled) {
        m_drawTileIcons = true;
        // Lands that have just left the view are hidden here, because later calls walk only the
        // lands then on screen and would leave those icons visible.
        forEachTileIn(previous, [&](Tile& tile) {
            if (!onScreen(m_tilesOnScreen, tile.getCooTile()))
                tile.makeIconInvisible();
        });
        forEachTileIn(m_tilesOnScreen, [](Tile& tile) { tile.makeIconAppearing(); });
    } else if (area >= 1280.f * 1280.f && m_drawTileIcons && m_enabled) {
        m_drawTileIcons = false;
        forEachTileIn(m_tilesOnScreen, [](Tile& tile) { tile.makeIconInvisible(); });
    }
}

// The width of one window pixel in map units. The copied view is centred on half its size, which
// puts its left edge at 0, so the position of pixel 1 is the factor itself: a view 2560 wide in a
// window of 1280 gives 2.
float WorldMap::computePixelToCoords() {
    sf::View origin = m_viewMap;
    origin.setCenter(origin.getSize() / 2.f);
    const float factor = NavigationView::mapPixelToCoords(origin, {1, 0}, m_appli.getWindowSize()).x;
    // An empty window gives no usable number. The factor scales outlines and divides the path's
    // thickness, so zero or infinity must not get through.
    if (factor > 0.f && std::isfinite(factor))
        return factor;
    // Said once only, as this runs on each frame of a glide.
    if (!m_warnedPixelFactor) {
        LOG_WARNING(logger, "World map: no pixel factor for a window of {} x {}, 1 is used", m_appli.getWindowSize().x,
                    m_appli.getWindowSize().y);
        m_warnedPixelFactor = true;
    }
    return 1.f;
}

// To be called when the view's size changes, where updateViewPos is enough for a plain move. The
// view is brought within the world first and measured afterwards; then everything whose size
// depends on the pixel factor is made again, which costs a walk over all the lands.
void WorldMap::updateViewSize() {
    updateViewPos();
    m_pixelToCoords = computePixelToCoords();
    for (auto& [coo, tile] : m_tiles)
        tile.udpateIconOwnerSize(m_pixelToCoords);
    updatePathVertices();
    updateHighlightedBoundsVertices();
    updateMyLandsVertices();
}

void WorldMap::keepKeyboard() {
    // A press on the map lands on no widget of the group, which the GUI then unfocuses: the screen keeps the
    // keyboard, so that Escape still closes it.
    if (m_groupWorldMap && !m_groupWorldMap->isFocused())
        m_groupWorldMap->setFocused(true);
}

// Drops both selections, then picks what lies under the pointer. A vehicle wins over the land
// beneath it, and a click on neither leaves nothing selected and both panels hidden.
bool WorldMap::onClick(const ClickEvent& click) {
    keepKeyboard();
    selectTile(std::nullopt);
    selectVehicle(std::nullopt);
    if (const auto index = cooMapToIndexVehicle(click.cooMap))
        selectVehicle(index);
    else
        selectTile(cooMapToTile(click.cooMap));
    return true;
}

bool WorldMap::onDragStart(const ClickEvent&) {
    return false;
}

bool WorldMap::onDragMoved(const DragEvent& drag) {
    keepKeyboard();
    // Otherwise updateRPS would put the camera back on its glide at the next frame.
    m_autoMove = false;
    // Start minus current, so the map follows the pointer: grabbed at x = 100 and now at 130, the
    // view moves by -30 and the grabbed point stays under the finger.
    const sf::Vector2f by = drag.cooStart.cooMap - drag.cooCurrent.cooMap;
    // A point that is not a number moves nothing.
    if (!std::isfinite(by.x) || !std::isfinite(by.y))
        return true;
    m_viewMap.move(by);
    updateViewPos();
    return true;
}

bool WorldMap::onDragEnd(const ClickEvent&) {
    return false;
}

// Zooms while keeping the same map point under the pixel: the point is read before and after, and
// the view is moved by the difference. If the pixel showed x = 300 and then 260, the view moves by
// 40. Near the world's edge the last update may bring the view back, and the point then shifts.
void WorldMap::zoomAbout(sf::Vector2i pixel, float factor) {
    const sf::Vector2u window = m_appli.getWindowSize();
    const sf::Vector2f before = NavigationView::mapPixelToCoords(m_viewMap, pixel, window);
    m_viewMap.zoom(factor);
    // Brings the zoomed view within the world before the second reading, so that the difference
    // also makes up for that correction.
    updateViewPos();
    const sf::Vector2f after = NavigationView::mapPixelToCoords(m_viewMap, pixel, window);
    m_viewMap.move(before - after);
    updateViewSize();
}

bool WorldMap::onZoomMoved(const ZoomFingerEvent& zoom) {
    const float factor = 1.f - zoom.delta;
    // A delta of 0.2 gives 0.8, a smaller view and so a closer map. The floor of 0.1 keeps a delta
    // of 1 or more from giving a view of no size or a mirrored one, and an undefined delta leaves
    // the zoom as it is.
    zoomAbout(zoom.center, std::isfinite(factor) ? std::max(0.1f, factor) : 1.f);
    return true;
}

void WorldMap::wheelEventHandler(const sf::Event::MouseWheelScrollEvent& event) {
    zoomAbout({event.x, event.y}, NavigationView::zoomFactor(event.delta));
}

void WorldMap::resizedEventHandler(const sf::Event::SizeEvent& event) {
    // A width of 0 would make the ratio below infinite or undefined, and glides take the view's
    // height from it.
    if (event.width == 0 || event.height == 0)
        return;
    // One map unit per window pixel again, whatever the zoom was before.
    m_viewMap.setSize(static_cast<float>(event.width), static_cast<float>(event.height));
    m_ratioView = static_cast<float>(event.height) / static_cast<float>(event.width);
    updateViewPos();
}

// Keeps its own copy of the land, so later changes to m_tiles do not reach the selection. It also
// stops a running glide. With the screen closed, the choice is stored but no panel is touched.
void WorldMap::selectTile(std::optional<Tile> tile) {
    m_autoMove = false;
    m_tileSelected = std::move(tile);
    if (!m_groupWorldMap)
        return;
    if (m_tileSelected) {
        // Selecting and deselecting call each other, but a call with no value does not call back,
        // so the chain ends here.
        selectVehicle(std::nullopt);
        if (m_panelInfoMap) {
            m_panelInfoMap->setVisible(true);
            loadPanelInfoMap(m_tileSelected->getCooTile());
        }
    } else if (m_panelInfoMap) {
        m_panelInfoMap->setVisible(false);
    }
}

// Selects the land and starts a glide that updateRPS carries out frame by frame. A coordinate that
// is no land does nothing.
void WorldMap::goToPos(sf::Vector2i cooTile) {
    const auto it = m_tiles.find(cooTile);
    if (it == m_tiles.end())
        return;
    // Comes before the glide is set up, because selectTile clears m_autoMove.
    selectTile(it->second);
    m_startCooAutoMove = m_viewMap.getCenter();
    m_objCooAutoMove = it->second.getCenterPos();
    const float d = MyMaths::getDistance(m_startCooAutoMove, m_objCooAutoMove);
    // Two milliseconds for each map unit, at most two seconds: 250 units take 500 ms and 3000
    // units take 2000 ms. Under half a unit the cast gives 0, which updateRPS handles apart so as
    // not to divide by it.
    m_timeToAutoMove = sf::milliseconds(static_cast<sf::Int32>(2000.f * std::min(1000.f, d) / 1000.f));
    m_timeLeftToAutoMove = m_timeToAutoMove;
    m_startSizeX = m_viewMap.getSize().x;
    m_objSizeX = m_minSizeX;
    m_autoMove = true;
}

// Puts the camera exactly on its goal, since the last frame seldom falls on the exact end of the
// glide.
void WorldMap::endGlide() {
    m_autoMove = false;
    m_viewMap.setCenter(m_objCooAutoMove);
    m_viewMap.setSize(m_minSizeX, m_minSizeX * m_ratioView);
    updateViewSize();
}

void WorldMap::updateRPS(sf::Time onlyIncreasingTime, sf::Time elaspedTime) {
    if (m_autoMove) {
        // A glide of no length (under half a map pixel) ends at once.
        if (m_timeToAutoMove <= sf::Time::Zero) {
            endGlide();
        } else {
            // The share of the glide already done, 0 on the first frame because the time is taken
            // off only after the view is placed.
            const float x = (m_timeToAutoMove - m_timeLeftToAutoMove) / m_timeToAutoMove;
            // Eases in and out along a cosine: a quarter of the time covers about 15% of the way,
            // half the time covers 50%.
            const float e = static_cast<float>((1.0 - std::cos(std::numbers::pi * x)) / 2.0);
            const float w = m_startSizeX + (m_objSizeX - m_startSizeX) * e;
            m_viewMap.setSize(w, w * m_ratioView);
            m_viewMap.setCenter(m_startCooAutoMove + (m_objCooAutoMove - m_startCooAutoMove) * e);
            // The width changes on each frame of a glide, so the widths that follow the zoom must
            // be renewed, not only the position.
            updateViewSize();
            m_timeLeftToAutoMove -= elaspedTime;
            if (m_timeLeftToAutoMove <= sf::Time::Zero)
                endGlide();
        }
    }
    // Only the lands on screen are animated; those that leave it have their icons hidden by
    // updateViewPos.
    forEachTileIn(m_tilesOnScreen, [&](Tile& tile) { tile.updateAnim(elaspedTime); });
    const float t = onlyIncreasingTime.asSeconds();
    // Pulses between 255 and 0: full at t = 0, nothing at about 0.79 s and full again at about
    // 1.57 s.
    const auto alpha = static_cast<sf::Uint8>(static_cast<int>(255.f * (1.f + std::cos(4.f * t)) / 2.f));
    for (std::size_t i = 0; i < m_highlightedTileVertices.getVertexCount(); ++i)
        m_highlightedTileVertices[i].color.a = alpha;
    // Kept for the one-pass drawing, which does not read the vertices, so that both ways of
    // drawing pulse alike.
    m_highlightAlpha = alpha;
    QM_ASSERT(finite(m_viewMap));
}

void WorldMap::setDisplayedPath(std::vector<sf::Vector2i> cooPath) {
    m_displayedCooPath = std::move(cooPath);
    updatePathVertices();
}

void WorldMap::updatePathVertices() {
    const float thickness = 21.333334f / m_pixelToCoords;
    m_displayedPathVertices.clear();
    // Written as i + 1 < size because size - 1 would wrap to a huge number on an empty path. A
    // path of one land draws nothing.
    for (std::size_t i = 0; i + 1 < m_displayedCooPath.size(); ++i)
        appendLine(m_displayedPathVertices, hex::landCentre(m_displayedCooPath[i]),
                   hex::landCentre(m_displayedCooPath[i + 1]), Line::Tip::Rect, thickness, sf::Color::Green);
}

// Replaces the highlight as a whole: the fills, the spans that locate them, the one-pass layer and
// the outlines.
void WorldMap::setHighlightedTile(std::vector<sf::Vector2i> tiles) {
    m_highlightedCooTiles = std::move(tiles);
    m_highlightedTileVertices.clear();
    m_highlightedSpans.clear();
    // A sorted copy for the vertices, which leaves the stored list in the order it was given.
    std::vector<sf::Vector2i> rows = m_highlightedCooTiles;
    LandSpans::sortRows(rows);
    for (const sf::Vector2i coo : rows) {
        const auto it = m_tiles.find(coo);
        if (it == m_tiles.end())
            continue;
        // The fill and its span are added together, and both are skipped for an unknown land. A
        // span without its vertices would shift the ranges of the lands after it.
        Tile::appendFill(m_highlightedTileVertices, it->second.getCornersPos(), kHighlightedFill);
        m_highlightedSpans.add(coo, Tile::kFillVertices);
    }
    m_landLayers.setHighlighted(m_highlightedCooTiles);
    // Last, because it reads the list stored at the top.
    updateHighlightedBoundsVertices();
}

// The vertices and their spans are cleared together: a span left over would make drawTriangles
// read past the end of an empty array. loadGUI also takes the empty fills to mean that there is no
// search to repeat.
void WorldMap::unhighlight() {
    m_highlightedCooTiles.clear();
    m_highlightedTileVertices.clear();
    m_highlightedBoundaries.clear();
    m_highlightedSpans.clear();
    m_highlightedBoundarySpans.clear();
    m_landLayers.setHighlighted({});
}

// Works in two passes: the first decides which sides and joins each land draws and counts their
// vertices, the second writes the positions. The list is taken by value because it is sorted and
// stripped of duplicates here.
void WorldMap::rebuildOutlines(sf::VertexArray& array, LandSpans& spans, std::vector<sf::Vector2i> coos,
                               sf::Color color) {
    // Every outline is the same up to a translation: one land's is made about the origin and moved to each
    // land's centre. Only the positions change with the zoom.
    const std::vector<sf::Vector2f> stamp = outlineStamp(6.f * m_pixelToCoords);
    QM_ASSERT(stamp.size() == 6 * (kOutlineSideVertices + kOutlineJoinVertices));
    LandSpans::sortRows(coos);
    // Only neighbours are compared, so this relies on the sort just above. A land left in twice
    // would be drawn twice.
    coos.erase(std::unique(coos.begin(), coos.end()), coos.end());
    spans.clear();
    // Where two outlined lands meet, their common side is drawn once, by the first in row order. A corner's join
    // lies within the band of the third side meeting there (the joins are no wider than a side is long), drawn
    // when either land beyond the corner is outlined: then the join is left out. The same pixels, fewer triangles.
    const std::unordered_set<sf::Vector2i> outlined(coos.begin(), coos.end());
    // Half the outline, 3 pixels, in map units against the length of a side. Zoomed out far enough
    // this fails, and every join is then drawn.
    const bool joinsInBands = 3.f * m_pixelToCoords <= Tile::radius;
    const auto& across = LandLayers::kAcrossSide;
    struct Piece {
        sf::Vector2f centre;
        unsigned parts = 0;
    };
    std::vector<Piece> pieces;
    pieces.reserve(coos.size());
    std::size_t count = 0;
    for (const sf::Vector2i coo : coos) {
        const auto it = m_tiles.find(coo);
        if (it == m_tiles.end())
            continue;
        Piece piece{it->second.getCenterPos()};
        std::size_t vertices = 0;
        // Bits 0 to 5 of parts are the sides, bits 6 to 11 the joins. A land alone takes 12 pieces
        // of 6 vertices, 72 in all. Two lands side by side take 60 and 54: the second leaves out
        // the common side, and each leaves out the two joins at its ends.
        for (std::size_t i = 0; i < 6; ++i) {
            const sf::Vector2i beyond = coo + across[i];
            // The join at corner i + 1 lies between side i and the next side, so the lands across
            // both sides decide whether it is needed.
            const sf::Vector2i next = coo + across[(i + 1) % 6];
            if (!outlined.contains(beyond) || rowBefore(coo, beyond)) {
                piece.parts |= 1u << i;
                vertices += kOutlineSideVertices;
            }
            if (!joinsInBands || !(outlined.contains(beyond) || outlined.contains(next))) {
                piece.parts |= 1u << (6 + i);
                vertices += kOutlineJoinVertices;
            }
        }
        spans.add(coo, vertices);
        count += vertices;
        pieces.push_back(piece);
    }
    // A zoom usually changes neither the count nor the colour, and the colours are then left as
    // they are. All the vertices share one colour, so looking at the first is enough.
    if (array.getVertexCount() != count || (count > 0 && array[0].color != color)) {
        array.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            array[i].color = color;
    }
    // Runs on across the lands in the order of the first pass, so that each land's vertices fall
    // within the span recorded for it and k ends at count.
    std::size_t k = 0;
    const std::size_t perSide = kOutlineSideVertices + kOutlineJoinVertices;
    for (const Piece& piece : pieces)
        for (std::size_t i = 0; i < 6; ++i) {
            // The stamp holds 12 vertices for each side: side i starts at 12 * i and its join at
            // 12 * i + 6.
            if (piece.parts & (1u << i))
                for (std::size_t v = 0; v < kOutlineSideVertices; ++v)
                    array[k++].position = piece.centre + stamp[perSide * i + v];
            if (piece.parts & (1u << (6 + i)))
                for (std::size_t v = kOutlineSideVertices; v < perSide; ++v)
                    array[k++].position = piece.centre + stamp[perSide * i + v];
        }
}

void WorldMap::updateHighlightedBoundsVertices() {
    rebuildOutlines(m_highlightedBoundaries, m_highlightedBoundarySpans, m_highlightedCooTiles, kHighlightedOutline);
}

void WorldMap::updateMyLandsVertices() {
    std::vector<sf::Vector2i> coos;
    coos.reserve(m_cachedAvailableLands.size());
    for (const auto& [coo, name] : m_cachedAvailableLands)
        coos.push_back(coo);
    // Must come before the list is moved away in the next call.
    m_landLayers.setOwn(coos);
    rebuildOutlines(m_myLandsVertices, m_myLandsSpans, std::move(coos), kOwnLandOutline);
}

// Draws only the runs of lands near the area. The same ranges index the buffer and the array, so
// both must hold the same vertices in the same order.
void WorldMap::drawTriangles(sf::RenderTarget& target, const std::optional<sf::VertexBuffer>& buffer,
                             const sf::VertexArray& array, const LandSpans& spans, const sf::FloatRect& area, float pad,
                             const sf::BlendMode& blend) const {
    const sf::RenderStates states(blend);
    for (const LandSpans::Range range : spans.rangesIn(area, pad)) {
        if (buffer)
            target.draw(*buffer, range.first, range.count, states);
        else
            target.draw(&array[range.first], range.count, sf::Triangles, states);
    }
}

void WorldMap::drawOnTarget(sf::RenderTarget& target) {
    drawOnTarget(target, m_viewMap, true, true);
}

// Paints from the bottom up: lands with their borders and outlines, icons, the selected vehicle's
// path, the vehicles, the selected land and last the displayed path. The target's own view is put
// back at the end, so the caller can go on drawing as before.
void WorldMap::drawOnTarget(sf::RenderTarget& target, const sf::View& view, bool drawVehicles, bool drawIcons) {
    const sf::View saved = target.getView();
    target.setView(view);
    // Only what the view can show is drawn; a turned view (none is) would draw everything.
    sf::FloatRect area(view.getCenter() - view.getSize() / 2.f, view.getSize());
    if (view.getRotation() != 0.f)
        area = sf::FloatRect(-1e30f, -1e30f, 2e30f, 2e30f);
    // The widest line past a land's hexagon: the border's and the selected land's half widths, or half an
    // outline.
    const float pad = std::max(kWorldBorderWidth, 6.f * m_pixelToCoords) / 2.f + 1.f;
    const float outlineWidth = 6.f * m_pixelToCoords;
    m_drewLandsInOnePass = false;
    if (m_landsDrawing != LandsDrawing::Triangles && m_landLayers.canDraw(outlineWidth)) {
        // The pass costs about as much as this many pixels per land drawn as triangles.
        constexpr std::size_t kPixelsPerLand = 1800;
        std::size_t lands = 0;
        for (const LandSpans::Range range : m_fillSpans.rangesIn(area, pad))
            lands += range.count / Tile::kFillVertices;
        // On a target of 1920 x 1080, which is 2,073,600 pixels, the single pass takes over from
        // 1152 visible lands; with 1151 they are drawn as triangles. The OnePass setting skips the
        // comparison.
        m_drewLandsInOnePass = m_landsDrawing == LandsDrawing::OnePass ||
                               lands * kPixelsPerLand >= std::size_t(target.getSize().x) * target.getSize().y;
    }
    if (m_drewLandsInOnePass) {
        m_landLayers.draw(target, area, m_highlightAlpha, outlineWidth);
    } else {
        // The fills, the border and the outlines are opaque: written without blending, the same pixels for less
        // work.
        drawTriangles(target, m_verticesTiles, m_arrayTiles, m_fillSpans, area, pad, sf::BlendNone);
        // The only land layer that needs blending, because its alpha pulses.
        drawTriangles(target, std::nullopt, m_highlightedTileVertices, m_highlightedSpans, area, pad, sf::BlendAlpha);
        drawTriangles(target, m_verticesBoundaries, m_arrayBoundaries, m_borderSpans, area, pad, sf::BlendNone);
        drawTriangles(target, std::nullopt, m_myLandsVertices, m_myLandsSpans, area, pad, sf::BlendNone);
        drawTriangles(target, std::nullopt, m_highlightedBoundaries, m_highlightedBoundarySpans, area, pad,
                      sf::BlendNone);
    }
    // With the icons off every land's icons are invisible (updateViewPos): the whole world need not be walked.
    if (drawIcons && m_drawTileIcons)
        forEachTileIn(m_tilesOnScreen, [&](Tile& tile) { tile.drawIcons(target); });
    if (m_vehicleSelected)
        m_vehicles[*m_vehicleSelected].drawPath(target);
    if (drawVehicles)
        drawVehicleSprites(target, area);
    if (m_tileSelected) {
        sf::VertexArray outline(sf::Triangles);
        appendOutline(outline, *m_tileSelected, 21.333334f, sf::Color::Red);
        target.draw(outline);
    }
    target.draw(m_displayedPathVertices);
    target.setView(saved);
}

void WorldMap::drawVehicleSprites(sf::RenderTarget& target, const sf::FloatRect& area) {
    // One draw for each run of vehicles with the same picture and shader, in list order: the sprites overlap as
    // when drawn one by one.
    m_vehicleTriangles.clear();
    sf::RenderStates states;
    const auto flush = [&] {
        if (m_vehicleTriangles.getVertexCount() > 0)
            target.draw(m_vehicleTriangles, states);
        m_vehicleTriangles.clear();
    };
    for (const Vehicle& vehicle : m_vehicles) {
        const SpriteSheetSFML& sprite = vehicle.getSprite();
        // Sprites outside the view are left out and do not break a run.
        if (!sprite.getGlobalBounds().intersects(area))
            continue;
        const sf::Shader* shader = vehicle.getShader();
        // Textures A, A, B, A take three draws, since a run is never joined across another
        // vehicle. At the first vehicle there is nothing to flush yet, so this only sets the
        // states.
        if (sprite.getTexture() != states.texture || shader != states.shader) {
            flush();
            states.texture = sprite.getTexture();
            states.shader = shader;
        }
        vehicle.appendTriangles(m_vehicleTriangles);
    }
    // The last run has no later vehicle to send it off.
    flush();
}

// Where sprites overlap, the first vehicle in the list is the one found.
std::optional<std::size_t> WorldMap::cooMapToIndexVehicle(sf::Vector2f cooMap) const {
    for (std::size_t i = 0; i < m_vehicles.size(); ++i)
        if (m_vehicles[i].mouseIsOn(cooMap))
            return i;
    return std::nullopt;
}

// The selection is a position in m_vehicles, so whatever removes vehicles must adjust or clear it,
// as updateUPS and reloadVehicles do. Selecting a vehicle also drops the land and stops a glide,
// through selectTile.
void WorldMap::selectVehicle(std::optional<std::size_t> index) {
    m_vehicleSelected = index;
    if (index) {
        selectTile(std::nullopt);
        if (m_panelInfoVeh) {
            m_panelInfoVeh->setVisible(true);
            loadPanelInfoVeh();
        }
    } else if (m_panelInfoVeh) {
        m_panelInfoVeh->setVisible(false);
    }
}

// Steps each vehicle by one fixed update and removes those that are done. The index moves on only
// when nothing was erased, because the next vehicle slides into the freed place.
void WorldMap::updateUPS() {
    for (std::size_t i = 0; i < m_vehicles.size();) {
        m_vehicles[i].updateUPS(sf::microseconds(kTimePerUpdateUs));
        if (!m_vehicles[i].isToRemove()) {
            ++i;
            continue;
        }
        // If the selected vehicle goes, its panel closes. If an earlier one goes, the index
        // follows the shift: with 4 selected and 2 removed, it becomes 3.
        if (m_vehicleSelected == i)
            selectVehicle(std::nullopt);
        else if (m_vehicleSelected && *m_vehicleSelected > i)
            --*m_vehicleSelected;
        m_vehicles.erase(m_vehicles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // After the loop, when the index fits the shortened list again.
    if (m_vehicleSelected)
        refreshPanelInfoVeh();
}

// Empties the list at once, locks the screen and asks for the vehicles anew. Each return from the
// reply's callback unlocks the screen first.
void WorldMap::reloadVehicles() {
    m_vehicles.clear();
    // An index kept from the old list would point past its end at the next update.
    selectVehicle(std::nullopt);
    setGuiEnabled(false);
    LinkedRequests lr;
    lr.setOwner(m_screenToken);
    lr.addAsyncTask(
        WorldMapService::getOnTheRoadVehicles(),
        [this](const http::Response& r) {
            const Reply::Body body = Reply::classify(r.text);
            if (body.kind == Reply::Kind::Refusal) {
                Reply::toastRefusal(body.detail);
                setGuiEnabled(true);
                return false;
            }
            sf::Time serverTime;
            // Points into the parsed body, which lives until the callback returns, so the list is
            // not copied.
            const nlohmann::json* list = nullptr;
            // A fault in the reply as a whole, such as a missing list or too many vehicles,
            // rejects it all and adds nothing.
            if (!Reply::guard(WorldMapService::kGetOnTheRoadVehicles, [&] {
                    const nlohmann::json& object = Reply::expectObject(body);
                    serverTime = Reply::time(object, "server_time");
                    list = &Reply::array(object, "vehicles");
                    // Each vehicle is stepped and drawn every frame.
                    if (list->size() > kMaxVehiclesOnTheRoad)
                        throw Reply::Malformed("more than " + std::to_string(kMaxVehiclesOnTheRoad) + " vehicles");
                })) {
                Reply::failInGame();
                setGuiEnabled(true);
                return false;
            }
            for (const nlohmann::json& entry : *list) {
                // Caught for each entry, so one malformed vehicle is logged and skipped while the
                // others are still added.
                try {
                    const nlohmann::json& object = Reply::asObject(entry, "vehicles[]");
                    PosPath centres;
                    // A route visits a land once: a longer path would be walked every frame for nothing.
                    const nlohmann::json& path = Reply::array(object, "path");
                    if (path.size() > m_tiles.size())
                        throw Reply::Malformed("a path longer than the lands");
                    for (const nlohmann::json& coo : path) {
                        const sf::Vector2i land = Reply::asVector2i(coo, "path");
                        if (!m_tiles.contains(land))
                            throw Reply::Malformed("a path coordinate is no land");
                        centres.push_back(hex::landCentre(land));
                    }
                    // A journey needs at least one leg, from one land to another.
                    if (centres.size() < 2)
                        throw Reply::Malformed("a path of fewer than two lands");
                    ItemStack item = Reply::stack(object, "vehicle");
                    const auto type = DataLoader::tryGetVehicleTypeFromItemType(item.getIT());
                    if (!type)
                        throw Reply::Malformed("the item is no vehicle");
                    const auto& skin = item.getITMD().m_metaData.m_skinInside;
                    if (skin && !type->getSkins().contains(skin->skinEnum))
                        throw Reply::Malformed("the vehicle kind has no picture for the skin");
                    const sf::Time timeEnd = Reply::time(object, "time_end");
                    const sf::Time timeStart = Reply::time(object, "time_start");
                    // The difference is the journey's length, against which the progress is
                    // measured, so it must be more than zero.
                    if (timeEnd <= timeStart)
                        throw Reply::Malformed("\"time_end\" is not after \"time_start\"");
                    const sf::Vector2i tileEnd = Reply::vector2i(object, "tile_end");
                    const sf::Vector2i tileStart = Reply::vector2i(object, "tile_start");
                    const std::string owner = Reply::text(object, "owner_pseudo");
                    // Built only once every field has been read and checked, so a failure above
                    // leaves no half-made vehicle in the list. The item is moved here because
                    // nothing reads it afterwards.
                    m_vehicles.emplace_back(std::ref(*this), gui::String(owner), tileStart, tileEnd, serverTime,
                                            timeStart, timeEnd, false, std::move(item), centres);
                } catch (const std::exception& e) {
                    LOG_WARNING(logger, "Vehicle on the road skipped: {}", e.what());
                }
            }
            setGuiEnabled(true);
            return true;
        },
        200);
    if (GameClient* client = GameClient::get())
        client->request(lr);
}
