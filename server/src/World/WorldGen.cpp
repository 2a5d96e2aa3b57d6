/*
 * Creates a hexagonal world from a seed: first the statistics of each land, then on demand the
 * ground, resource entities and save document of a single land. generateStats retries derived
 * seeds until the mix and connection of the lands are good enough; makeContent and
 * makeSaveDocument both go through build, which seeds its own generator from the world seed and
 * the land's coordinates. Results are repeatable only while the order and number of random draws
 * stay the same, so moving, adding or dropping a draw changes existing worlds. The resource
 * catalogue must be loaded before lands are priced, built or read from a world file.
 */
#include "server/World/WorldGen.hpp"

#include "server/Util/Random.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/SpriteInfo.hpp"
#include "Utils/Base64.hpp"
#include "WorldMap/Biome.hpp"
#include "zstream/zstream.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace server::world {
namespace {

// What tryGenerate draws from for one biome: a base colour that is varied a little, the bounds of
// the building area as a percentage of the tiles, and the resources that may occur.
struct BiomeRow {
    std::string_view name;
    std::array<int, 3> color;
    uint32_t areaMin, areaMax;
    // Resource kind, count range, chance (percent) that the kind appears at all.
    struct Res {
        std::string_view kind;
        int lo, hi, chance;
    };
    std::vector<Res> resources;
};

// Rows are found by name, so their order is free, but each name must match the text that
// tryGenerate assigns. The order of resources within a row matters: it sets the order of the
// random draws and who comes first under the cap on the total.
const std::vector<BiomeRow>& biomeTable() {
    static const std::vector<BiomeRow> rows = {
        {"Ocean", {40, 90, 180}, 0, 0, {}},
        {"Tundra", {150, 170, 160}, 40, 60, {{"TREE", 0, 10, 60}, {"ROCK", 5, 20, 100}, {"COAL", 0, 15, 60}}},
        {"Polar", {235, 240, 245}, 40, 60, {{"ROCK", 0, 15, 80}, {"DIAMOND", 1, 5, 10}, {"URANIUM", 1, 5, 10}}},
        {"Desert",
         {230, 200, 120},
         60,
         90,
         {{"PETROL", 10, 40, 100}, {"CLAY", 10, 40, 100}, {"ROCK", 0, 10, 50}, {"URANIUM", 1, 5, 10}}},
        {"Grassland", {120, 190, 80}, 60, 90, {{"TREE", 5, 20, 100}, {"CLAY", 0, 15, 60}, {"ROCK", 0, 10, 50}}},
        {"Shrubland", {150, 160, 80}, 60, 90, {{"TREE", 10, 30, 100}, {"ROCK", 5, 15, 100}, {"IRON", 0, 10, 50}}},
        {"ConiferusForest", {40, 110, 70}, 60, 90, {{"TREE", 30, 80, 100}, {"ROCK", 0, 10, 50}}},
        {"TemperateForest", {60, 140, 60}, 60, 90, {{"TREE", 30, 80, 100}, {"CLAY", 0, 10, 50}}},
        {"RainForest", {20, 120, 40}, 60, 90, {{"TREE", 40, 80, 100}}},
        {"Mountain",
         {130, 120, 110},
         30,
         50,
         {{"ROCK", 20, 60, 100},
          {"IRON", 10, 40, 100},
          {"COPPER", 10, 40, 100},
          {"COAL", 10, 40, 100},
          {"GOLD", 0, 15, 80},
          {"BAUXITE", 0, 20, 70},
          {"DIAMOND", 1, 5, 10},
          {"URANIUM", 1, 5, 10}}},
    };
    return rows;
}

// Throws for a name without a row, so a biome added to tryGenerate needs a row in the table as
// well.
const BiomeRow& biomeRow(const std::string& name) {
    for (const auto& b : biomeTable())
        if (b.name == name)
            return b;
    throw std::runtime_error("unknown biome " + name);
}

// A natural resource kind: its entity name, its picture variants (from the catalogue) and its land price weight.
struct ResourceKind {
    std::string_view name;
    int variants;
    uint64_t weight;
};

// The resource kinds in entity order; the catalogue must be loaded.
std::vector<ResourceKind> resourceKinds() {
    // Each resource kind of the catalogue needs a weight here, because the lookup below uses at()
    // and throws for a missing one.
    static const std::map<PresetEntity, uint64_t> priceWeights{
        {PresetEntity::TREE, 2},  {PresetEntity::ROCK, 2},    {PresetEntity::IRON, 5},    {PresetEntity::COPPER, 6},
        {PresetEntity::GOLD, 15}, {PresetEntity::COAL, 5},    {PresetEntity::BAUXITE, 8}, {PresetEntity::DIAMOND, 40},
        {PresetEntity::CLAY, 3},  {PresetEntity::PETROL, 10}, {PresetEntity::URANIUM, 20}};
    std::vector<ResourceKind> kinds;
    for (const auto& [kind, type] : DataLoader::getPresetEntityTypes())
        if (type->isResource())
            kinds.push_back({presetEntityNames()[static_cast<size_t>(kind)].second,
                             static_cast<int>(type->getSpriteInfo()->getNbDifferentNumTexture()),
                             priceWeights.at(kind)});
    if (kinds.empty())
        throw std::logic_error("the catalogue is not loaded");
    return kinds;
}

bool isBiomeName(const std::string& name) {
    return std::any_of(allBiomes.begin(), allBiomes.end(), [&](BiomeEnum b) { return toString(b) == name; });
}

// Gives each land a seed of its own, so one land can be built again without generating the others.
// Coordinates pass through uint32_t first, so -1 becomes 0xFFFFFFFF and does not fill the upper 32
// bits by sign extension.
uint64_t landSeed(uint64_t seed, Coo c) {
    uint64_t x = seed ^ (uint64_t(uint32_t(c.q)) * 0x9e3779b97f4a7c15ULL) ^ (uint64_t(uint32_t(c.r)) << 32);
    return Rng::splitmix(x);
}

// Makes one candidate world: two random values per land, smoothed over the neighbours, decide the
// biome, and the biome's row then bounds the size, colour and resources. The result may be
// unplayable; generateStats judges that.
std::vector<LandStats> tryGenerate(uint64_t seed, int radius) {
    Rng rng = Rng::fromSeed(seed);
    std::vector<Coo> coos;
    // Axial coordinates of a hexagonal disc. Radius 1 takes the nine pairs from -1 to 1 without
    // (1,1) and (-1,-1), whose sum is out of range, which leaves 7 lands.
    for (int q = -radius; q <= radius; ++q)
        for (int r = -radius; r <= radius; ++r)
            if (std::abs(q + r) <= radius)
                coos.push_back({q, r});
    std::map<Coo, std::pair<double, double>> raw;
    // Both draws stand in a braced list, which fixes their order from left to right; as plain
    // function arguments they could be evaluated either way round.
    for (auto c : coos)
        raw[c] = {rng.unit(), rng.unit()};
    // Mixes half of a land's own value with half of its neighbours' mean: 0.2 among neighbours
    // averaging 0.6 becomes 0.4. It reads only the raw values, so the order in which lands are
    // handled does not affect it.
    auto smoothed = [&](Coo c) {
        double h = 0, m = 0;
        int n = 0;
        for (auto o : kNeighbours) {
            auto it = raw.find({c.q + o.q, c.r + o.r});
            if (it != raw.end()) {
                h += it->second.first;
                m += it->second.second;
                ++n;
            }
        }
        auto self = raw[c];
        if (n == 0)
            return self;
        return std::pair{0.5 * self.first + 0.5 * h / n, 0.5 * self.second + 0.5 * m / n};
    };
    std::vector<LandStats> out;
    for (auto c : coos) {
        LandStats s;
        s.coo = c;
        auto [h, m] = smoothed(c);
        double ar = std::abs(c.r);
        // The first match wins, so the order is part of the rule. The rim is ocean whatever its
        // values, and low h gives ocean even near the poles. At radius 10, for the lands left
        // over, |r| of 9 is Polar and 7 or 8 is Tundra; only below that do mountains and the bands
        // of m count.
        if (hexDistance(c, {0, 0}) == radius)
            s.biome = "Ocean";
        else if (h < 0.25)
            s.biome = "Ocean";
        else if (ar >= 0.85 * radius)
            s.biome = "Polar";
        else if (ar >= 0.7 * radius)
            s.biome = "Tundra";
        else if (h > 0.72)
            s.biome = "Mountain";
        else if (m < 0.33)
            s.biome = "Desert";
        else if (m < 0.43)
            s.biome = "Shrubland";
        else if (m < 0.53)
            s.biome = "Grassland";
        else if (m < 0.62)
            s.biome = "TemperateForest";
        else if (m < 0.71)
            s.biome = "ConiferusForest";
        else
            s.biome = "RainForest";
        const BiomeRow& b = biomeRow(s.biome);
        if (s.biome == "Ocean") {
            // Ocean lands make no draws for size or area. With a building area of 0, makeGround
            // later turns all their tiles into water.
            s.width = s.height = 16;
            s.buildingArea = 0;
        } else {
            s.width = static_cast<uint32_t>(rng.range(16, 32));
            s.height = static_cast<uint32_t>(rng.range(16, 32));
            s.buildingArea = static_cast<uint32_t>(rng.range(b.areaMin, b.areaMax));
        }
        // The sum is clamped as a wide integer before it is narrowed: 245 + 12 = 257 becomes 255
        // and does not wrap round to 1.
        for (int i = 0; i < 3; ++i)
            s.color[i] = static_cast<uint8_t>(std::clamp<int64_t>(b.color[i] + rng.range(-12, 12), 0, 255));
        uint32_t total = 0;
        for (const auto& res : b.resources) {
            // A chance of 100 always passes, as the roll is at most 100. A kind that fails here
            // makes no draw for its count.
            if (rng.range(1, 100) > res.chance)
                continue;
            uint32_t n = static_cast<uint32_t>(rng.range(res.lo, res.hi));
            // Caps the resources of a land at 300 together. As each n is cut to what is left,
            // total cannot pass 300 and the subtraction cannot wrap.
            n = std::min<uint32_t>(n, 300 - total);
            if (n > 0) {
                s.resources[std::string(res.kind)] = n;
                total += n;
            }
        }
        // Integer division rounds down: 16 x 16 tiles at 30 percent give 76. makeGround computes
        // the same number for its land tiles, so the two formulas must stay alike.
        uint32_t buildable = s.width * s.height * s.buildingArea / 100;
        if (buildable == 0)
            s.resources.clear();
        // landPrice reads the biome and the resources, so both must be final by now.
        s.basePrice = landPrice(s, buildable);
        out.push_back(std::move(s));
    }
    return out;
}

// Asks for enough land and for nearly all of it to hang together, with whole-number arithmetic in
// tenths.
bool worldIsPlayable(const std::vector<LandStats>& lands, int radius) {
    size_t nonOcean = 0;
    for (const auto& l : lands)
        nonOcean += l.biome != "Ocean";
    // 60 % of the lands, or 90 % of the inner lands on discs too small for that.
    size_t inner = lands.size() - 6 * static_cast<size_t>(radius);
    if (nonOcean * 10 < std::min(lands.size() * 6, inner * 9))
        return false;
    auto groups = landGroups(lands);
    // landGroups puts the largest group first, and that one must hold at least 90 percent of the
    // land.
    return !groups.empty() && groups.front().size() * 10 >= nonOcean * 9;
}

} // namespace

// Ocean has a fixed price. Elsewhere each buildable tile counts 5 and each resource its weight,
// with a floor of 500: 100 tiles and 10 IRON give 500 + 50 = 550. A kind that the catalogue lacks
// adds nothing.
uint64_t landPrice(const LandStats& s, uint32_t buildableTiles) {
    if (s.biome == "Ocean")
        return 300;
    uint64_t price = 5ULL * buildableTiles;
    const auto kinds = resourceKinds();
    for (const auto& [kind, n] : s.resources)
        for (const auto& r : kinds)
            if (r.name == kind)
                price += uint64_t(n) * r.weight;
    return std::max<uint64_t>(price, 500);
}

std::vector<LandStats> generateStats(uint64_t seed, int radius) {
    if (radius < 1 || radius > 60)
        throw std::runtime_error("world radius must be from 1 to 60");
    // The first attempt uses the seed itself, later ones add a multiple of a constant, wrapping on
    // overflow. The same seed and radius therefore end at the same attempt.
    for (uint64_t attempt = 0; attempt < 64; ++attempt) {
        auto lands = tryGenerate(seed + attempt * 0x632be59bd9b4e019ULL, radius);
        if (worldIsPlayable(lands, radius))
            return lands;
    }
    throw std::runtime_error("no playable world found for this seed and radius");
}

// Collects the connected groups of non-ocean lands by flood fill, largest first. Starts are taken
// in the map's coordinate order and the sort is stable, so groups of equal size keep that order
// and the result does not depend on the order of the input.
std::vector<std::vector<Coo>> landGroups(const std::vector<LandStats>& lands) {
    std::map<Coo, bool> isLand;
    for (const auto& l : lands)
        isLand[l.coo] = l.biome != "Ocean";
    std::set<Coo> seen;
    std::vector<std::vector<Coo>> groups;
    for (const auto& [c, land] : isLand) {
        if (!land || seen.count(c))
            continue;
        std::vector<Coo> group{c}, todo{c};
        seen.insert(c);
        while (!todo.empty()) {
            Coo cur = todo.back();
            todo.pop_back();
            for (auto o : kNeighbours) {
                Coo n{cur.q + o.q, cur.r + o.r};
                auto it = isLand.find(n);
                // A land is marked as seen when it is queued, not when it is taken out, so it
                // enters a group only once although several neighbours reach it.
                if (it != isLand.end() && it->second && seen.insert(n).second) {
                    group.push_back(n);
                    todo.push_back(n);
                }
            }
        }
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return groups;
}

nlohmann::json statsJson(const LandStats& s) {
    // Starts as an object so that a land without resources gives {} and not null.
    nlohmann::json res = nlohmann::json::object();
    for (const auto& [k, n] : s.resources)
        res[k] = n;
    // statsFromWorldFile reads these same keys, so a renamed key must change in both places.
    return {{"size_tile", {s.width, s.height}},
            {"resources", std::move(res)},
            {"building_area", s.buildingArea},
            {"biome", s.biome},
            {"color", {s.color[0], s.color[1], s.color[2]}},
            {"base_price", s.basePrice}};
}

namespace {

// Lets water grow inwards from one to three random edge tiles until only the buildable share is
// left, then picks a ground for each dry tile. Tiles are numbered row by row, y * w + x.
std::vector<std::string> makeGround(Rng& rng, const LandStats& s) {
    const int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    const int total = w * h;
    const int buildable = static_cast<int>(uint64_t(total) * s.buildingArea / 100);
    std::vector<char> water(total, 0);
    // Cannot be negative while buildingArea is at most 100, which statsFromWorldFile checks for
    // lands that are read in.
    int waterLeft = total - buildable;
    std::vector<int> frontier;
    std::vector<char> queued(total, 0);
    // The queued mark is never cleared, so each tile enters the frontier at most once.
    auto push = [&](int i) {
        if (!water[i] && !queued[i]) {
            queued[i] = 1;
            frontier.push_back(i);
        }
    };
    auto edgeTile = [&]() {
        int side = static_cast<int>(rng.range(0, 3));
        int x = side < 2 ? static_cast<int>(rng.range(0, w - 1)) : (side == 2 ? 0 : w - 1);
        int y = side < 2 ? (side == 0 ? 0 : h - 1) : static_cast<int>(rng.range(0, h - 1));
        return y * w + x;
    };
    int seeds = static_cast<int>(rng.range(1, 3));
    for (int i = 0; i < seeds; ++i)
        push(edgeTile());
    while (waterLeft > 0) {
        if (frontier.empty())
            push(edgeTile());
        if (frontier.empty())
            break;
        size_t pick = static_cast<size_t>(rng.range(0, static_cast<int64_t>(frontier.size()) - 1));
        int i = frontier[pick];
        // Fills the gap with the last entry, so removal takes constant time; the order of the
        // frontier has no meaning as the pick is random.
        frontier[pick] = frontier.back();
        frontier.pop_back();
        if (water[i])
            continue;
        water[i] = 1;
        --waterLeft;
        int x = i % w, y = i / w;
        // The column tests stop water from running from the end of one row to the start of the
        // next, which are neighbours in the numbering only.
        if (x > 0)
            push(i - 1);
        if (x + 1 < w)
            push(i + 1);
        if (y > 0)
            push(i - w);
        if (y + 1 < h)
            push(i + w);
    }
    std::vector<std::string> tiles(total);
    for (int i = 0; i < total; ++i) {
        if (water[i]) {
            tiles[i] = "Water";
            continue;
        }
        int x = i % w, y = i / w;
        // Looks at the finished water map and not at tiles, which is still being filled.
        bool besideWater = (x > 0 && water[i - 1]) || (x + 1 < w && water[i + 1]) || (y > 0 && water[i - w]) ||
                           (y + 1 < h && water[i + w]);
        // Drawn before the biome is looked at, so each dry tile costs one draw in every biome. On
        // a grassy shore, 0 to 49 gives Sand, 50 to 79 Grass and the rest Dirt.
        int roll = static_cast<int>(rng.range(0, 99));
        if (s.biome == "Polar" || s.biome == "Tundra")
            tiles[i] = roll < 15 ? "Stone" : "Polar";
        else if (s.biome == "Desert")
            tiles[i] = "Sand";
        else if (s.biome == "Mountain")
            tiles[i] = roll < 60 ? "Stone" : "Dirt";
        else if (besideWater && roll < 50)
            tiles[i] = "Sand";
        else
            tiles[i] = roll < 80 ? "Grass" : "Dirt";
    }
    return tiles;
}

struct Built {
    nlohmann::json tileMap;
    nlohmann::json doc;
};

// Everything follows from the seed and the statistics, so repeated calls give the same land. The
// ground is drawn before the entities from the same generator, which ties the entities' places to
// the draws made for the ground.
Built build(uint64_t seed, const LandStats& s) {
    Rng rng = Rng::fromSeed(landSeed(seed, s.coo));
    auto tiles = makeGround(rng, s);
    Built b;
    b.tileMap = {{"nb_col", s.width}, {"nb_row", s.height}, {"tiles", tiles}};
    std::vector<int> buildable;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
        if (tiles[i] != "Water")
            buildable.push_back(i);
    nlohmann::json entities = nlohmann::json::array();
    uint64_t id = 0;
    for (const auto& r : resourceKinds()) {
        auto it = s.resources.find(std::string(r.name));
        if (it == s.resources.end())
            continue;
        if (buildable.empty())
            throw std::runtime_error("land has resources but no buildable tile");
        // Tiles are drawn with repetition, so several resources may share one.
        for (uint32_t k = 0; k < it->second; ++k) {
            int tile = buildable[static_cast<size_t>(rng.range(0, static_cast<int64_t>(buildable.size()) - 1))];
            // Column and row plus 0.1 to 0.9, times the 96 units of a tile, keep the point off the
            // tile's border. Tile 35 on a land 16 wide is column 3, row 2; a draw of 0.5 puts it
            // at 336, 240.
            float px = static_cast<float>((tile % static_cast<int>(s.width) + 0.1 + 0.8 * rng.unit()) * 96.0);
            float py = static_cast<float>((tile / static_cast<int>(s.width) + 0.1 + 0.8 * rng.unit()) * 96.0);
            entities.push_back({{"c_fromPresetEntity", {{"id", id++}, {"preset_entity", r.name}}},
                                {"c_resource", {{"num_texture", rng.range(0, r.variants - 1)}, {"pos", {px, py}}}}});
        }
    }
    // Changing the seed by a constant gives the saved random state a start of its own, apart from
    // the generator that made the ground.
    uint64_t x = landSeed(seed ^ 0xa0761d6478bd642fULL, s.coo);
    uint64_t a = Rng::splitmix(x), c = Rng::splitmix(x);
    if (a == 0 && c == 0)
        c = 1;
    // The tile map is copied into the document, because makeContent still moves the separate one
    // out afterwards.
    b.doc = {{"entities", std::move(entities)},
             {"belt_paths", nlohmann::json::array()},
             {"tile_map", b.tileMap},
             {"random_state", {a, c}}};
    return b;
}

} // namespace

nlohmann::json makeSaveDocument(uint64_t seed, const LandStats& stats, const nlohmann::json&) {
    return build(seed, stats).doc;
}

LandContent makeContent(uint64_t seed, const LandStats& stats) {
    Built b = build(seed, stats);
    LandContent c;
    c.stats = stats;
    c.tileMap = std::move(b.tileMap);
    // The stored form is the JSON text, gzipped and then base64-encoded; abandonLand writes a save
    // in the same form.
    c.save = base64_encode(zstream::gzip(b.doc.dump()));
    return c;
}

// Reads lands from a document, checking as it goes, and throws at the first bad one with its index
// in the message. The price is taken as given and not worked out again.
std::vector<LandStats> statsFromWorldFile(const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("lands") || !doc["lands"].is_array())
        throw std::runtime_error("expected an object with the array \"lands\"");
    std::vector<LandStats> out;
    std::set<Coo> seen;
    for (size_t i = 0; i < doc["lands"].size(); ++i) {
        const auto& l = doc["lands"][i];
        const std::string where = "land " + std::to_string(i) + ": ";
        try {
            LandStats s;
            const auto& coo = l.at("coo");
            if (!coo.is_array() || coo.size() != 2 || !coo[0].is_number_integer() || !coo[1].is_number_integer())
                throw std::runtime_error("\"coo\" must be two integers");
            s.coo = {coo[0].get<int32_t>(), coo[1].get<int32_t>()};
            if (!seen.insert(s.coo).second)
                throw std::runtime_error("repeated coordinates");
            const auto& st = l.at("stats");
            s.width = st.at("size_tile").at(0).get<uint32_t>();
            s.height = st.at("size_tile").at(1).get<uint32_t>();
            s.buildingArea = st.at("building_area").get<uint32_t>();
            s.biome = st.at("biome").get<std::string>();
            if (!isBiomeName(s.biome))
                throw std::runtime_error("unknown biome");
            for (int k = 0; k < 3; ++k)
                s.color[k] = static_cast<uint8_t>(st.at("color").at(k).get<uint32_t>());
            s.basePrice = st.at("base_price").get<uint64_t>();
            const auto kinds = resourceKinds();
            for (const auto& [kind, n] : st.at("resources").items()) {
                bool known = false;
                for (const auto& r : kinds)
                    known |= r.name == kind;
                if (!known)
                    throw std::runtime_error("unknown resource " + kind);
                // Zero counts are dropped, as in tryGenerate, so a resource that is present has a
                // positive count.
                if (n.get<uint32_t>() > 0)
                    s.resources[kind] = n.get<uint32_t>();
            }
            // These bounds hold up makeGround: at least one tile to work on, and no more buildable
            // tiles than there are tiles.
            if (s.width < 1 || s.width > 256 || s.height < 1 || s.height > 256 || s.buildingArea > 100)
                throw std::runtime_error("size or building area out of range");
            out.push_back(std::move(s));
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(where + e.what());
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where + e.what());
        }
    }
    return out;
}

} // namespace server::world
