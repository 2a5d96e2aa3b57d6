/*
 * Groups belts into paths and carries items along them. A path lists its belts from start to end
 * but its items from the end backwards: each item stores the frames between it and the item ahead,
 * the front one the frames left to the end. addBelt and removeBelt extend, cut and join paths, and
 * recomputeTotals then refreshes lengths and places every item again from its gaps. updateItems
 * shortens one gap per call and moves the items behind it; receiveItem feeds the start, giveItem
 * empties the end. Saving stores the gaps, and loading lays them on paths already rebuilt from the
 * belts.
 */
#include "Systems/BeltPath/BeltPath.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Destroyable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"
#include "Map/TileSize.hpp"
#include "Scenes/LandCore.hpp"
#include "Systems/Belt/Belt.hpp"
#include "Systems/Serde.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"
#include "Utils/vectorUtils.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace Systems::BeltPath {

using ItemOnBelt = C_BeltPath::ItemOnBelt;

namespace {

PosPath absolutePosPathOf(const ecs::registry& reg, ecs::entity belt) {
    const auto& [c_belt, c_tileable, c_ori] = reg.get<C_Belt, C_Tileable, C_Orientation>(belt);
    // Scaling comes before moving; in the other order the belt's map position would be multiplied
    // by tilePx as well.
    PosPath posPath = c_belt.m_beltInfo->getPosPath(c_ori.getOrientation(), c_belt.m_undergroundType)
                          .getScaled(tilePx)
                          .getMoved(c_tileable.getPosCooMap());
    // receiveItem places a new item on point 0 and heads it for point 1, so a belt needs at least
    // two points.
    QM_ASSERT(posPath.size() >= 2);
    return posPath;
}

sf::Vector2i tileOf(const ecs::registry& reg, ecs::entity belt) {
    return reg.get<C_Tileable>(belt).getPosTile();
}

bool isUnderground(const ecs::registry& reg, ecs::entity belt) {
    return reg.get<C_Belt>(belt).m_undergroundType != UndergroundType::NONE;
}

std::uint64_t sumGaps(const C_BeltPath& c_bp) {
    // The sum is kept in 64 bits so that many 32-bit gaps cannot wrap before recomputeTotals
    // compares them with the path's length.
    std::uint64_t sum = 0;
    for (const ItemOnBelt& item : c_bp.m_items)
        sum += item.frameToForwardItem;
    return sum;
}

std::uint32_t getFrameToFirstItem(const C_BeltPath& c_bp) {
    // Frames from the path's start to its backmost item: a length of 96 with gaps 10, 20 and 30
    // gives 36, and a path without items gives its full length. The gaps must not add up to more
    // than the length, or the unsigned subtraction wraps.
    return c_bp.m_totalFrameTravel - static_cast<std::uint32_t>(sumGaps(c_bp));
}

// MyMaths::getAngle and MyMaths::getDistance, computed the same way, inline: the walk runs for every moving
// item at every step.
float angleTo(sf::Vector2f from, sf::Vector2f to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

float distance(sf::Vector2f a, sf::Vector2f b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The cosine and sine of the last angle asked: the items of a path mostly head the same way, so one walk of the
// path's items computes them about once per straight run. Angles are compared bit for bit (the sine of -0 is -0).
class Heading {
public:
    sf::Vector2f step(float angle, float d) {
        if (!m_known || std::bit_cast<std::uint32_t>(angle) != std::bit_cast<std::uint32_t>(m_angle)) {
            m_known = true;
            m_angle = angle;
            m_cos = std::cos(static_cast<double>(angle));
            m_sin = std::sin(static_cast<double>(angle));
        }
        return {static_cast<float>(m_cos * static_cast<double>(d)), static_cast<float>(m_sin * static_cast<double>(d))};
    }

private:
    bool m_known = false;
    float m_angle = 0.f;
    double m_cos = 1.0;
    double m_sin = 0.0;
};

// Point indexObj of belt indexBeltOn, read from the belt only when the item's indices moved since the last read.
sf::Vector2f targetOf(const C_BeltPath& c_bp, ItemOnBelt& item) {
    // Only the indices are compared, so a path whose belts changed under the same indices goes
    // unnoticed here. updateAllItems therefore resets targetBelt to noTarget before walking.
    if (item.targetBelt != item.indexBeltOn || item.targetObj != item.indexObj) {
        const PosPath& points = c_bp.m_path[item.indexBeltOn].absolutePosPath;
        item.target = points[item.indexObj];
        item.targetBelt = item.indexBeltOn;
        item.targetObj = item.indexObj;
        item.nbPointsOnBelt = static_cast<std::uint32_t>(points.size());
    }
    return item.target;
}

// The walk along the path's polyline by d pixels, from the sprite's place towards point indexObj of belt
// indexBeltOn. Runs at least once, so an item placed on a point heads for the next one. The underground flag
// is that of the item's belt: read again only when the walk changes belt.
void walk(const C_BeltPath& c_bp, const ecs::registry& reg, ItemOnBelt& item, float d, Heading& heading) {
    sf::Vector2f pos = item.sprite.getPosition();
    const std::uint32_t beltBefore = item.indexBeltOn;
    do {
        const sf::Vector2f target = targetOf(c_bp, item);
        const sf::Vector2f candidate = pos + heading.step(angleTo(pos, target), d);
        const float dNew = distance(pos, candidate);
        const float dTarget = distance(pos, target);
        // The step overshoots the target point. With 10 pixels to go and the point 4 away, the
        // item lands on the point and the next turn spends the remaining 6 towards the following
        // one, so corners are not cut.
        if (dNew > dTarget) {
            d = dNew - dTarget;
            pos = target;
            ++item.indexObj;
        } else if (dNew == dTarget) {
            d = 0.f;
            pos = target;
            ++item.indexObj;
        } else {
            d = 0.f;
            pos = candidate;
        }
        // Past a belt's last point the item takes the next belt's index at once, even while it
        // still has to cross to that belt's first point. An item hidden in a passage therefore
        // counts as being on the exit belt.
        if (item.indexObj >= item.nbPointsOnBelt) {
            ++item.indexBeltOn;
            item.indexObj = 0;
            // The end of the path stops the walk. The indices go back to the last real point so
            // they stay valid for later reads, and the gap becomes 0, which is what giveItem looks
            // for on the front item.
            if (item.indexBeltOn == c_bp.m_path.size()) {
                d = 0.f;
                item.frameToForwardItem = 0;
                item.indexBeltOn = static_cast<std::uint32_t>(c_bp.m_path.size() - 1);
                item.indexObj = static_cast<std::uint32_t>(c_bp.m_path.back().absolutePosPath.size() - 1);
            }
        }
    } while (d > 0.f);
    if (item.indexBeltOn != beltBefore)
        item.underground = isUnderground(reg, c_bp.m_path[item.indexBeltOn].entity);
    item.sprite.setPosition(pos);
}

void updateAllItems(const ecs::registry& reg, C_BeltPath& c_bp) {
    if (c_bp.m_path.empty())
        return;
    std::uint32_t cumulFrame = 0;
    // One Heading serves the whole loop, so neighbouring items on the same straight run share its
    // cosine and sine.
    Heading heading;
    for (ItemOnBelt& item : c_bp.m_items) {
        // Items run from the end backwards, so the running sum of gaps is this item's distance
        // from the end in frames. With gaps 10, 20 and 30 on a length of 96, the items stand 86,
        // 66 and 36 frames from the start.
        cumulFrame += item.frameToForwardItem;
        QM_ASSERT(c_bp.m_totalFrameTravel >= cumulFrame);
        const std::uint32_t frames = c_bp.m_totalFrameTravel - cumulFrame;
        // Each item restarts from the first point of the path, so its old indices and picture have
        // no influence; the gaps alone decide where it ends up.
        item.indexBeltOn = 0;
        item.indexObj = 0;
        item.targetBelt = ItemOnBelt::noTarget;
        item.underground = isUnderground(reg, c_bp.m_path.front().entity);
        item.sprite.setPosition(c_bp.m_path.front().absolutePosPath.front());
        // The share of frames travelled is applied to the pixel length: 36 of 96 frames is 0.375
        // of the way. A front item with gap 0 gets the full length.
        walk(c_bp, reg, item,
             c_bp.m_totalPxlTravel * (static_cast<float>(frames) / static_cast<float>(c_bp.m_totalFrameTravel)),
             heading);
    }
}

// Frames, pixels and frames to the last item, then every item re-placed. Items that no longer fit on the
// path (a path shortened under items whose picture stood past a turn) are dropped from the back.
void recomputeTotals(const ecs::registry& reg, C_BeltPath& c_bp) {
    c_bp.m_totalFrameTravel = frameByTile * getTotalDistanceTile(c_bp, reg);
    c_bp.m_totalPxlTravel = getTotalDistancePxl(c_bp);
    std::uint64_t sum = sumGaps(c_bp);
    // Dropping from the back removes the items nearest the start and leaves the gaps of the others
    // valid. It must come before getFrameToFirstItem, whose subtraction would wrap on a larger
    // sum.
    while (!c_bp.m_items.empty() && sum > c_bp.m_totalFrameTravel) {
        sum -= c_bp.m_items.back().frameToForwardItem;
        c_bp.m_items.pop_back();
    }
    c_bp.m_frameToFirst = getFrameToFirstItem(c_bp);
    // Any item may have room again after a change of path, so updateItems has to search from the
    // front.
    c_bp.m_firstMovable = 0;
    updateAllItems(reg, c_bp);
}

ecs::entity createNewBeltPath(LandCore&, ecs::registry& reg, const std::vector<ecs::entity>& listBelt) {
    QM_ASSERT(!listBelt.empty());
    const ecs::entity e = reg.create();
    reg.emplace<C_Outline>(e);
    // This overwrites any earlier assignment, which is how cutPath hands belts to the new path.
    // The belt list of the path they came from is left for the caller to trim.
    for (const ecs::entity belt : listBelt)
        reg.get<C_Belt>(belt).m_beltPathAssigned = e;
    C_BeltPath& c_bp = reg.emplace<C_BeltPath>(e);
    reg.emplace<C_Destroyable>(e);
    for (const ecs::entity belt : listBelt)
        c_bp.m_path.push_back({belt, absolutePosPathOf(reg, belt)});
    c_bp.m_totalFrameTravel = frameByTile * getTotalDistanceTile(c_bp, reg);
    // With no items, the free stretch at the start is the whole path. Callers that add items
    // afterwards must call recomputeTotals.
    c_bp.m_frameToFirst = c_bp.m_totalFrameTravel;
    c_bp.m_totalPxlTravel = getTotalDistancePxl(c_bp);
    return e;
}

void extendBeltPathOnBeginning(ecs::entity path, ecs::entity belt, ecs::registry& reg) {
    C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
    reg.get<C_Belt>(belt).m_beltPathAssigned = path;
    PosPath posPath = absolutePosPathOf(reg, belt);
    const std::uint32_t nbTileBefore = getTotalDistanceTile(c_bp, reg);
    c_bp.m_path.insert(c_bp.m_path.begin(), {belt, std::move(posPath)});
    const std::uint32_t nbTileAfter = getTotalDistanceTile(c_bp, reg);
    QM_ASSERT(nbTileAfter >= nbTileBefore);
    // Gaps are measured from the end of the path, so a belt added at the start changes none of
    // them; only the totals, the free stretch at the start and the belt indices need refreshing.
    recomputeTotals(reg, c_bp);
}

void extendBeltPathOnEnd(ecs::entity path, ecs::entity belt, ecs::registry& reg) {
    C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
    reg.get<C_Belt>(belt).m_beltPathAssigned = path;
    PosPath posPath = absolutePosPathOf(reg, belt);
    const std::uint32_t nbTileBefore = getTotalDistanceTile(c_bp, reg);
    c_bp.m_path.push_back({belt, std::move(posPath)});
    const std::uint32_t nbTileAfter = getTotalDistanceTile(c_bp, reg);
    QM_ASSERT(nbTileAfter >= nbTileBefore);
    // The end moves away from the front item by the tiles added, so its gap grows by the same
    // amount and all items keep their place. A neighbouring belt adds one tile's frames, an exit
    // four tiles away adds four.
    if (!c_bp.m_items.empty())
        c_bp.m_items.front().frameToForwardItem += frameByTile * (nbTileAfter - nbTileBefore);
    recomputeTotals(reg, c_bp);
}

// Q's belts follow P's end. Across an underground passage P's front item also gains the hidden frames, so
// P's items keep their place.
void extendBeltPathByPath(ecs::entity path, ecs::entity second, ecs::registry& reg) {
    C_BeltPath& p = reg.get<C_BeltPath>(path);
    C_BeltPath& q = reg.get<C_BeltPath>(second);
    if (!p.m_items.empty()) {
        std::uint32_t hidden = 0;
        if (!p.m_path.empty() && !q.m_path.empty()) {
            const std::uint32_t dist =
                MyMaths::manhattanDist(tileOf(reg, p.m_path.back().entity), tileOf(reg, q.m_path.front().entity));
            // getTotalDistanceTile counts Q's first tile as 1, but after the join it counts as its
            // distance from P's last tile. The difference is dist - 1: with the exit 4 tiles from
            // the entry, 3 tiles' worth of frames is added. The test also keeps the unsigned
            // subtraction from wrapping when dist is 0.
            hidden = dist > 1 ? frameByTile * (dist - 1) : 0;
        }
        // P's front item now follows Q's backmost one, which lies m_frameToFirst frames into Q. If
        // Q carries nothing, that value is Q's whole length, so the gap still reaches the new end.
        p.m_items.front().frameToForwardItem += q.m_frameToFirst + hidden;
    }
    // Q's items are closer to the new end, so they go in front of P's.
    p.m_items.insert(p.m_items.begin(), q.m_items.begin(), q.m_items.end());
    for (const C_BeltPath::BeltInBP& b : q.m_path) {
        reg.get<C_Belt>(b.entity).m_beltPathAssigned = path;
        // The belts are copied and the second path keeps its own list and items, so callers must
        // delete it after the join or two paths would claim the same belts.
        p.m_path.push_back(b);
    }
    recomputeTotals(reg, p);
}

void deleteEntityOnBeltPathStart(ecs::entity path, ecs::entity beltEntt, ecs::registry& reg) {
    C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
    QM_ASSERT(Systems::BeltPath::beltPathStartsWith(c_bp, beltEntt));
    c_bp.m_path.erase(c_bp.m_path.begin());
    // Items on the removed belt are the backmost ones, so popping from the back until the index is
    // no longer 0 finds them all. The indices still refer to the path before the erase;
    // recomputeTotals renews them.
    while (!c_bp.m_items.empty() && c_bp.m_items.back().indexBeltOn == 0)
        c_bp.m_items.pop_back();
    // If the removed belt was an entry, items inside the passage already carry the exit's index
    // and survive the loop above; those that no longer fit in the shorter path are dropped here.
    recomputeTotals(reg, c_bp);
    reg.get<C_Belt>(beltEntt).m_beltPathAssigned = ecs::null;
}

void deleteEntityOnBeltPathEnd(ecs::entity path, ecs::entity beltEntt, ecs::registry& reg) {
    C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
    QM_ASSERT(Systems::BeltPath::beltPathEndsWith(c_bp, beltEntt));
    const std::uint32_t last = static_cast<std::uint32_t>(c_bp.m_path.size() - 1);
    std::int64_t cum = 0;
    std::size_t nbRemoved = 0;
    // Items on the last belt are the leading ones. Their gaps are summed as they go, because the
    // next item's distance to the end is the total of its own gap and all those ahead.
    while (nbRemoved < c_bp.m_items.size() && c_bp.m_items[nbRemoved].indexBeltOn >= last)
        cum += c_bp.m_items[nbRemoved++].frameToForwardItem;
    c_bp.m_items.erase(c_bp.m_items.begin(), c_bp.m_items.begin() + static_cast<std::ptrdiff_t>(nbRemoved));
    if (!c_bp.m_items.empty())
        cum += c_bp.m_items.front().frameToForwardItem;
    const std::uint32_t nbTileBefore = getTotalDistanceTile(c_bp, reg);
    c_bp.m_path.pop_back();
    const std::uint32_t nbTileAfter = getTotalDistanceTile(c_bp, reg);
    QM_ASSERT(nbTileBefore > nbTileAfter);
    // The new front item is measured from the shorter path's end. If gaps 10 and 30 put it 40
    // frames from the old end and the lost tiles take 32, it keeps 8. An item that stood beyond
    // the new end would go negative, so it is held at 0, on the end itself.
    if (!c_bp.m_items.empty())
        c_bp.m_items.front().frameToForwardItem = static_cast<std::uint32_t>(
            std::max<std::int64_t>(0, cum - static_cast<std::int64_t>(frameByTile * (nbTileBefore - nbTileAfter))));
    recomputeTotals(reg, c_bp);
    reg.get<C_Belt>(beltEntt).m_beltPathAssigned = ecs::null;
}

// Shared by the split (belt dropped, the belts after it form the new path) and the divide (the belt and those
// after it form the new path).
ecs::entity cutPath(LandCore& sc, ecs::registry& reg, ecs::entity path, ecs::entity belt, bool keepBelt) {
    std::size_t i = 0;
    {
        const C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
        const auto it = std::find_if(c_bp.m_path.begin(), c_bp.m_path.end(),
                                     [&](const C_BeltPath::BeltInBP& b) { return b.entity == belt; });
        if (it == c_bp.m_path.end())
            return ecs::null;
        i = static_cast<std::size_t>(it - c_bp.m_path.begin());
        // Dropping the last belt leaves nothing to form a second path, so null is returned and the
        // path is unchanged.
        if (!keepBelt && i + 1 >= c_bp.m_path.size())
            return ecs::null;
    }
    const std::uint32_t nbTileBefore = getTotalDistanceTile(reg.get<C_BeltPath>(path), reg);

    // lastBefore: the frontmost item before the cut; firstAfter: the backmost item of the new path.
    std::optional<std::size_t> lastBefore;
    std::optional<std::size_t> firstAfter;
    {
        const C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
        // Going from the backmost item to the frontmost, items before the cut come first and keep
        // overwriting lastBefore, so it ends as the one nearest the cut. The first item found past
        // the cut is the backmost of the new path, and the search can stop. Items on a belt that
        // is being dropped match neither case and disappear.
        for (std::size_t k = c_bp.m_items.size(); k-- > 0;) {
            const std::uint32_t on = c_bp.m_items[k].indexBeltOn;
            if (on < i) {
                lastBefore = k;
            } else if (keepBelt ? on >= i : on > i) {
                firstAfter = k;
                break;
            }
        }
    }

    // The entities are copied out first, because creating the new path adds another C_BeltPath to
    // the registry while the old one would still be read.
    std::vector<ecs::entity> newBelts;
    {
        const C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
        for (std::size_t k = keepBelt ? i : i + 1; k < c_bp.m_path.size(); ++k)
            newBelts.push_back(c_bp.m_path[k].entity);
    }
    const ecs::entity n = createNewBeltPath(sc, reg, newBelts);
    // Both references are taken only after the new path exists, so neither is held across the
    // insertion.
    C_BeltPath& c_bp = reg.get<C_BeltPath>(path);
    C_BeltPath& c_n = reg.get<C_BeltPath>(n);
    // The new path keeps the old end, so the leading items move over with their gaps unchanged.
    // This copy must be made before the old path's items are trimmed below.
    if (firstAfter)
        c_n.m_items.assign(c_bp.m_items.begin(), c_bp.m_items.begin() + static_cast<std::ptrdiff_t>(*firstAfter + 1));
    recomputeTotals(reg, c_n);

    // Cutting at index 0 with the belt kept moves every belt to the new path and leaves this one
    // empty; takeOverExit and addBelt test for that and delete it.
    c_bp.m_path.erase(c_bp.m_path.begin() + static_cast<std::ptrdiff_t>(i), c_bp.m_path.end());
    const std::uint32_t nbTileAfter = getTotalDistanceTile(c_bp, reg);
    QM_ASSERT(nbTileBefore > nbTileAfter);
    if (lastBefore) {
        // The frontmost remaining item gets its distance to the old end, less the frames of the
        // tiles cut off, as its gap to the new end. It is written before the items ahead of it are
        // erased, while its index is still right.
        std::int64_t cum = 0;
        for (std::size_t k = 0; k <= *lastBefore; ++k)
            cum += c_bp.m_items[k].frameToForwardItem;
        c_bp.m_items[*lastBefore].frameToForwardItem = static_cast<std::uint32_t>(
            std::max<std::int64_t>(0, cum - static_cast<std::int64_t>(frameByTile * (nbTileBefore - nbTileAfter))));
        c_bp.m_items.erase(c_bp.m_items.begin(), c_bp.m_items.begin() + static_cast<std::ptrdiff_t>(*lastBefore));
    } else {
        c_bp.m_items.clear();
    }
    recomputeTotals(reg, c_bp);
    return n;
}

ecs::entity deleteEntityOnBeltPathSplitIntoTwo(LandCore& sc, ecs::registry& reg, ecs::entity path, ecs::entity belt) {
    return cutPath(sc, reg, path, belt, false);
}

ecs::entity divideBeltPathFrom(LandCore& sc, ecs::registry& reg, ecs::entity path, ecs::entity belt) {
    return cutPath(sc, reg, path, belt, true);
}

void unpair(ecs::registry& reg, ecs::entity a) {
    if (auto* c = reg.try_get<C_Belt>(a))
        c->m_connectedUnderground = ecs::null;
}

void pair(ecs::registry& reg, ecs::entity a, ecs::entity b) {
    reg.get<C_Belt>(a).m_connectedUnderground = b;
    reg.get<C_Belt>(b).m_connectedUnderground = a;
}

// An exit `to` already paired with an entry y loses it to the new entry e: the pair is broken and `to` with
// the belts after it becomes a path of its own (a loop through the passage is opened there). Returns the
// path `to` now starts.
ecs::entity takeOverExit(LandCore& sc, ecs::registry& reg, ecs::entity pathOfTo, ecs::entity to, ecs::entity e,
                         ecs::entity y) {
    LOG_DEBUG(logger, "Was already connected via underground");
    // The loop test reads the underground pairing, so it has to run before the pairs are broken.
    const bool c = isBeltPathCircular(reg.get<C_BeltPath>(pathOfTo), reg, sc.getTileMap());
    LOG_DEBUG(logger, "circular: {}", c);
    LOG_DEBUG(logger, "remove underground connection alreadyUnderground <-> e");
    unpair(reg, e);
    unpair(reg, y);
    unpair(reg, to);
    const ecs::entity n = divideBeltPathFrom(sc, reg, pathOfTo, to);
    if (n == ecs::null)
        return pathOfTo;
    // In a loop the belts before the cut are fed by the last belt of the new path, so they are
    // joined behind it: a loop A B C D cut at C becomes C D A B.
    if (c) {
        extendBeltPathByPath(n, pathOfTo, reg);
        deleteBeltPath(reg, pathOfTo);
    } else if (reg.get<C_BeltPath>(pathOfTo).m_path.empty()) {
        deleteBeltPath(reg, pathOfTo);
    }
    return n;
}

bool pairedWith(const ecs::registry& reg, ecs::entity a, ecs::entity& partner) {
    const C_Belt& c = reg.get<C_Belt>(a);
    // The partner may be an entity that is gone, so only a valid one counts as a pair. It is
    // written to partner either way.
    partner = c.m_connectedUnderground;
    return reg.valid(partner);
}

} // namespace

std::uint32_t getTotalDistanceTile(const C_BeltPath& c_bp, const ecs::registry& reg) {
    if (c_bp.m_path.empty())
        return 0;
    // The first belt counts as one tile and each later one as its distance from the belt before,
    // so hidden passage tiles are included. Belts at x = 0, 1 and 5 give 1 + 1 + 4 = 6.
    std::uint32_t nb = 1;
    for (std::size_t k = 1; k < c_bp.m_path.size(); ++k)
        nb += MyMaths::manhattanDist(tileOf(reg, c_bp.m_path[k - 1].entity), tileOf(reg, c_bp.m_path[k].entity));
    return nb;
}

float getTotalDistancePxl(const C_BeltPath& c_bp) {
    float total = 0.f;
    // The last point carries over from one belt to the next, so the stretch between two belts,
    // such as a passage, is measured too.
    const sf::Vector2f* previous = nullptr;
    for (const C_BeltPath::BeltInBP& b : c_bp.m_path) {
        for (const sf::Vector2f& p : b.absolutePosPath) {
            if (previous != nullptr)
                total += MyMaths::getDistance(*previous, p);
            previous = &p;
        }
    }
    return total;
}

void deleteBeltPath(ecs::registry& reg, ecs::entity beltPath) {
    reg.destroy(beltPath);
}

bool isBeltPathCircular(const C_BeltPath& c_bp, const ecs::registry& reg, const TileMapTerrain& tm) {
    if (c_bp.m_path.empty())
        return false;
    const ecs::entity first = c_bp.m_path.front().entity;
    const ecs::entity last = c_bp.m_path.back().entity;
    // In a path of two belts, a paired first and last are simply an entry followed by its exit,
    // which is no loop. With more belts, such a pair means that the end leads back to the start
    // through the passage.
    if (c_bp.m_path.size() != 2) {
        ecs::entity pf = ecs::null;
        ecs::entity pl = ecs::null;
        if (pairedWith(reg, first, pf) && pf == last && pairedWith(reg, last, pl) && pl == first)
            return true;
    }
    // Otherwise the loop closes above ground: the tile the last belt delivers to must hold the
    // first belt. An entry has no such tile and gives false.
    const std::optional<sf::Vector2i> out = Systems::Belt::getTileOutput(last, reg);
    return out && tm.getEntityAt(*out) == first;
}

bool beltPathStartsWith(const C_BeltPath& c_bp, ecs::entity belt) {
    return !c_bp.m_path.empty() && c_bp.m_path.front().entity == belt;
}

bool beltPathEndsWith(const C_BeltPath& c_bp, ecs::entity belt) {
    return !c_bp.m_path.empty() && c_bp.m_path.back().entity == belt;
}

void setShowDebug(ecs::registry& reg, bool on) {
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        const C_BeltPath& c_bp = reg.get<C_BeltPath>(e);
        for (std::size_t i = 0; i < c_bp.m_path.size(); ++i) {
            auto* c_sprite = reg.try_get<C_Sprite>(c_bp.m_path[i].entity);
            if (c_sprite == nullptr)
                continue;
            sf::Color color = sf::Color::White;
            // The start is tested before the end, so a path of a single belt shows green. Turning
            // the display off sets white, which leaves a sprite's own colours as they are.
            if (on)
                color = i == 0 ? sf::Color::Green : (i + 1 == c_bp.m_path.size() ? sf::Color::Red : sf::Color::Magenta);
            c_sprite->m_sprite.setColor(color);
        }
    }
}

void addBelt(LandCore& sc, ecs::registry& reg, ecs::entity e) {
    const TileMapTerrain& tm = sc.getTileMap();
    // Both neighbours are looked up before any path or pair is touched, since the searches depend
    // on the existing pairs.
    const ecs::entity from = Systems::Belt::getFirstValidInputBelt(e, reg, tm);
    const ecs::entity to = Systems::Belt::getFirstValidOutputBelt(e, reg, tm);
    ecs::entity pf = from != ecs::null ? reg.get<C_Belt>(from).m_beltPathAssigned : ecs::null;
    ecs::entity pt = ecs::null;
    if (to != ecs::null)
        pt = reg.get<C_Belt>(to).m_beltPathAssigned;
    // True when the new belt sits between the end and the start of one path. Appending it then
    // closes the loop and there is no second path to join.
    const bool samePath = from != ecs::null && to != ecs::null && pf == pt;
    const UndergroundType typeE = reg.get<C_Belt>(e).m_undergroundType;

    if (from != ecs::null) {
        const UndergroundType typeFrom = reg.get<C_Belt>(from).m_undergroundType;
        ecs::entity x = ecs::null;
        // The new exit comes between an entry and the exit x it fed so far. That pair has to be
        // broken, and x with the belts after it split off, before the new exit can follow the
        // entry.
        if (typeFrom == UndergroundType::ENTRY && typeE == UndergroundType::EXIT && pairedWith(reg, from, x)) {
            LOG_DEBUG(logger, "Was already connected via underground");
            // Read before the pairs are removed, because the loop may close through this very
            // passage.
            const bool c = isBeltPathCircular(reg.get<C_BeltPath>(pf), reg, tm);
            LOG_DEBUG(logger, "circular: {}", c);
            LOG_DEBUG(logger, "remove underground connection alreadyUnderground <-> e");
            unpair(reg, e);
            unpair(reg, x);
            unpair(reg, from);
            // If x already belongs to another path, nothing has to be cut.
            if (reg.get<C_Belt>(x).m_beltPathAssigned == pf) {
                const ecs::entity n = divideBeltPathFrom(sc, reg, pf, x);
                // In a loop, the belts after the passage lead round to those before it. Joining
                // them in that order gives one path that starts at x and ends at the entry, so the
                // new belt can be appended to it.
                if (c && n != ecs::null) {
                    extendBeltPathByPath(n, pf, reg);
                    deleteBeltPath(reg, pf);
                    pf = n;
                } else if (n != ecs::null && reg.get<C_BeltPath>(pf).m_path.empty()) {
                    deleteBeltPath(reg, pf);
                    pf = n;
                }
            }
        }
        LOG_DEBUG(logger, "extendOnEnd");
        extendBeltPathOnEnd(pf, e, reg);
        if (typeFrom == UndergroundType::ENTRY && typeE == UndergroundType::EXIT) {
            LOG_DEBUG(logger, "connect underground fromEntity <-> e");
            // Pairing comes after the paths are settled, so the loop tests above never see the new
            // pair.
            pair(reg, from, e);
        }
    }

    if (to != ecs::null) {
        // The path is read again because the split or join above may have moved this belt to
        // another one.
        pt = reg.get<C_Belt>(to).m_beltPathAssigned;
        const UndergroundType typeTo = reg.get<C_Belt>(to).m_undergroundType;
        ecs::entity y = ecs::null;
        const bool retake =
            typeTo == UndergroundType::EXIT && typeE == UndergroundType::ENTRY && pairedWith(reg, to, y);
        if (from == ecs::null) {
            // The exit must start its own path before a belt can be put in front of it, so the
            // takeover comes first and returns the path to extend.
            if (retake)
                pt = takeOverExit(sc, reg, pt, to, e, y);
            LOG_DEBUG(logger, "extendOnBeginning");
            extendBeltPathOnBeginning(pt, e, reg);
        } else if (samePath) {
            LOG_DEBUG(logger, "circular");
        } else {
            // The new belt is already at the end of a path here, so what remains is to connect
            // that path to the one starting at the exit or neighbouring belt.
            pf = reg.get<C_Belt>(e).m_beltPathAssigned;
            if (retake)
                pt = takeOverExit(sc, reg, pt, to, e, y);
            // Read again after the takeover: in a loop it joins one path onto another and deletes
            // the first, which may have been the new belt's own.
            pf = reg.get<C_Belt>(e).m_beltPathAssigned;
            // Equal paths mean that the belt leads back to the start of its own path. Joining a
            // path to itself would insert its items into their own list, and the delete after it
            // would destroy the only path.
            if (pt != pf) {
                LOG_DEBUG(logger, "extendByPath");
                extendBeltPathByPath(pf, pt, reg);
                deleteBeltPath(reg, pt);
            } else {
                LOG_DEBUG(logger, "circular");
            }
        }
        if (typeE == UndergroundType::ENTRY && typeTo == UndergroundType::EXIT)
            pair(reg, e, to);
    }

    if (from == ecs::null && to == ecs::null) {
        LOG_DEBUG(logger, "new BeltPath");
        createNewBeltPath(sc, reg, {e});
    }
}

void removeBelt(LandCore& sc, ecs::registry& reg, ecs::entity e) {
    auto* c_belt = reg.try_get<C_Belt>(e);
    if (c_belt == nullptr)
        return;
    const ecs::entity beltPathAssigned = c_belt->m_beltPathAssigned;
    QM_ASSERT(reg.valid(beltPathAssigned));
    const C_BeltPath& c_bp = reg.get<C_BeltPath>(beltPathAssigned);
    // A single belt is both start and end, so this case is tested first and removes the whole path
    // with its items.
    if (c_bp.m_path.size() == 1) {
        deleteBeltPath(reg, beltPathAssigned);
        reg.get<C_Belt>(e).m_beltPathAssigned = ecs::null;
        LOG_DEBUG(logger, "deleteBeltPath");
    } else if (beltPathStartsWith(c_bp, e)) {
        LOG_DEBUG(logger, "deleteEntityOnStart");
        deleteEntityOnBeltPathStart(beltPathAssigned, e, reg);
    } else if (beltPathEndsWith(c_bp, e)) {
        LOG_DEBUG(logger, "deleteEntityOnEnd");
        deleteEntityOnBeltPathEnd(beltPathAssigned, e, reg);
    } else {
        LOG_DEBUG(logger, "deleteEntityOnPathSplitIntoTwo");
        // Whether it is a loop must be known before the cut, which destroys the evidence.
        const bool c = isBeltPathCircular(c_bp, reg, sc.getTileMap());
        const ecs::entity n = deleteEntityOnBeltPathSplitIntoTwo(sc, reg, beltPathAssigned, e);
        // Removing a belt from a loop leaves one open path. For A B C D without B, the cut gives A
        // and C D, and since D feeds A the result is C D A.
        if (c && n != ecs::null) {
            extendBeltPathByPath(n, beltPathAssigned, reg);
            deleteBeltPath(reg, beltPathAssigned);
        }
    }
}

void increasePosItem(const ecs::registry& reg, const C_BeltPath& c_bp, ItemOnBelt& item) {
    Heading heading;
    // Moves the item by one frame's share of the pixel length. The path must have at least one
    // belt, or this divides by zero.
    walk(c_bp, reg, item, c_bp.m_totalPxlTravel / static_cast<float>(c_bp.m_totalFrameTravel), heading);
}

void updateItems(C_BeltPath& c_bp, const ecs::registry& reg) {
    const std::size_t n = c_bp.m_items.size();
    // Set to the item count when every item is blocked, which makes later calls return at once
    // until an item is received or given, or the path is rebuilt.
    if (c_bp.m_firstMovable >= n)
        return;
    for (std::size_t i = c_bp.m_firstMovable; i < n; ++i) {
        ItemOnBelt& item = c_bp.m_items[i];
        // The front item may run up to the very end of the path, while the others keep minGapItem
        // frames from the one ahead.
        const std::uint32_t minGap = i == 0 ? 0 : minGapItem;
        if (item.frameToForwardItem > minGap) {
            // Shortening this one gap brings the item and everything behind it one frame closer to
            // the end. The gaps behind stay the same, so one decrement stands for the movement of
            // the whole row.
            --item.frameToForwardItem;
            const float d = c_bp.m_totalPxlTravel / static_cast<float>(c_bp.m_totalFrameTravel);
            Heading heading;
            // The pictures have to match the gaps, so this item and all behind it take the same
            // step, while the blocked ones ahead stay where they are.
            for (std::size_t j = i; j < n; ++j)
                walk(c_bp, reg, c_bp.m_items[j], d, heading);
            // The backmost item is always among those moved, so the free stretch at the start
            // grows by one frame.
            ++c_bp.m_frameToFirst;
            // Items ahead of this one are packed and need no new check next time. Whatever may
            // free them has to lower this index.
            c_bp.m_firstMovable = static_cast<std::uint32_t>(i);
            return;
        }
    }
    c_bp.m_firstMovable = static_cast<std::uint32_t>(n);
}

bool receiveItem(C_BeltPath& c_bp, const ecs::registry& reg, const ItemTypeMetaData& itmd) {
    if (c_bp.m_path.empty())
        return false;
    // In an empty path the new item has the whole length ahead of it. Otherwise its gap is the
    // free stretch up to the backmost item, so the gaps again add up to the full length.
    std::uint32_t gap = c_bp.m_totalFrameTravel;
    if (!c_bp.m_items.empty()) {
        // The backmost item must be more than 24 frames in: at 24 the new one is refused, at 25 it
        // is taken.
        if (c_bp.m_frameToFirst <= 24)
            return false;
        gap = c_bp.m_frameToFirst;
    }
    ItemOnBelt& item = c_bp.m_items.emplace_back();
    item.itmd = itmd;
    item.frameToForwardItem = gap;
    item.indexBeltOn = 0;
    // The item stands on point 0 already, so it heads for point 1.
    item.indexObj = 1;
    item.underground = isUnderground(reg, c_bp.m_path.front().entity);
    item.sprite.setPosition(c_bp.m_path.front().absolutePosPath.front());
    // The new item is now the backmost and sits right at the start.
    c_bp.m_frameToFirst = 0;
    // Wakes a path whose items were all blocked, since the new item may have room. If an item
    // further ahead can still move, the lower index is kept.
    c_bp.m_firstMovable = std::min(c_bp.m_firstMovable, static_cast<std::uint32_t>(c_bp.m_items.size() - 1));
    return true;
}

std::optional<ItemTypeMetaData> giveItem(C_BeltPath& c_bp, const ecs::registry&,
                                         const std::optional<ItemTypeMetaData>& filter) {
    // Only an item that has reached the end can be taken, and that is always the front one.
    if (c_bp.m_items.empty() || c_bp.m_items.front().frameToForwardItem != 0)
        return std::nullopt;
    if (filter && !(*filter == c_bp.m_items.front().itmd))
        return std::nullopt;
    ItemTypeMetaData itmd = std::move(c_bp.m_items.front().itmd);
    // The removed gap is 0, so the next item's gap, so far measured to this one, is already its
    // distance to the end and needs no correction.
    c_bp.m_items.erase(c_bp.m_items.begin());
    // The new front item no longer has to keep minGapItem, so it may move even if it was blocked
    // before.
    c_bp.m_firstMovable = 0;
    return itmd;
}

std::vector<ItemTypeMetaData> getPossibleITMDOutputs(const C_BeltPath& c_bp) {
    std::vector<ItemTypeMetaData> result;
    for (const ItemOnBelt& item : c_bp.m_items)
        vecAlgo::addUniqueIn(result, item.itmd);
    return result;
}

Inventory getInvOnBelt(const C_BeltPath& c_bp, ecs::entity belt) {
    Inventory inv;
    const auto it = std::find_if(c_bp.m_path.begin(), c_bp.m_path.end(),
                                 [&](const C_BeltPath::BeltInBP& b) { return b.entity == belt; });
    if (it == c_bp.m_path.end())
        return inv;
    const auto index = static_cast<std::uint32_t>(it - c_bp.m_path.begin());
    // Goes by the belt index the walk maintains, so an item crossing between two belts is counted
    // on the one it is heading for.
    for (const ItemOnBelt& item : c_bp.m_items)
        if (item.indexBeltOn == index)
            inv.addItem(ItemStack(item.itmd, 1));
    return inv;
}

} // namespace Systems::BeltPath

namespace Systems::BeltPath {

namespace {

std::optional<std::uint32_t> persistentId(const ecs::registry& reg, ecs::entity e) {
    const auto* c = reg.try_get<C_FromPresetEntity>(e);
    return c != nullptr ? c->m_id : std::nullopt;
}

void savePath(const C_BeltPath& c_bp, const ecs::registry& reg, nlohmann::json& j) {
    nlohmann::json belts = nlohmann::json::array();
    // Belts without a persistent id are left out, since loading could not find them again.
    for (const C_BeltPath::BeltInBP& b : c_bp.m_path)
        if (const auto id = persistentId(reg, b.entity))
            belts.push_back(*id);
    j["belts"] = std::move(belts);
    j["frame_full_transition"] = c_bp.m_totalFrameTravel;
    if (c_bp.m_items.empty())
        return;
    nlohmann::json items = nlohmann::json::array();
    // Items are written from the front of the path to the back, and loading adds them in the same
    // order, so the gaps keep their meaning.
    for (const ItemOnBelt& item : c_bp.m_items)
        items.push_back({{"itmd", item.itmd}, {"frame_to_forward_item", item.frameToForwardItem}});
    j["items"] = std::move(items);
}

struct SavedItem {
    ItemTypeMetaData itmd;
    std::uint32_t gap = 0;
};

std::vector<SavedItem> readItems(const nlohmann::json& bp) {
    std::vector<SavedItem> items;
    // savePath leaves the key out for a path without items, so its absence is normal and not an
    // error.
    if (!bp.contains("items"))
        return items;
    const nlohmann::json& v = bp.at("items");
    if (!v.is_array())
        throw nlohmann::json::type_error::create(302, std::string("\"items\" must be an array, not ") + v.type_name(),
                                                 &v);
    items.reserve(v.size());
    for (const nlohmann::json& item : v)
        items.push_back(
            {item.at("itmd").get<ItemTypeMetaData>(), Systems::Serde::readU32(item, "frame_to_forward_item")});
    return items;
}

} // namespace

void saveToJson(ecs::registry& reg, nlohmann::json& j) {
    // The persistent id of each path's first belt, by the path's slot.
    std::vector<std::optional<std::uint32_t>> keys;
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        const C_BeltPath& c_bp = reg.get<C_BeltPath>(e);
        if (keys.size() <= e.index())
            keys.resize(e.index() + 1);
        // An empty path or a first belt without an id gives no key. Empty optionals compare lower
        // than any number, so such paths sort first.
        keys[e.index()] = c_bp.m_path.empty() ? std::nullopt : persistentId(reg, c_bp.m_path.front().entity);
    }
    reg.sort<C_BeltPath>([&](ecs::entity a, ecs::entity b) { return keys[a.index()] < keys[b.index()]; });
    j = nlohmann::json::array();
    for (const ecs::entity e : reg.view<C_BeltPath>())
        savePath(reg.get<C_BeltPath>(e), reg, j.emplace_back());
}

// Restores only the items; the belts must already be in place and grouped into paths. An entry
// that matches no path is skipped with a warning, while values of the wrong type throw.
void loadFromJson(LandCore& sc, ecs::registry& reg, const nlohmann::json& j) {
    // Paths that already took the items of an earlier object, by slot.
    std::vector<bool> filled;
    for (std::size_t index = 0; index < j.size(); ++index) {
        const nlohmann::json& bp = j[index];
        const nlohmann::json* belts = bp.is_object() && bp.contains("belts") ? &bp["belts"] : nullptr;
        if (belts == nullptr || !belts->is_array() || belts->empty()) {
            LOG_WARNING(logger, "belt path {} of the save has no belts: skipped", index);
            continue;
        }
        if (!belts->front().is_number_integer())
            throw nlohmann::json::type_error::create(
                302, std::string("\"belts\" must hold integers, not ") + belts->front().type_name(), &belts->front());
        const std::uint32_t firstId = readCountU32(belts->front(), "belts");
        const std::vector<SavedItem> items = readItems(bp);
        // Nothing to restore, and the path is not marked as filled.
        if (items.empty())
            continue;

        const ecs::entity belt = sc.getEntityById(firstId);
        const auto* c_belt = reg.try_get<C_Belt>(belt);
        const ecs::entity path = c_belt != nullptr ? c_belt->m_beltPathAssigned : ecs::null;
        C_BeltPath* c_bp = reg.try_get<C_BeltPath>(path);
        // A second saved entry leading to the same path would append its items behind the first
        // one's and break the gap sum, so it is refused.
        if (c_bp == nullptr || (path.index() < filled.size() && filled[path.index()])) {
            LOG_WARNING(logger, "saved belt path starting at belt {} matches no rebuilt path: its {} items are dropped",
                        firstId, items.size());
            continue;
        }
        // The gaps are measured along the path from its saved start, so they fit only if the
        // rebuilt path begins with the same belt. An open path that starts elsewhere is a
        // different path.
        if (!beltPathStartsWith(*c_bp, belt)) {
            // Which belt starts a rebuilt loop depends on the order the belts were attached in.
            if (!isBeltPathCircular(*c_bp, reg, sc.getTileMap())) {
                LOG_WARNING(logger,
                            "saved belt path starting at belt {} does not start its rebuilt path: its {} items "
                            "are dropped",
                            firstId, items.size());
                continue;
            }
            const auto it = std::find_if(c_bp->m_path.begin(), c_bp->m_path.end(),
                                         [&](const C_BeltPath::BeltInBP& b) { return b.entity == belt; });
            // Turns the loop until the saved first belt leads: a rebuilt C D A B with A saved
            // first becomes A B C D.
            std::rotate(c_bp->m_path.begin(), it, c_bp->m_path.end());
            // Rotation can change the length, because the link from the last belt back to the
            // first is not counted. If a passage was that link, its tiles count only after the
            // turn, so the check below needs the new total.
            recomputeTotals(reg, *c_bp);
        }
        std::uint64_t sum = 0;
        for (const SavedItem& saved : items) {
            // With a length of 64 and gaps 20, 30 and 20, the third item would bring the sum to 70
            // and is dropped.
            if (sum + saved.gap > c_bp->m_totalFrameTravel) {
                LOG_WARNING(logger,
                            "items of the saved belt path starting at belt {} overflow its {} frames: {} dropped",
                            firstId, c_bp->m_totalFrameTravel, items.size() - c_bp->m_items.size());
                // Loading stops here instead of trying later items, because their gaps are
                // relative to the one just dropped.
                break;
            }
            sum += saved.gap;
            ItemOnBelt& item = c_bp->m_items.emplace_back();
            item.itmd = saved.itmd;
            item.frameToForwardItem = saved.gap;
        }
        // The loop filled in only types and gaps; this works out the belt indices, pictures and
        // free stretch from them.
        recomputeTotals(reg, *c_bp);
        if (filled.size() <= path.index())
            filled.resize(path.index() + 1);
        filled[path.index()] = true;
    }
}

} // namespace Systems::BeltPath
