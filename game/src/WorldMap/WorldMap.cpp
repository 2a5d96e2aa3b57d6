/*
 * Builds the world map from the server's reply and serves it to the screen: the lands, their
 * vertices, the graphs that routes are searched in, and the opening and closing of the screen
 * itself. Loading runs as three queued tasks in order: textures, then lands, which take their
 * icons from those textures, then view settings. Lands are kept by hexagon coordinate in m_tiles,
 * and the graphs, vertices and spans are derived from them, so they are reset and rebuilt
 * together. setEnabled opens and closes the screen, whose widgets exist only in between.
 */
#include "WorldMap/WorldMap.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/NavigationView.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"
#include "WorldMap/Hex.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cmath>
#include <limits>
#include <queue>

namespace {

// A land as the world reply lists it, read whole before anything is built.
struct LandRecord {
    sf::Vector2i coo;
    std::optional<std::uint64_t> owner;
    std::optional<std::string> ownerPseudo;
    LandStats stats;
};

// Fills a local list and touches no member, so a reply that fails halfway leaves the current map
// as it was.
std::vector<LandRecord> readLands(const nlohmann::json& json) {
    std::vector<LandRecord> records;
    const nlohmann::json& lands = Reply::array(json, "lands");
    records.reserve(lands.size());
    for (const nlohmann::json& land : lands) {
        const nlohmann::json& object = Reply::asObject(land, "lands[]");
        LandRecord record;
        record.coo = Reply::vector2i(object, "coo");
        record.owner = Reply::nullableU64(object, "owner");
        record.ownerPseudo = Reply::nullableText(object, "owner_pseudo");
        from_json(Reply::object(object, "stats"), record.stats);
        records.push_back(std::move(record));
    }
    return records;
}

// The id is compared first, since the player's own land may carry a pseudo too and would otherwise
// count as another's. For a player with id 9, a land of owner 9 gets SignedInPlayer, one of owner
// 7 with a pseudo gets OtherPlayer, and one without a pseudo gets ForSale.
Tile::OwnerIcon ownerIconKind(std::optional<std::uint64_t> ownerId, const std::optional<std::string>& pseudo,
                              std::uint64_t signedIn) {
    if (ownerId && *ownerId == signedIn)
        return Tile::OwnerIcon::SignedInPlayer;
    if (pseudo)
        return Tile::OwnerIcon::OtherPlayer;
    return Tile::OwnerIcon::ForSale;
}

void append(sf::VertexArray& array, const sf::VertexArray& more) {
    for (std::size_t i = 0; i < more.getVertexCount(); ++i)
        array.append(more[i]);
}

void loadIcon(WorldMap::IconTexture& icon, const std::string& path, bool headless) {
    sf::Image image;
    // A missing picture leaves an empty icon, drawn as nothing.
    const bool read = image.loadFromFile(path);
    // The size is recorded even when headless, so that icons have the same dimensions with or
    // without a texture.
    icon.size = read ? image.getSize() : sf::Vector2u();
    if (headless)
        return;
    if (!icon.texture)
        icon.texture.emplace();
    // On a second load the texture object is kept and assigned into; a failure replaces its
    // content with an empty texture, so that the previous picture does not stay.
    if (!read || !icon.texture->loadFromImage(image))
        *icon.texture = sf::Texture();
}

const std::pair<BiomeEnum, const char*> kBiomeIcons[] = {
    {BiomeEnum::Ocean, "data/world_map/ocean.png"},
    {BiomeEnum::Tundra, "data/world_map/tundra.png"},
    {BiomeEnum::Polar, "data/world_map/polar.png"},
    {BiomeEnum::Desert, "data/world_map/desert.png"},
    {BiomeEnum::Grassland, "data/world_map/grassland.png"},
    {BiomeEnum::Shrubland, "data/world_map/shrubland.png"},
    {BiomeEnum::ConiferusForest, "data/world_map/coniferus_forest.png"},
    {BiomeEnum::TemperateForest, "data/world_map/temperate_forest.png"},
    {BiomeEnum::RainForest, "data/world_map/rain_forest.png"},
    {BiomeEnum::Mountain, "data/world_map/mountain.png"},
};

} // namespace

WorldMap::WorldMap(I_WorldMapHost& appli) : m_appli(appli) {
    m_viewMap.setCenter(500.f, 500.f);
    m_viewMap.setSize(1000.f, 1000.f);
}

WorldMap::~WorldMap() = default;

// Queues the loading steps; nothing is loaded during this call. The reply is copied into its task,
// as the caller's json may be gone when the task runs.
void WorldMap::initLoading(StableVector<LoadingTask>& loadingTasks, const nlohmann::json& json) {
    loadingTasks.push_back(LoadingTask{[this](LoadingTask& task) {
                                           loadTextures();
                                           task.fnFinished = true;
                                       },
                                       QM_TEXT_ID("World map loading textures")});
    loadingTasks.push_back(LoadingTask{[this, json](LoadingTask& task) {
                                           if (!loadTiles(json)) {
                                               // The task is left unfinished on purpose here: the
                                               // host is told of the failure, and fnFinished stays
                                               // as it was.
                                               m_appli.failLoading(QM_TEXT_ID("Error in getting world map"));
                                               return;
                                           }
                                           task.fnFinished = true;
                                       },
                                       QM_TEXT_ID("World map loading tiles")});
    loadingTasks.push_back(LoadingTask{[this](LoadingTask& task) {
                                           loadVariables();
                                           task.fnFinished = true;
                                       },
                                       QM_TEXT_ID("World map init")});
}

void WorldMap::loadTextures() {
    const bool headless = TextureLoader::get().isHeadless();
    for (const auto& [biome, path] : kBiomeIcons)
        loadIcon(m_biomeIconTextures[biome], path, headless);
    loadIcon(m_textureOwned, "data/world_map/evil_person.png", headless);
    loadIcon(m_textureOwnedByPlayer, "data/world_map/happy_person.png", headless);
    loadIcon(m_textureSaleable, "data/world_map/money.png", headless);
}

// Drops everything derived from the lands at once. The spans count vertices in the fill, border
// and highlight arrays, and the selections and paths refer to lands, so keeping one part while the
// others are rebuilt would leave it describing another map. Icon textures stay, since loadTextures
// fills them beforehand.
void WorldMap::resetModel() {
    m_tiles.clear();
    m_ownerIds.clear();
    m_graphLandBased = PointGraph();
    m_graphNaval = PointGraph();
    m_vehicles.clear();
    m_vehicleSelected.reset();
    m_tileSelected.reset();
    m_verticesTiles.reset();
    m_verticesBoundaries.reset();
    m_landLayers.reset();
    m_arrayTiles.clear();
    m_arrayBoundaries.clear();
    m_nbFillVertices = 0;
    m_nbBorderVertices = 0;
    for (LandSpans* spans :
         {&m_fillSpans, &m_borderSpans, &m_highlightedSpans, &m_highlightedBoundarySpans, &m_myLandsSpans})
        spans->clear();
    m_worldViewport = sf::FloatRect();
    m_tilesOnScreen = sf::IntRect();
    m_highlightedCooTiles.clear();
    m_highlightedTileVertices.clear();
    m_highlightedBoundaries.clear();
    m_displayedCooPath.clear();
    m_displayedPathVertices.clear();
    m_myLandsVertices.clear();
}

const WorldMap::IconTexture& WorldMap::ownerIcon(Tile::OwnerIcon kind) const {
    switch (kind) {
        case Tile::OwnerIcon::SignedInPlayer:
            return m_textureOwnedByPlayer;
        case Tile::OwnerIcon::OtherPlayer:
            return m_textureOwned;
        case Tile::OwnerIcon::ForSale:
            // ForSale leaves the switch for the return below, which also gives a value outside the
            // enumeration an icon.
            break;
    }
    return m_textureSaleable;
}

// Returns false, with the current map intact, when the reply cannot be read. Otherwise it replaces
// the map in three passes: lands and graph edges, then vertices in row order, then the transfer to
// buffers or arrays.
bool WorldMap::loadTiles(const nlohmann::json& json) {
    std::vector<LandRecord> records;
    if (!Reply::guard(WorldMapService::kGetWorldMap, [&] { records = readLands(json); }))
        return false;

    resetModel();
    m_graphLandBased.set_undirected();
    m_graphNaval.set_undirected();
    // Remembered so that chooseOwnerIcons can tell whether the icons still suit the signed-in
    // player.
    m_ownerIconsFor = GameClient::get()->getId();
    const auto biomeIcon = [this](BiomeEnum biome) {
        const auto it = m_biomeIconTextures.find(biome);
        return it == m_biomeIconTextures.end() ? TileIcon{} : it->second.icon();
    };
    for (const LandRecord& record : records) {
        // A coordinate listed twice keeps its first land, and m_ownerIds is filled in the same
        // branch so that both maps hold the same keys.
        if (!m_tiles.contains(record.coo)) {
            const Tile::OwnerIcon kind = ownerIconKind(record.owner, record.ownerPseudo, m_ownerIconsFor);
            Tile tile(record.coo, record.ownerPseudo, record.stats, biomeIcon(record.stats.biome),
                      ownerIcon(kind).icon());
            tile.setOwnerIcon(kind, ownerIcon(kind).icon());
            m_tiles.emplace(record.coo, std::move(tile));
            m_ownerIds.emplace(record.coo, record.owner);
        }
        const bool ocean = record.stats.biome == BiomeEnum::Ocean;
        for (const sf::Vector2i offset : hex::neighbourOffsets) {
            const sf::Vector2i next = record.coo + offset;
            const auto it = m_tiles.find(next);
            // A neighbour not read yet is skipped without loss: when its own record comes, it
            // finds this land and adds the edge.
            if (it == m_tiles.end())
                continue;
            const bool nextOcean = it->second.getStats().biome == BiomeEnum::Ocean;
            // Ocean joins only ocean and dry land only dry land, so a coast has no edge in either
            // graph and no route crosses it. A land without a neighbour of its own sort enters
            // neither graph, which a_star_search has to allow for.
            if (ocean && nextOcean)
                m_graphNaval.insert_undirected_edge(record.coo, next);
            else if (!ocean && !nextOcean)
                m_graphLandBased.insert_undirected_edge(record.coo, next);
        }
    }

    std::optional<float> maxX, minX, maxY, minY;
    sf::VertexArray fill(sf::Triangles);
    sf::VertexArray border(sf::Triangles);
    // In row order, so that a draw can take the rows and columns of its view only.
    std::vector<sf::Vector2i> rows;
    rows.reserve(m_tiles.size());
    for (const auto& [coo, tile] : m_tiles)
        rows.push_back(coo);
    LandSpans::sortRows(rows);
    for (const sf::Vector2i coo : rows) {
        const Tile& tile = m_tiles.at(coo);
        const std::size_t fillBefore = fill.getVertexCount();
        const std::size_t borderBefore = border.getVertexCount();
        const sf::Vector2f centre = tile.getCenterPos();
        // value_or starts the bounds at the first land's own edge; starting from 0 would stretch
        // the viewport to the origin for a map that lies far from it.
        maxX = std::max(maxX.value_or(centre.x + Tile::radius), centre.x + Tile::radius);
        minX = std::min(minX.value_or(centre.x - Tile::radius), centre.x - Tile::radius);
        maxY = std::max(maxY.value_or(centre.y + Tile::radius), centre.y + Tile::radius);
        minY = std::min(minY.value_or(centre.y - Tile::radius), centre.y - Tile::radius);
        const std::vector<sf::Vector2f> corners = tile.getCornersPos();
        const sf::Color color = tile.getStats().color;
        Tile::appendFill(fill, corners, color);
        for (const sf::Vector2i offset : hex::neighbourOffsets) {
            // A side shared with another land gets no border, so the line follows only the outer
            // edge of the map and the rim of its holes.
            if (m_tiles.contains(coo + offset))
                continue;
            // The side facing the absent neighbour has its two corners 30 degrees (0.5235987
            // radians) to each side of the direction to that neighbour. For a neighbour straight
            // to the right, at angle 0, the line runs from the corner at -30 degrees to the one at
            // +30.
            const sf::Vector2f toNext = hex::landCentre(coo + offset) - centre;
            const float angle = std::atan2(toNext.y, toNext.x);
            const sf::Vector2f start =
                centre + Tile::radius * sf::Vector2f(std::cos(angle - 0.5235987f), std::sin(angle - 0.5235987f));
            const sf::Vector2f finish =
                centre + Tile::radius * sf::Vector2f(std::cos(angle + 0.5235987f), std::sin(angle + 0.5235987f));
            append(border,
                   Line(start, finish, Line::Tip::Round, kWorldBorderWidth, kWorldBorderColour, 0.f, sf::Color::Black)
                       .getVertices());
        }
        // Records how many vertices this land added, in the order they were appended. A land
        // surrounded by others adds 0 to the border, yet is recorded like the rest.
        m_fillSpans.add(coo, fill.getVertexCount() - fillBefore);
        m_borderSpans.add(coo, border.getVertexCount() - borderBefore);
    }

    // Counted before the arrays are moved away below, as a moved-from array no longer tells its
    // size.
    m_nbFillVertices = fill.getVertexCount();
    m_nbBorderVertices = border.getVertexCount();
    // Without vertex buffers the vertices stay in ordinary arrays; otherwise they go to static
    // buffers and the local arrays are dropped.
    if (TextureLoader::get().isHeadless() || !sf::VertexBuffer::isAvailable()) {
        m_arrayTiles = std::move(fill);
        m_arrayBoundaries = std::move(border);
    } else {
        for (auto [buffer, array] : {std::pair{&m_verticesTiles, &fill}, std::pair{&m_verticesBoundaries, &border}}) {
            buffer->emplace(sf::Triangles, sf::VertexBuffer::Static);
            (*buffer)->create(array->getVertexCount());
            // An empty array has no first vertex whose address could be taken.
            if (array->getVertexCount() > 0)
                (*buffer)->update(&(*array)[0]);
        }
    }

    if (!TextureLoader::get().isHeadless())
        m_landLayers.build(m_tiles);

    // With no land at all the bounds stay unset, and the viewport keeps the empty rectangle from
    // resetModel.
    if (maxX && minX && maxY && minY)
        m_worldViewport = sf::FloatRect(*minX, *minY, *maxX - *minX, *maxY - *minY);
    LOG_DEBUG(logger, "nb tile: {}", m_tiles.size());
    LOG_DEBUG(logger, "m_worldViewport: pos: ({},{})  size: ({},{})", m_worldViewport.left, m_worldViewport.top,
              m_worldViewport.width, m_worldViewport.height);
    return true;
}

// Redoes the owner icons after a change of signed-in player, without a new reply: the ids and
// pseudos kept from loadTiles are enough. The screen calls this at each opening, and it returns at
// once while the player is the same.
void WorldMap::chooseOwnerIcons() {
    const std::uint64_t signedIn = GameClient::get()->getId();
    if (signedIn == m_ownerIconsFor)
        return;
    m_ownerIconsFor = signedIn;
    for (auto& [coo, tile] : m_tiles) {
        const auto id = m_ownerIds.find(coo);
        const Tile::OwnerIcon kind =
            ownerIconKind(id == m_ownerIds.end() ? std::nullopt : id->second, tile.getOwnerPseudo(), signedIn);
        tile.setOwnerIcon(kind, ownerIcon(kind).icon());
        // The icon may have other dimensions than the one it replaces, so its size is worked out
        // again for the current zoom.
        tile.udpateIconOwnerSize(m_pixelToCoords);
    }
}

std::size_t WorldMap::getNbFillVertices() const {
    return m_nbFillVertices;
}

std::size_t WorldMap::getNbBorderVertices() const {
    return m_nbBorderVertices;
}

void WorldMap::loadVariables() {
    m_enabled = false;
    m_autoMove = false;
    m_drawTileIcons = false;
    const sf::Vector2u window = m_appli.getWindowSize();
    // A window never opened keeps the square view of construction.
    if (window.x > 0 && window.y > 0) {
        // One map unit covers one window pixel at first. The ratio is height over width: 0.5625
        // for a window of 1600 by 900.
        m_viewMap.reset(sf::FloatRect(0.f, 0.f, static_cast<float>(window.x), static_cast<float>(window.y)));
        m_ratioView = m_viewMap.getSize().y / m_viewMap.getSize().x;
    }
    m_minSizeX = 384.f;
    // A default-constructed sf::VertexArray draws points, so the type must be set before triangles
    // are appended. clear() keeps it, so setting it once is enough.
    for (sf::VertexArray* array :
         {&m_displayedPathVertices, &m_highlightedTileVertices, &m_highlightedBoundaries, &m_myLandsVertices})
        array->setPrimitiveType(sf::Triangles);
    // The market may show a route before the screen was ever opened.
    m_pixelToCoords = computePixelToCoords();
    loadSearchWindow();
}

// Gives a copy of the land, or nothing for a coordinate off the map. Changing the copy does not
// change the map; code that must alter a land has to go through m_tiles.
std::optional<Tile> WorldMap::cooTileToTile(sf::Vector2i cooTile) const {
    const auto it = m_tiles.find(cooTile);
    if (it == m_tiles.end())
        return std::nullopt;
    return it->second;
}

// Converts a map position to the hexagon under it, for hexagons with a pointed top and 64 from
// centre to corner. Position (110.85, 0) gives x = 1 and y = 0, thus land (1, 0); (55.4, 96) gives
// x near 0 and y = 1, thus land (0, 1). The result need not be an existing land, which
// cooMapToTile checks.
sf::Vector2i WorldMap::cooMapToCooTile(sf::Vector2f cooMap) const {
    const double s3 = std::sqrt(3.0);
    double x = (cooMap.x * s3 / 3.0 - 0.3333333333333333 * cooMap.y) / 64.0;
    double y = (0.6666666666666666 * cooMap.y) / 64.0;
    const double xgrid = std::round(x);
    const double ygrid = std::round(y);
    x -= xgrid;
    y -= ygrid;
    double q = xgrid;
    double r = ygrid;
    // Rounding each axis alone picks a wrong hexagon near some corners, so the axis with the
    // larger remainder is corrected by the other. With x = 0.4 and y = 0.4 both round to 0, then q
    // gains round(0.4 + 0.2) = 1, giving (1, 0).
    if (std::abs(x) >= std::abs(y))
        q += std::round(x + 0.5 * y);
    else
        r += std::round(y + 0.5 * x);
    // A point beyond int's range (or not a number) stands for no land.
    const auto toInt = [](double v) {
        constexpr double lo = std::numeric_limits<int>::min();
        constexpr double hi = std::numeric_limits<int>::max();
        // Written as a negation so that NaN, which fails every comparison, is caught here too;
        // converting it or an out-of-range value to int would be undefined behaviour.
        if (!(v >= lo))
            return std::numeric_limits<int>::min();
        if (v > hi)
            return std::numeric_limits<int>::max();
        return static_cast<int>(v);
    };
    return {toInt(q), toInt(r)};
}

std::optional<Tile> WorldMap::cooMapToTile(sf::Vector2f cooMap) const {
    return cooTileToTile(cooMapToCooTile(cooMap));
}

// Searches from start until goal is taken from the queue, filling came_from with each land's
// predecessor and cost_so_far with its cheapest known cost. Both maps are expected empty. The
// caller learns of a failure only from goal being absent in came_from.
void WorldMap::a_star_search(const PointGraph& graph, sf::Vector2i start, sf::Vector2i goal,
                             std::unordered_map<sf::Vector2i, sf::Vector2i>& came_from,
                             std::unordered_map<sf::Vector2i, double>& cost_so_far) const {
    // std::priority_queue puts the largest element on top, so the comparison is reversed to take
    // the lowest estimate first.
    const auto greater = [](const PointPrio& a, const PointPrio& b) { return a.prio > b.prio; };
    std::priority_queue<PointPrio, std::vector<PointPrio>, decltype(greater)> frontier(greater);
    frontier.push({start, 0.0});
    came_from[start] = start;
    cost_so_far[start] = 0.0;
    while (!frontier.empty()) {
        const sf::Vector2i current = frontier.top().point;
        frontier.pop();
        if (current == goal)
            break;
        // A land without edges is not in the graph, so its neighbours must not be asked for. If it
        // is the start, the queue runs empty and no route is found.
        if (!graph.includes_vertex(current))
            continue;
        const double base = cost_so_far[current];
        // Both directions are visited; where the two sets name the same land, the second visit
        // changes nothing because its cost is not lower.
        for (const auto* set : {&graph.out_neighbors(current), &graph.in_neighbors(current)}) {
            for (const sf::Vector2i& next : *set) {
                const double newCost = base + MyMaths::getDistance(current, next);
                const auto known = cost_so_far.find(next);
                if (known == cost_so_far.end() || newCost < known->second) {
                    cost_so_far[next] = newCost;
                    // A land reached again more cheaply is pushed a second time, and the older
                    // entry stays in the queue. When that one comes up, it uses the current cost
                    // and finds nothing to improve.
                    frontier.push({next, newCost + MyMaths::getDistance(next, goal)});
                    came_from[next] = current;
                }
            }
        }
    }
}

// Walks back from goal to start and reverses the result: with B reached from A and C from B, goal
// C gives A, B, C. An unreached goal gives an empty path, and start equal to goal gives that
// single land. The start must be the one that was searched from, because that land is its own
// predecessor and the walk would never leave it.
std::vector<sf::Vector2i> WorldMap::reconstruct_path(sf::Vector2i start, sf::Vector2i goal,
                                                     std::unordered_map<sf::Vector2i, sf::Vector2i> came_from) const {
    std::vector<sf::Vector2i> path;
    if (!came_from.contains(goal))
        return path;
    sf::Vector2i current = goal;
    while (current != start) {
        path.push_back(current);
        current = came_from[current];
    }
    path.push_back(start);
    std::reverse(path.begin(), path.end());
    return path;
}

// Land and naval vehicles follow their graph and get an empty path when the goal cannot be
// reached. Other vehicles go straight from start to goal, whatever lies between, and neither end
// is checked against the map.
std::vector<sf::Vector2i> WorldMap::getIndexPath(sf::Vector2i start, sf::Vector2i goal, VehicleBaseEnum vehicleBase) {
    if (vehicleBase != VehicleBaseEnum::LAND && vehicleBase != VehicleBaseEnum::NAVAL)
        return {start, goal};
    std::unordered_map<sf::Vector2i, sf::Vector2i> came_from;
    std::unordered_map<sf::Vector2i, double> cost_so_far;
    a_star_search(vehicleBase == VehicleBaseEnum::LAND ? m_graphLandBased : m_graphNaval, start, goal, came_from,
                  cost_so_far);
    return reconstruct_path(start, goal, std::move(came_from));
}

// The vehicle type must not be null. Without a quality, the type is asked for its time per pixel
// with no quality given.
sf::Time WorldMap::getTravelTime(const PosPath& path, const std::shared_ptr<const VehicleType>& vehicleType,
                                 const std::optional<MetaDataItem::Quality>& quality) const {
    return hex::travelTime(path, vehicleType->getTimePerPxl(quality ? std::optional(quality->quality) : std::nullopt));
}

// An empty route has two causes: the item is no vehicle, or the goal cannot be reached. Callers
// should therefore test the route, not the time.
std::pair<std::vector<sf::Vector2i>, sf::Time> WorldMap::getIndexPathAndTime(sf::Vector2i start, sf::Vector2i goal,
                                                                             const ItemTypeMetaData& itmd) {
    const auto type = DataLoader::tryGetVehicleTypeFromItemType(itmd.getIT());
    if (!type)
        return {{}, sf::Time::Zero};
    std::vector<sf::Vector2i> route = getIndexPath(start, goal, type->getBaseEnum());
    // A coordinate that is no land stands for the centre it would have.
    PosPath centres;
    for (const sf::Vector2i coo : route)
        centres.push_back(hex::landCentre(coo));
    const sf::Time time = getTravelTime(centres, type, itmd.m_metaData.m_quality);
    return {std::move(route), time};
}

// Opens the screen over scene sc, or closes it. Asking for the present state changes nothing, so a
// close may be requested twice, as leaveTo does. Opening needs a scene; closing ignores the one
// passed.
void WorldMap::setEnabled(bool act, SceneBase* sc) {
    if (act == m_enabled)
        return;
    m_enabled = act;
    m_sc = sc;
    if (act) {
        QM_ASSERT(sc != nullptr);
        // Lives from this opening to the next close, so a weak hold on it can tell whether the
        // same screen is still open.
        m_screenToken = std::make_shared<int>(0);
        // The icons are settled first, then the widgets built; openWindow needs the group that
        // loadGUI creates.
        chooseOwnerIcons();
        loadGUI();
        // Escape is the back button's click (loadGUI), so both close the screen and both are locked together.
        openWindow(m_groupWorldMap, m_groupWorldMap->onClose,
                   {.size = gui::Layout2d{"100%", "100%"},
                    .centred = false,
                    .modal = false,
                    .blur = false,
                    .seeOnly = true,
                    .keptOnTop = false,
                    .connectClose = false});
        reloadVehicles();
        updateViewSize();
        return;
    }
    // The selections are dropped while the panels and m_sc still exist; unloadGUI and the last
    // lines then clear those pointers.
    selectTile(std::nullopt);
    selectVehicle(std::nullopt);
    // The children first; the screen's plain requests are dropped with the scope.
    m_scope.reset();
    if (m_groupWorldMap)
        GuiManager::get().removeLayer(m_groupWorldMap);
    m_tilesOnScreen = sf::IntRect();
    unloadGUI();
    m_screenToken.reset();
    m_sc = nullptr;
}

// Each panel pointer is cleared with the group, since setGuiEnabled takes a non-null panel as one
// on the screen.
void WorldMap::unloadGUI() {
    if (m_groupWorldMap)
        m_groupWorldMap->removeAllWidgets();
    m_groupWorldMap = nullptr;
    m_panelMyLands = nullptr;
    m_panelInfoMap = nullptr;
    m_panelInfoVeh = nullptr;
}

// Locks or unlocks the screen's widgets. The state is remembered even when nothing is shown,
// because fillPanelInfoMap applies it to rows created later.
void WorldMap::setGuiEnabled(bool enabled) {
    m_guiEnabled = enabled;
    if (m_groupWorldMap) {
        for (const auto& widget : m_groupWorldMap->getWidgets())
            widget->setEnabled(enabled);
        m_groupWorldMap->onClose.setEnabled(enabled);
    }
    // Goes through enablePanelInfoMap instead of a plain loop, so that unlocking does not enable
    // the buttons that must stay off on the current land.
    if (m_panelInfoMap)
        enablePanelInfoMap(enabled);
    if (m_panelInfoVeh)
        for (const auto& widget : m_panelInfoVeh->getWidgets())
            widget->setEnabled(enabled);
    if (m_panelMyLands)
        for (const auto& widget : m_panelMyLands->getWidgets())
            widget->setEnabled(enabled);
}

// Only reads; storing is left to setAvailableLands, so a reply that fails partway changes nothing.
// A land without a name is listed with an empty string.
WorldMap::AvailableLands WorldMap::readAvailableLands(const Reply::Body& body) {
    const nlohmann::json& object = Reply::expectObject(body);
    AvailableLands read;
    read.mainLand = Reply::vector2i(object, "main_land");
    for (const nlohmann::json& land : Reply::array(object, "lands")) {
        const nlohmann::json& entry = Reply::asObject(land, "lands[]");
        const auto name = Reply::nullableText(entry, "name");
        read.lands.emplace_back(Reply::vector2i(entry, "coo"), name ? gui::String(*name) : gui::String());
    }
    return read;
}

// The lands are stored before the vertices are updated. The length of this list also sets the
// price shown for a land on sale.
void WorldMap::setAvailableLands(AvailableLands lands) {
    m_cachedMainLand = lands.mainLand;
    m_cachedAvailableLands = std::move(lands.lands);
    updateMyLandsVertices();
}

// Adds a request for the player's lands to the caller's chain. onStopped runs when the reply is a
// refusal or cannot be read, but not on success, nor when this map has already been destroyed.
void WorldMap::fetchAvailableLands(LinkedRequests& lr, std::function<void()> onStopped) {
    // The chain is the caller's and may outlive this map (a test's map dies first): the handler holds the
    // map's life weakly.
    const std::weak_ptr<int> life = m_life;
    lr.addAsyncTask(
        [] { return WorldMapService::getAllMapCoo(); },
        [this, life, onStopped](const http::Response& r) {
            // Must stay the first test: until it passes, this may point to a destroyed map and no
            // member can be used.
            if (life.expired())
                return false;
            const auto stop = [&] {
                if (onStopped)
                    onStopped();
                return false;
            };
            const Reply::Body body = Reply::classify(r.text);
            if (body.kind == Reply::Kind::Refusal) {
                Reply::toastRefusal(body.detail);
                return stop();
            }
            AvailableLands lands;
            if (!Reply::guard(WorldMapService::kGetAllMapCooForUser, [&] { lands = readAvailableLands(body); })) {
                Reply::failInGame();
                return stop();
            }
            setAvailableLands(std::move(lands));
            return true;
        },
        200);
}
