/*
 * Draws a land's entities onto a render target, layer by layer in a fixed order: belts and the
 * items on them first, then other sprites, the selection's extras, signs and rings, and inserters
 * last. Each frame computes the visible area, asks InViewCache for lists of component pointers
 * around it, tests each listed picture against the exact area and adds its vertices to one
 * SpriteBatch. The lists are cut wider than the view, so they serve further frames until the
 * registry reports a change or the view leaves them. Anything drawn straight to the target must
 * flush the batch first, or the layers would swap.
 */
#include "Systems/Render.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Map/TileSize.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Graphics/SFML/SpriteBatch.hpp"
#include "Systems/Processing.hpp"
#include "Utils/Assert.hpp"
#include "Utils/vectorUtils.hpp"

#include <SFML/Graphics/CircleShape.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace Systems::Render {

namespace {

const sf::Color blue(0, 0, 255);

// The inserters shown in detailed form beside the selection: those serving its building, or the first belt of its
// path, else the last one.
class LinkedInserters {
public:
    // A belt path takes the inserters of both its end belts, the first and the last; any other
    // entity takes those of its own C_Processing. A path of one belt adds the same entities twice,
    // which changes nothing for the membership test in isLinked. With no selection the list stays
    // empty and no inserter counts as linked.
    LinkedInserters(const ecs::registry& reg, ecs::entity selected) {
        if (selected == ecs::null)
            return;
        if (const auto* path = reg.try_get<C_BeltPath>(selected)) {
            if (path->m_path.empty())
                return;
            add(processingOf(reg, path->m_path.front().entity));
            add(processingOf(reg, path->m_path.back().entity));
        } else {
            add(reg.try_get<C_Processing>(selected));
        }
    }

    bool isLinked(ecs::entity inserter) const { return vecAlgo::isIn(m_linked, inserter); }

private:
    // The path holds plain entity handles, so validity is tested before the component is asked
    // for. A null result makes add do nothing.
    static const C_Processing* processingOf(const ecs::registry& reg, ecs::entity belt) {
        return reg.valid(belt) ? reg.try_get<C_Processing>(belt) : nullptr;
    }

    void add(const C_Processing* processing) {
        if (processing == nullptr)
            return;
        // The braced pair holds both lists by value until the loop ends, so the reference stays
        // good whatever the getters return.
        for (const std::vector<ecs::entity>& list : {processing->getInputs(), processing->getOutputs()})
            m_linked.insert(m_linked.end(), list.begin(), list.end());
    }

    std::vector<ecs::entity> m_linked;
};

void drawEndCircle(sf::RenderTarget& target, sf::Vector2f center) {
    sf::CircleShape circle(12.f, 30);
    circle.setOrigin(12.f, 12.f);
    circle.setPosition(center);
    circle.setFillColor(sf::Color(0, 0, 255, 100));
    circle.setOutlineColor(blue);
    circle.setOutlineThickness(2.f);
    target.draw(circle);
}

sf::Vector2f centerOf(const sf::FloatRect& r) {
    return {r.left + r.width / 2.f, r.top + r.height / 2.f};
}

// What the target's view shows, in map coordinates, a pixel wider on each side: what lies wholly outside is
// skipped.
sf::FloatRect visibleArea(const sf::RenderTarget& target) {
    // A view's transform takes map coordinates to the square from -1 to 1 on both axes, so its
    // inverse applied to that square gives the shown rectangle. For a rotated view the result is
    // the upright box around it, which is larger than what shows but misses nothing.
    sf::FloatRect r = target.getView().getInverseTransform().transformRect(sf::FloatRect(-1.f, -1.f, 2.f, 2.f));
    // The size of one target pixel in map units; the lower bound of 1 avoids a division by zero
    // for a target without size. A view 1000 wide starting at 0 on a target of 500 pixels gives 2,
    // so the area runs from -2 to 1002.
    const sf::Vector2f pixel(r.width / static_cast<float>(std::max(1u, target.getSize().x)),
                             r.height / static_cast<float>(std::max(1u, target.getSize().y)));
    return {r.left - pixel.x, r.top - pixel.y, r.width + 2.f * pixel.x, r.height + 2.f * pixel.y};
}

// Whether the sprite's bounds meet the area, as area.intersects(sprite.getGlobalBounds()) says, read from its
// transform's matrix for a sprite that is not rotated: the walk over every entity of a land costs a call to
// getTransform a sprite instead of five.
bool meets(const sf::FloatRect& area, const sf::Sprite& sprite) {
    // SFML keeps a 4x4 matrix column by column: 0 and 5 scale x and y, 12 and 13 move, 1 and 4 are
    // nonzero only under rotation. With those two at zero, the corners follow from one
    // multiplication and one addition per axis.
    const float* m = sprite.getTransform().getMatrix();
    if (m[1] != 0.f || m[4] != 0.f)
        return area.intersects(sprite.getGlobalBounds());
    const sf::IntRect& rect = sprite.getTextureRect();
    const float x0 = m[12];
    // A mirrored sprite may have a negative texture rectangle width, but its bounds use the
    // absolute size. A negative scale puts x1 left of x0: from 100, scale -1 and width 64 give 36,
    // which is why the test below takes the minimum and maximum of the pair.
    const float x1 = m[12] + m[0] * static_cast<float>(std::abs(rect.width));
    const float y0 = m[13];
    const float y1 = m[13] + m[5] * static_cast<float>(std::abs(rect.height));
    // The comparison is strict, so rectangles that merely share an edge do not meet, the same
    // answer FloatRect::intersects gives.
    return std::max(area.left, std::min(x0, x1)) < std::min(area.left + area.width, std::max(x0, x1)) &&
           std::max(area.top, std::min(y0, y1)) < std::min(area.top + area.height, std::max(y0, y1));
}

// The vertices of one frame's batches, kept from frame to frame so that drawing allocates nothing once the
// largest run was held. Main thread only, like the textures.
std::vector<sf::Vertex>& frameVertices() {
    // One buffer serves the whole program, so two batches alive at the same time must not both use
    // it.
    static std::vector<sf::Vertex> vertices;
    return vertices;
}

// The dye's shader with its uniforms set, or null: no dye, or no shader support.
sf::Shader* dyeShader(const ecs::registry& reg, ecs::entity entity, sf::Time timeClock) {
    const auto* c = reg.try_get<C_Customizable>(entity);
    if (c == nullptr || !c->m_dye)
        return nullptr;
    const std::optional<DyeEnum> dye = DataLoader::tryGetDyeEnumFromItemType(c->m_dye->getIT());
    // The value is dereferenced just below, so whatever sits in the dye slot has to map to a
    // DyeEnum.
    QM_ASSERT(dye.has_value() && "de");
    sf::Shader* shader = TextureLoader::get().requestShader(*dye);
    if (shader != nullptr)
        setShaderUniforms(*shader, *dye, timeClock);
    return shader;
}

// One entity sprite of the frame: batched unless it goes through its dye's shader.
void addSprite(const ecs::registry& reg, SpriteBatch& batch, const sf::FloatRect& area, sf::Time timeClock,
               ecs::entity entity, const sf::Sprite& sprite) {
    // The bounds test comes first, so a dyed entity out of view costs neither a shader lookup nor
    // a uniform update.
    if (!meets(area, sprite))
        return;
    if (sf::Shader* shader = dyeShader(reg, entity, timeClock))
        batch.draw(sprite, sf::RenderStates(shader));
    else
        batch.add(sprite);
}

void addIfVisible(SpriteBatch& batch, const sf::FloatRect& area, const sf::Sprite& sprite) {
    if (meets(area, sprite))
        batch.add(sprite);
}

void addOutlines(const C_Outline& outline, SpriteBatch& batch, const sf::FloatRect& area) {
    // Each line adds its outline just before its own body, so the body covers it. Where two lines
    // overlap, the outline of the later one lies over the body of the earlier.
    for (const Line& line : outline.m_lines)
        if (area.intersects(line.getBounds())) {
            batch.add(line.getOutlineVertices());
            batch.add(line.getVertices());
        }
}

void addRing(const CircleProgressBar& ring, SpriteBatch& batch, const sf::FloatRect& area) {
    // The ring is tested by the square around it: centre (100, 100) and outer radius 20 give 80 to
    // 120 on both axes.
    const float r = ring.getOuterRadius();
    const sf::Vector2f c = ring.getCenter();
    if (area.intersects(sf::FloatRect(c.x - r, c.y - r, 2.f * r, 2.f * r)))
        batch.add(ring.getVertices());
}

void addInserter(const C_Inserter& inserter, SpriteBatch& batch, const sf::FloatRect& area, bool detailed) {
    if (detailed && area.intersects(inserter.m_arrowDetailedVisu.getBounds())) {
        batch.add(inserter.m_arrowDetailedVisu.getBackgroundVertices());
        batch.add(inserter.m_arrowDetailedVisu.getVertices());
    }
    // A carried item shows either the stuck sign or its moving picture, never both. The sign is
    // left out in detailed form, and the moving picture is left out while m_CDFrame is 0. The
    // detailed ring, item and star follow afterwards, so they lie above the arrow and the moving
    // picture.
    if (inserter.m_itmdTransmitting) {
        if (inserter.m_stuck) {
            if (!detailed)
                addIfVisible(batch, area, inserter.m_spriteStuck.placed());
        } else if (inserter.m_CDFrame != 0) {
            addIfVisible(batch, area, inserter.m_spriteItem.placed());
        }
    }
    if (detailed) {
        addRing(inserter.m_CDDetailedVisu, batch, area);
        addIfVisible(batch, area, inserter.m_spriteItemDetailedVisu);
        if (inserter.m_drawStar)
            addIfVisible(batch, area, inserter.m_spriteStarDetailedVisu);
    }
}

void addItems(const C_BeltPath& path, SpriteBatch& batch, const sf::FloatRect& area, bool debugMode) {
    // The circle's points cost 30 sines and cosines: made only in debug mode.
    std::optional<sf::CircleShape> circle;
    if (debugMode) {
        circle.emplace(24.f, 30);
        circle->setOrigin(24.f, 24.f);
        circle->setFillColor(sf::Color::Transparent);
        circle->setOutlineColor(blue);
        circle->setOutlineThickness(1.f);
    }
    // Items of one kind follow each other on a path: their picture is made once per run of a kind, with its
    // bounds about its position.
    sf::Sprite picture;
    // Runs are told apart by the address of the item type alone, so neighbours of one type share a
    // picture even if the rest of their metadata differs. The null start makes the first visible
    // item build its picture.
    const ItemType* pictured = nullptr;
    sf::FloatRect around;
    for (const C_BeltPath::ItemOnBelt& item : path.m_items) {
        const sf::Vector2f p = item.sprite.getPosition();
        // Items underground get no picture, but the debug circle below still marks where they are.
        if (!item.underground) {
            if (item.itmd.getIT().get() != pictured) {
                pictured = item.itmd.getIT().get();
                Systems::Utils::showItem(picture, item.itmd, 48.f);
                // The bounds are measured with the picture at the origin, so adding an item's
                // position moves them into place without touching the sprite. Bounds of (-24, -24,
                // 48, 48) and an item at (100, 50) give a box starting at (76, 26).
                picture.setPosition(0.f, 0.f);
                around = picture.getGlobalBounds();
            }
            if (area.intersects(sf::FloatRect(around.left + p.x, around.top + p.y, around.width, around.height))) {
                picture.setPosition(p);
                batch.add(picture);
            }
        }
        // Radius 24 plus an outline of 1 reaches 25 from the centre, hence a box of 50 by 50.
        if (circle && area.intersects(sf::FloatRect(p.x - 25.f, p.y - 25.f, 50.f, 50.f))) {
            circle->setPosition(p);
            batch.draw(*circle);
        }
    }
}

// Works for any machine type that has m_recipe and m_visuNoRecipe. The recipe is read at drawing
// time, so the sign goes as soon as one is set.
template <class Machine> void addNoRecipe(const Machine& machine, SpriteBatch& batch, const sf::FloatRect& area) {
    if (!machine.m_recipe)
        addIfVisible(batch, area, machine.m_visuNoRecipe);
}

} // namespace

// A dye without a case here falls through with no uniform set, so a new dye whose shader takes
// parameters has to be added. The time must be passed on every draw, as the animated shaders get
// their motion from it.
void setShaderUniforms(sf::Shader& shader, DyeEnum dye, sf::Time timeClock) {
    switch (dye) {
        case DyeEnum::RED:
        case DyeEnum::MULTICOLOR:
            return;
        case DyeEnum::DISTORTION:
            shader.setUniform("time", timeClock.asSeconds());
            shader.setUniform("amplitude", 0.01f);
            shader.setUniform("frequency", 2.0f);
            return;
        case DyeEnum::GLITCHY:
            shader.setUniform("time", timeClock.asSeconds());
            return;
    }
}

// Draws straight to the target with no visibility test; the entity must have a C_Sprite. A null
// shader in the render states means plain drawing.
void drawSprite(const ecs::registry& reg, sf::RenderTarget& target, sf::Time timeClock, ecs::entity entity) {
    target.draw(reg.get<C_Sprite>(entity).m_sprite, sf::RenderStates(dyeShader(reg, entity, timeClock)));
}

void drawOutlines(const C_Outline& outline, sf::RenderTarget& target) {
    for (const Line& line : outline.m_lines)
        line.draw(target);
}

// The entity must have a C_Belt. It draws at once on the target, so a caller with a batch under
// way passes batch.flushed(), which puts the links over what was added before.
void drawConnectedUnderground(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entity) {
    const C_Belt& belt = reg.get<C_Belt>(entity);
    const ecs::entity partner = belt.m_connectedUnderground;
    // The partner may be null or gone, so its validity comes before any question about its
    // components. An unconnected belt therefore draws nothing.
    if (!reg.valid(partner) || !reg.all_of<C_Sprite>(partner) || !reg.all_of<C_Sprite>(entity))
        return;
    const sf::Vector2f a = centerOf(reg.get<C_Sprite>(entity).m_sprite.getGlobalBounds());
    const sf::Vector2f b = centerOf(reg.get<C_Sprite>(partner).m_sprite.getGlobalBounds());
    drawEndCircle(target, a);
    drawEndCircle(target, b);
    Line(a, b, Line::Tip::None, 4.f, blue, 0.f, sf::Color::Black).draw(target);
}

void draw(const C_Inserter& inserter, sf::RenderTarget& target, bool detailed) {
    // Declared before the batch that works on it, so it is destroyed after the batch.
    std::vector<sf::Vertex> vertices;
    SpriteBatch batch(target, vertices);
    addInserter(inserter, batch, visibleArea(target), detailed);
}

void drawItems(const C_BeltPath& path, sf::RenderTarget& target, bool debugMode) {
    std::vector<sf::Vertex> vertices;
    SpriteBatch batch(target, vertices);
    addItems(path, batch, visibleArea(target), debugMode);
}

void drawCDVisu(const C_Balancer& balancer, sf::RenderTarget& target) {
    balancer.m_circleProgressBar.draw(target);
}

// The entities of each layer, in its drawing order, that may show in a region: a subsequence of the layer's
// view. Component pointers stay valid until the next structural change, after which the lists are walked anew.
struct InViewCache::Region {
    struct Sprite {
        ecs::entity entity;
        const C_Sprite* sprite;
        // Null in the belt list, where it is not looked up, and for entities without a C_Resource.
        const C_Resource* resource;
    };
    struct Inserter {
        ecs::entity entity;
        const C_Inserter* inserter;
    };

    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    // The area of the last walk with half its size added on each side. Before the first walk it is
    // empty, and holds refuses it for any area that has a size.
    sf::FloatRect walked;
    // Width of the area asked for at the walk, before it was enlarged; holds compares later zoom
    // levels with it.
    float walkedFrom = 0.f;
    std::size_t lastUse = 0;

    std::vector<Sprite> belts;
    std::vector<const C_BeltPath*> paths;
    std::vector<Sprite> sprites;
    std::vector<const C_Quality*> qualities;
    std::vector<const C_RecipeProcessing*> recipeMachines;
    std::vector<const C_Furnace*> furnaces;
    std::vector<const C_QualityImprover*> improvers;
    std::vector<const C_Outline*> outlines;
    std::vector<const C_Balancer*> balancers;
    std::vector<Inserter> inserters;

    void walk(const ecs::registry& land, const sf::FloatRect& area);
    bool holds(std::uint64_t landSerial, std::uint64_t landChanges, const sf::FloatRect& area) const;
};

namespace {

// How far past what it shows when walked an entity may draw later: a sprite's animation, items along a belt
// path, an inserter's item between its two ends.
constexpr float reach = 2.f * tilePx;
// Up to three different views can take turns without evicting each other. With four in strict
// rotation, each would find its region just overwritten and walk the land every time.
constexpr std::size_t keptRegions = 3;

sf::FloatRect grown(const sf::FloatRect& r, float dx, float dy) {
    return {r.left - dx, r.top - dy, r.width + 2.f * dx, r.height + 2.f * dy};
}

// The smallest rectangle holding both; an empty one (no size) adds nothing.
sf::FloatRect unite(const std::optional<sf::FloatRect>& a, const sf::FloatRect& b) {
    // No rectangle so far means b becomes the start as it is, even when empty. Afterwards b is
    // ignored only if both its sizes are zero, so a flat one with a length still counts.
    if (!a)
        return b;
    if (b.width <= 0.f && b.height <= 0.f)
        return *a;
    const float left = std::min(a->left, b.left);
    const float top = std::min(a->top, b.top);
    return {left, top, std::max(a->left + a->width, b.left + b.width) - left,
            std::max(a->top + a->height, b.top + b.height) - top};
}

bool contains(const sf::FloatRect& outer, const sf::FloatRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

// No value stands for an unknown extent: an empty path, or one with a belt that is gone or has no
// sprite. The walk counts that as near, so such a path is listed rather than lost.
std::optional<sf::FloatRect> extentOf(const ecs::registry& reg, const C_BeltPath& path) {
    std::optional<sf::FloatRect> extent;
    for (const C_BeltPath::BeltInBP& belt : path.m_path) {
        const auto* sprite = reg.valid(belt.entity) ? reg.try_get<C_Sprite>(belt.entity) : nullptr;
        if (sprite == nullptr)
            return std::nullopt;
        extent = unite(extent, sprite->m_sprite.getGlobalBounds());
    }
    return extent;
}

sf::FloatRect extentOf(const C_Inserter& c) {
    // The box covers everything addInserter may draw, in plain or detailed form, because the list
    // serves both. With ends at (96, 96) and (192, 96) the item part runs from 48 to 240 in x and
    // from 48 to 144 in y.
    const sf::Vector2f a = c.m_posStartItem;
    const sf::Vector2f b = c.m_posEndItem;
    // The item's picture, 48 pixels at most, anywhere between the two ends.
    sf::FloatRect extent = grown(
        sf::FloatRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)), 48.f, 48.f);
    for (const sf::Vector2i tile : {c.m_tileFrom, c.m_tileTo})
        extent = unite(extent, sf::FloatRect(static_cast<float>(tile.x) * tilePx, static_cast<float>(tile.y) * tilePx,
                                             tilePx, tilePx));
    extent = unite(extent, c.m_arrowDetailedVisu.getBounds());
    const float r = c.m_CDDetailedVisu.getOuterRadius();
    const sf::Vector2f centre = c.m_CDDetailedVisu.getCenter();
    extent = unite(extent, sf::FloatRect(centre.x - r, centre.y - r, 2.f * r, 2.f * r));
    for (const sf::Sprite* sprite : {&c.m_spriteItemDetailedVisu, &c.m_spriteStarDetailedVisu, &c.m_spriteItem.placed(),
                                     &c.m_spriteStuck.placed()})
        if (sprite->getTexture() != nullptr)
            extent = unite(extent, sprite->getGlobalBounds());
    return extent;
}

} // namespace

void InViewCache::Region::walk(const ecs::registry& land, const sf::FloatRect& area) {
    // These two stamps tie the lists to one land in one state. The pointers collected below may
    // dangle after a structural change, and holds compares both stamps before they are used again.
    serial = land.serial();
    changes = land.changes();
    // An area of 1000 by 600 at the origin becomes 2000 by 1200 starting at (-500, -300), so the
    // view can move half its size in any direction before the next walk.
    walked = grown(area, area.width / 2.f, area.height / 2.f);
    walkedFrom = area.width;
    const sf::FloatRect& region = walked;
    // A missing extent counts as near: keeping too much costs one test a frame, while leaving
    // something out would make it vanish until the next walk.
    const auto near = [&](const std::optional<sf::FloatRect>& extent) {
        return !extent || region.intersects(grown(*extent, reach, reach));
    };
    const auto nearSprite = [&](const C_Sprite& s) { return near(s.m_sprite.getGlobalBounds()); };

    belts.clear();
    // The list keeps the order of the registry's view. Overlapping sprites would otherwise change
    // places when the region is walked again.
    land.view<C_Belt, C_Sprite>(ecs::exclude<C_Preview>).each([&](ecs::entity e, const C_Belt&, const C_Sprite& s) {
        if (nearSprite(s))
            belts.push_back({e, &s, nullptr});
    });
    paths.clear();
    land.view<C_BeltPath>().each([&](const C_BeltPath& path) {
        if (near(extentOf(land, path)))
            paths.push_back(&path);
    });
    sprites.clear();
    // Belts are left out because their own layer draws them already.
    land.view<C_Sprite>(ecs::exclude<C_Inserter, C_Belt, C_Preview>).each([&](ecs::entity e, const C_Sprite& s) {
        if (nearSprite(s))
            sprites.push_back({e, &s, land.try_get<C_Resource>(e)});
    });
    // Previews follow the pointer without a structural change: always kept.
    const auto preview = [&](ecs::entity e) { return land.all_of<C_Preview>(e); };
    qualities.clear();
    land.view<C_Quality>().each([&](ecs::entity e, const C_Quality& q) {
        // Stars rise over the entity's sprite.
        const auto* s = land.try_get<C_Sprite>(e);
        if (preview(e) || s == nullptr || nearSprite(*s))
            qualities.push_back(&q);
    });
    // Machines are listed whether or not they have a recipe, since setting m_recipe is no
    // structural change and would not renew the list. addNoRecipe decides at each frame.
    const auto keepSigns = [&](auto& list, auto view) {
        list.clear();
        view.each([&](const auto& machine) {
            if (near(machine.m_visuNoRecipe.getGlobalBounds()))
                list.push_back(&machine);
        });
    };
    keepSigns(recipeMachines, land.view<C_RecipeProcessing>(ecs::exclude<C_Preview>));
    keepSigns(furnaces, land.view<C_Furnace>(ecs::exclude<C_Preview>));
    keepSigns(improvers, land.view<C_QualityImprover>(ecs::exclude<C_Preview>));
    outlines.clear();
    // Highlighting is ignored here for the same reason and tested when drawing. An outline without
    // lines has no extent and is kept, so lines it gets later still show.
    land.view<C_Outline>().each([&](ecs::entity e, const C_Outline& outline) {
        std::optional<sf::FloatRect> extent;
        for (const Line& line : outline.m_lines)
            extent = unite(extent, line.getBounds());
        if (preview(e) || !extent || near(extent))
            outlines.push_back(&outline);
    });
    balancers.clear();
    land.view<C_Balancer>(ecs::exclude<C_Preview>).each([&](const C_Balancer& b) {
        const float r = b.m_circleProgressBar.getOuterRadius();
        const sf::Vector2f c = b.m_circleProgressBar.getCenter();
        if (near(sf::FloatRect(c.x - r, c.y - r, 2.f * r, 2.f * r)))
            balancers.push_back(&b);
    });
    inserters.clear();
    land.view<C_Inserter>().each([&](ecs::entity e, const C_Inserter& c) {
        if (preview(e) || near(extentOf(c)))
            inserters.push_back({e, &c});
    });
}

// The lists serve the area while the land is unchanged, the area lies inside the region walked and is not zoomed in
// more than twice since (a view of no size stays served).
bool InViewCache::Region::holds(std::uint64_t landSerial, std::uint64_t landChanges, const sf::FloatRect& area) const {
    // After a walk for a width of 1000, an area 500 wide is still served and one 499 wide is not.
    // Without this limit a close view would go on testing the long lists of a far one. Zooming out
    // ends earlier or later by leaving the walked rectangle.
    return serial == landSerial && changes == landChanges && contains(walked, area) && area.width * 2.f >= walkedFrom;
}

// The constructor and destructor are defined here because the array of Region can be created and
// deleted only where Region is a complete type.
InViewCache::InViewCache() : m_regions(std::make_unique<Region[]>(keptRegions)) {}
InViewCache::~InViewCache() = default;

// The returned reference is good until a later call, which may walk the same region anew for
// another area or land.
InViewCache::Region& InViewCache::regionFor(const ecs::registry& reg, const sf::FloatRect& area) {
    Region* chosen = nullptr;
    const std::uint64_t changes = reg.changes();
    for (std::size_t i = 0; i < keptRegions && chosen == nullptr; ++i)
        if (m_regions[i].holds(reg.serial(), changes, area))
            chosen = &m_regions[i];
    if (chosen == nullptr) {
        // The region used longest ago is walked anew.
        chosen = &m_regions[0];
        for (std::size_t i = 1; i < keptRegions; ++i)
            if (m_regions[i].lastUse < chosen->lastUse)
                chosen = &m_regions[i];
        chosen->walk(reg, area);
        ++m_walks;
    }
    // Stamps start at 1, so regions never used, still at 0, are taken before any used one. With
    // stamps 7, 9 and 8 a miss refills the first, which then gets 10.
    chosen->lastUse = ++m_uses;
    return *chosen;
}

// Every layer adds to one batch in the drawing order; what cannot be batched (shaders, shapes, the selection's
// extras) flushes it first, so the order on screen is the order below.
void renderOnTarget(const ecs::registry& reg, sf::RenderTarget& target, InViewCache& cache, ecs::entity entitySelected,
                    sf::Time timeClock, bool detailedIO, bool debugMode) {
    // A handle to an entity that is gone becomes null here, so the code below has to test for null
    // only.
    const ecs::entity selected = reg.valid(entitySelected) ? entitySelected : ecs::null;
    const auto* selectedCollector = selected != ecs::null ? reg.try_get<C_ResourceCollector>(selected) : nullptr;
    const sf::FloatRect area = visibleArea(target);
    const InViewCache::Region& near = cache.regionFor(reg, area);
    const TextureLoader& textures = TextureLoader::get();
    SpriteBatch batch(target, frameVertices(), textures.isHeadless() ? nullptr : &textures.getAtlas());

    for (const InViewCache::Region::Sprite& s : near.belts)
        addSprite(reg, batch, area, timeClock, s.entity, s.sprite->m_sprite);
    for (const C_BeltPath* path : near.paths)
        addItems(*path, batch, area, debugMode);
    // The zone is drawn directly on the target, so flushed() first puts out the belts and items.
    // It lies over those and under the sprites of the next layer.
    if (selectedCollector != nullptr)
        selectedCollector->drawResourceCollectorZone(batch.flushed());

    for (const InViewCache::Region::Sprite& s : near.sprites) {
        // Resources hidden behind a tiled entity are passed over unless selected. When a collector
        // is selected, the loop further down draws the outlined ones on top of the other sprites.
        if (s.resource != nullptr && s.resource->m_behindTiledEntity && s.entity != selected)
            continue;
        addSprite(reg, batch, area, timeClock, s.entity, s.sprite->m_sprite);
    }

    if (selected != ecs::null) {
        // A highlighted outline is left to the later highlight layer, which would otherwise draw
        // it a second time.
        if (const auto* outline = reg.try_get<C_Outline>(selected); outline != nullptr && !outline->m_highlighted)
            addOutlines(*outline, batch, area);
        if (selectedCollector != nullptr) {
            for (const ecs::entity e : reg.view<C_Sprite, C_Resource, C_Outline>())
                if (reg.get<C_Resource>(e).m_behindTiledEntity)
                    addSprite(reg, batch, area, timeClock, e, reg.get<C_Sprite>(e).m_sprite);
            selectedCollector->drawResourceCollected(batch.flushed());
        }
        // With detailedIO the passes below draw all links and inserters, so the selection's own
        // would be doubled here.
        if (!detailedIO) {
            if (reg.all_of<C_Belt>(selected))
                drawConnectedUnderground(reg, batch.flushed(), selected);
            if (const auto* inserter = reg.try_get<C_Inserter>(selected))
                addInserter(*inserter, batch, area, true);
        }
    }

    // Only the entry end draws the link, so a connected entry and exit are not drawn twice.
    if (detailedIO)
        for (const ecs::entity e : reg.view<C_Belt>())
            if (reg.get<C_Belt>(e).m_undergroundType == UndergroundType::ENTRY)
                drawConnectedUnderground(reg, batch.flushed(), e);

    for (const C_Quality* q : near.qualities)
        for (const C_Quality::Star& star : q->m_stars)
            addIfVisible(batch, area, star.sprite);

    for (const C_RecipeProcessing* m : near.recipeMachines)
        addNoRecipe(*m, batch, area);
    for (const C_Furnace* m : near.furnaces)
        addNoRecipe(*m, batch, area);
    for (const C_QualityImprover* m : near.improvers)
        addNoRecipe(*m, batch, area);

    for (const C_Outline* outline : near.outlines)
        if (outline->m_highlighted)
            addOutlines(*outline, batch, area);

    for (const C_Balancer* b : near.balancers)
        addRing(b->m_circleProgressBar, batch, area);

    if (detailedIO) {
        for (const InViewCache::Region::Inserter& i : near.inserters)
            addInserter(*i.inserter, batch, area, true);
        return;
    }
    // The selected inserter was already drawn in detailed form above and is skipped here. The
    // others are detailed only if linked to the selection.
    const LinkedInserters linked(reg, selected);
    for (const InViewCache::Region::Inserter& i : near.inserters)
        if (i.entity != selected)
            addInserter(*i.inserter, batch, area, linked.isLinked(i.entity));
}

void renderOnTarget(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entitySelected, sf::Time timeClock,
                    bool detailedIO, bool debugMode) {
    // This cache lives for one call, so the land is walked every time. Code that draws frame after
    // frame should keep a cache and use the overload above.
    InViewCache cache;
    renderOnTarget(reg, target, cache, entitySelected, timeClock, detailedIO, debugMode);
}

} // namespace Systems::Render
