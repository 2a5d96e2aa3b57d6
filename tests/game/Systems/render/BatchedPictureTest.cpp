// The batched, culled drawing of a land against the drawing it replaces, one target.draw per picture and nothing
// skipped, kept here as the reference: a generated factory with every layer in use, at three zooms and in the
// display modes, must give the same pixels. Also the bounds of a frame on lands with entities far outside the view
// and with a hundred thousand of them.
#include "gl/DrawCallCounter.hpp"
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/SFML/SpriteBatch.hpp"
#include "Graphics/SFML/TextureAtlas.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Processing.hpp"
#include "Systems/Render.hpp"
#include "Systems/Update.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/OpenGL.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace land_support;

namespace {

// The previous drawing of a land's entities, one draw per picture, in the same order of layers.
namespace reference {

using namespace Systems::Render;

void drawInserter(const C_Inserter& inserter, sf::RenderTarget& target, bool detailed) {
    if (detailed)
        inserter.m_arrowDetailedVisu.draw(target);
    if (inserter.m_itmdTransmitting) {
        if (inserter.m_stuck) {
            if (!detailed)
                target.draw(inserter.m_spriteStuck);
        } else if (inserter.m_CDFrame != 0) {
            target.draw(inserter.m_spriteItem);
        }
    }
    if (detailed) {
        inserter.m_CDDetailedVisu.draw(target);
        target.draw(inserter.m_spriteItemDetailedVisu);
        if (inserter.m_drawStar)
            target.draw(inserter.m_spriteStarDetailedVisu);
    }
}

void drawItems(const C_BeltPath& path, sf::RenderTarget& target, bool debugMode) {
    for (const C_BeltPath::ItemOnBelt& item : path.m_items) {
        if (!item.underground) {
            sf::Sprite picture;
            Systems::Utils::showItem(picture, item.itmd, 48.f);
            picture.setPosition(item.sprite.getPosition());
            target.draw(picture);
        }
        if (debugMode) {
            sf::CircleShape circle(24.f, 30);
            circle.setOrigin(24.f, 24.f);
            circle.setFillColor(sf::Color::Transparent);
            circle.setOutlineColor(sf::Color(0, 0, 255));
            circle.setOutlineThickness(1.f);
            circle.setPosition(item.sprite.getPosition());
            target.draw(circle);
        }
    }
}

bool linked(const ecs::registry& reg, ecs::entity selected, ecs::entity inserter) {
    if (selected == ecs::null)
        return false;
    std::vector<const C_Processing*> processings;
    if (const auto* path = reg.try_get<C_BeltPath>(selected)) {
        if (path->m_path.empty())
            return false;
        for (const ecs::entity belt : {path->m_path.front().entity, path->m_path.back().entity})
            processings.push_back(reg.valid(belt) ? reg.try_get<C_Processing>(belt) : nullptr);
    } else {
        processings.push_back(reg.try_get<C_Processing>(selected));
    }
    for (const C_Processing* p : processings)
        if (p != nullptr)
            for (const std::vector<ecs::entity>& list : {p->getInputs(), p->getOutputs()})
                if (std::find(list.begin(), list.end(), inserter) != list.end())
                    return true;
    return false;
}

void render(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entitySelected, sf::Time timeClock,
            bool detailedIO, bool debugMode) {
    const ecs::entity selected = reg.valid(entitySelected) ? entitySelected : ecs::null;
    const auto* selectedCollector = selected != ecs::null ? reg.try_get<C_ResourceCollector>(selected) : nullptr;
    for (const ecs::entity e : reg.view<C_Belt, C_Sprite>(ecs::exclude<C_Preview>))
        drawSprite(reg, target, timeClock, e);
    reg.view<C_BeltPath>().each([&](const C_BeltPath& path) { drawItems(path, target, debugMode); });
    if (selectedCollector != nullptr)
        selectedCollector->drawResourceCollectorZone(target);
    for (const ecs::entity e : reg.view<C_Sprite>(ecs::exclude<C_Inserter, C_Belt, C_Preview>)) {
        if (const auto* r = reg.try_get<C_Resource>(e); r != nullptr && r->m_behindTiledEntity && e != selected)
            continue;
        drawSprite(reg, target, timeClock, e);
    }
    if (selected != ecs::null) {
        if (const auto* outline = reg.try_get<C_Outline>(selected); outline != nullptr && !outline->m_highlighted)
            drawOutlines(*outline, target);
        if (selectedCollector != nullptr) {
            for (const ecs::entity e : reg.view<C_Sprite, C_Resource, C_Outline>())
                if (reg.get<C_Resource>(e).m_behindTiledEntity)
                    drawSprite(reg, target, timeClock, e);
            selectedCollector->drawResourceCollected(target);
        }
        if (!detailedIO) {
            if (reg.all_of<C_Belt>(selected))
                drawConnectedUnderground(reg, target, selected);
            if (const auto* inserter = reg.try_get<C_Inserter>(selected))
                drawInserter(*inserter, target, true);
        }
    }
    if (detailedIO)
        for (const ecs::entity e : reg.view<C_Belt>())
            if (reg.get<C_Belt>(e).m_undergroundType == UndergroundType::ENTRY)
                drawConnectedUnderground(reg, target, e);
    reg.view<C_Quality>().each([&](const C_Quality& q) {
        for (const C_Quality::Star& star : q.m_stars)
            target.draw(star.sprite);
    });
    reg.view<C_RecipeProcessing>(ecs::exclude<C_Preview>).each([&](const C_RecipeProcessing& m) {
        drawVisuNoRecipe(m, target);
    });
    reg.view<C_Furnace>(ecs::exclude<C_Preview>).each([&](const C_Furnace& m) { drawVisuNoRecipe(m, target); });
    reg.view<C_QualityImprover>(ecs::exclude<C_Preview>).each([&](const C_QualityImprover& m) {
        drawVisuNoRecipe(m, target);
    });
    reg.view<C_Outline>().each([&](const C_Outline& outline) {
        if (outline.m_highlighted)
            drawOutlines(outline, target);
    });
    reg.view<C_Balancer>(ecs::exclude<C_Preview>).each([&](const C_Balancer& b) { drawCDVisu(b, target); });
    for (const ecs::entity e : reg.view<C_Inserter>())
        if (detailedIO || e != selected)
            drawInserter(reg.get<C_Inserter>(e), target, detailedIO || linked(reg, selected, e));
}

} // namespace reference

// The land's pictures in colours of their own, so that signs and stuck marks show.
class SolidPictures : public LandPictures {
public:
    void show(sf::Sprite& sprite, LandPicture picture) override {
        auto& t = m_textures[picture];
        if (!t) {
            sf::Image image;
            image.create(64, 64, sf::Color(200, static_cast<sf::Uint8>(20 * static_cast<int>(picture)), 90));
            t = std::make_unique<sf::Texture>();
            t->loadFromImage(image);
        }
        sprite.setTexture(*t, true);
    }

private:
    std::map<LandPicture, std::unique_ptr<sf::Texture>> m_textures;
};

const sf::Vector2u frameSize(1600, 900);

struct Difference {
    std::size_t pixels = 0;
    int largest = 0;
};

Difference compare(const sf::Image& a, const sf::Image& b) {
    Difference d;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x) {
            const sf::Color p = a.getPixel(x, y);
            const sf::Color q = b.getPixel(x, y);
            const int channel = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (channel > 0) {
                ++d.pixels;
                d.largest = std::max(d.largest, channel);
            }
        }
    return d;
}

class BatchedPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") != nullptr)
            prepareDisplayProcess();
    }

    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        m_target.emplace();
        ASSERT_TRUE(m_target->create(frameSize.x, frameSize.y));
    }

    // One frame through `view`, by the scene's drawing or by the reference.
    template <class Draw> sf::Image frame(const sf::View& view, Draw&& draw) {
        m_target->setView(view);
        m_target->clear(sf::Color(40, 60, 40));
        draw(*m_target);
        m_target->display();
        return m_target->getTexture().copyToImage();
    }

    std::optional<sf::RenderTexture> m_target;
};

// A small factory stepped until its belts carry items and its inserters hold some, with the layers it lacks
// added: a dyed chest, a gold chest's stars, a machine without recipe, a highlighted outline, an underground pair.
struct FactoryLand {
    FactoryLand() : f(factoryMapSize(700).x, factoryMapSize(700).y) {
        f.pictures.next = &pictures;
        f.land.getRandomGen().seed({1, 2});
        buildFactory(f, 700, 7);
        const sf::Vector2i size = f.land.getTileMap().getNbTile();
        const int y = size.y - 4;
        dyed = f.place(PresetEntity::CHEST, {40, y});
        f.reg().emplace_or_replace<C_Customizable>(dyed).m_dye = ItemStack(item("DYE_RED"), 1);
        ItemTypeMetaData gold = item("CHEST");
        gold.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
        f.placeItem(gold, {42, y});
        idle = f.place(PresetEntity::BUILDING_ASS, {44, y - 2});
        f.placeUnderground({52, y}, Orientation::W_E, UndergroundType::ENTRY);
        f.placeUnderground({55, y}, Orientation::W_E, UndergroundType::EXIT);
        for (int i = 0; i < 400; ++i) {
            f.step();
            Systems::Update::updateRPS(f.reg(), sf::milliseconds(20 * i), sf::milliseconds(20), f.pictures);
        }
        f.land.sortSpriteProcessing();
        for (const ecs::entity e : f.reg().view<C_ResourceCollector>())
            drill = e;
    }

    LandFixture f;
    SolidPictures pictures;
    ecs::entity dyed = ecs::null;
    ecs::entity idle = ecs::null;
    ecs::entity drill = ecs::null;
};

TEST_F(BatchedPictureTest, the_batched_frame_draws_the_reference_pixels_at_every_zoom_and_mode) {
    FactoryLand land;
    ecs::registry& reg = land.f.reg();
    const sf::Vector2f full = land.f.land.getTileMap().getFullSize();
    const float aspect = static_cast<float>(frameSize.y) / static_cast<float>(frameSize.x);
    const sf::Vector2f idleAt = reg.get<C_Sprite>(land.idle).m_sprite.getPosition();
    const sf::Vector2f drillAt = reg.get<C_Sprite>(land.drill).m_sprite.getPosition();
    sf::Vector2f beltAt;
    reg.view<C_BeltPath>().each([&](const C_BeltPath& path) {
        if (!path.m_items.empty())
            beltAt = path.m_items.front().sprite.getPosition();
    });
    const auto around = [&](sf::Vector2f centre, float width) { return sf::View(centre, {width, width * aspect}); };
    const struct {
        const char* name;
        sf::View view;
        ecs::entity selected;
        bool detailed;
        bool debug;
        // More than four land pixels a screen pixel: the coarse mipmap levels are sampled.
        bool coarse;
    } cases[] = {
        {"zoomed out over the whole land", around(full / 2.f, std::max(full.x, full.y / aspect) * 1.25f), ecs::null,
         false, false, true},
        {"the middle of the land", around(full / 2.f, 8000.f), ecs::null, false, false, true},
        {"zoomed in on the added layers", around(idleAt, 2400.f), ecs::null, false, false, false},
        {"zoomed in, detailed", around(idleAt, 2400.f), ecs::null, true, false, false},
        {"zoomed in on a belt, debug", around(beltAt, 1600.f), ecs::null, false, true, false},
        {"the drill selected", around(drillAt, 3200.f), land.drill, false, false, false},
        {"a view that cuts through pictures", around(beltAt + sf::Vector2f(37.f, 11.f), 1000.f), ecs::null, false,
         false, false},
        // A texel a pixel and more: opaque pictures of the atlas go out unblended and without their mipmaps.
        {"one texel a pixel", around(idleAt, static_cast<float>(frameSize.x)), ecs::null, false, false, false},
        {"zoomed in past a texel a pixel, off the pixel grid", around(idleAt + sf::Vector2f(13.3f, 7.7f), 700.f),
         ecs::null, false, false, false},
        {"one texel a pixel, the drill selected", around(drillAt, static_cast<float>(frameSize.x)), land.drill, false,
         false, false},
    };
    Systems::Outline::recreateOutlines(land.idle, sf::Color::Magenta, reg, land.f.land.getTileMap(), frameSize,
                                       around(idleAt, 2400.f));
    reg.get<C_Outline>(land.idle).m_highlighted = true;
    Systems::Outline::recreateOutlines(land.drill, sf::Color::Blue, reg, land.f.land.getTileMap(), frameSize,
                                       around(drillAt, 3200.f));
    const sf::Time clock = sf::seconds(2.f);
    const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
    std::filesystem::create_directories(dir);
    struct Tolerance {
        std::size_t pixels;
        int channel;
    };
    const auto compareAll = [&](const std::string& prefix, Tolerance fine, Tolerance coarse) {
        int n = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::uint64_t before = gl_support::drawCalls();
            const sf::Image batched = frame(c.view, [&](sf::RenderTarget& t) {
                Systems::Render::renderOnTarget(reg, t, c.selected, clock, c.detailed, c.debug);
            });
            const std::uint64_t draws = gl_support::drawCalls() - before;
            const sf::Image expected = frame(c.view, [&](sf::RenderTarget& t) {
                reference::render(reg, t, c.selected, clock, c.detailed, c.debug);
            });
            const Difference d = compare(batched, expected);
            const Tolerance& tolerance = c.coarse ? coarse : fine;
            EXPECT_LE(d.pixels, tolerance.pixels) << "largest channel difference " << d.largest;
            EXPECT_LE(d.largest, tolerance.channel) << d.pixels << " pixels differ";
            std::cout << prefix << " " << c.name << ": " << draws << " draws, " << d.pixels
                      << " pixels differ, by at most " << d.largest << "\n";
            EXPECT_TRUE(batched.saveToFile((dir / (prefix + std::to_string(n++) + ".png")).string()));
        }
    };
    // Each picture from its own texture, the same vertices in the same order: no pixel may differ.
    compareAll("batched_", {0, 0}, {0, 0});

    // From the atlas the texels are the same, but not every mipmap level: where a side does not halve exactly (a
    // picture 480 texels wide is 7 texels wide at level 6 alone, 7.5 in the atlas) the coarse levels average other
    // texels. Near full size (levels 0 to 2) at most 0.1 % of the pixels may differ, by at most 16 of 255; zoomed
    // out, where pictures are a few pixels wide, at most 1 % of the pixels, by at most 96.
    TextureLoader::get().buildAtlas();
    const sf::Texture* chest = reg.get<C_Sprite>(land.dyed).m_sprite.getTexture();
    ASSERT_NE(TextureLoader::get().getAtlas().find(chest), nullptr);
    const std::size_t all = static_cast<std::size_t>(frameSize.x) * frameSize.y;
    compareAll("atlas_", {all / 1000, 16}, {all / 100, 96});
    // The opaque runs gave back what SFML expects of the GL state: blending on, the atlas's mipmaps in use.
    ASSERT_TRUE(m_target->setActive(true));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, TextureLoader::get().getAtlas().getTexture()->getNativeHandle());
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    TextureLoader::get().clearAtlas();
}

// Frames through one kept cache against frames that walk the whole land, while the view pans and zooms, the land
// steps, gains a building, and a preview moves without a structural change: the same pixels every time, and the
// whole land walked only when the view left what was walked or the land changed.
TEST_F(BatchedPictureTest, frames_through_a_kept_cache_show_what_a_whole_walk_shows) {
    FactoryLand land;
    ecs::registry& reg = land.f.reg();
    const float aspect = static_cast<float>(frameSize.y) / static_cast<float>(frameSize.x);
    const sf::Vector2f idleAt = reg.get<C_Sprite>(land.idle).m_sprite.getPosition();
    const auto around = [&](sf::Vector2f centre, float width) { return sf::View(centre, {width, width * aspect}); };
    // A preview's highlighted outline, far from every view below when the land is walked.
    const ecs::entity preview = reg.create();
    reg.emplace<C_Preview>(preview);
    const auto outlineAt = [&](sf::Vector2f p) {
        C_Outline outline;
        outline.m_highlighted = true;
        outline.m_lines.emplace_back(p, p + sf::Vector2f(300.f, 0.f), Line::Tip::None, 12.f, sf::Color::Yellow, 0.f,
                                     sf::Color::Black);
        return outline;
    };
    reg.emplace<C_Outline>(preview, outlineAt({-5e5f, -5e5f}));

    Systems::Render::InViewCache cache;
    const sf::Time clock = sf::seconds(2.f);
    sf::View view = around(idleAt, 2400.f);
    const struct {
        const char* name;
        std::function<void()> change;
        std::size_t walks;
    } steps[] = {
        {"the first frame", [] {}, 1},
        {"the same view again", [] {}, 1},
        {"the land stepped: items moved",
         [&] {
             for (int i = 0; i < 30; ++i)
                 land.f.step();
         },
         1},
        {"panned a quarter of the view", [&] { view.move(600.f, 300.f); }, 1},
        {"panned two views away", [&] { view.move(-4800.f, 0.f); }, 2},
        // Three regions are kept: the first one still serves its view.
        {"panned back", [&] { view = around(idleAt, 2400.f); }, 2},
        {"zoomed out four times", [&] { view.zoom(4.f); }, 3},
        {"zoomed in a little", [&] { view.zoom(0.75f); }, 3},
        {"zoomed in to three quarters of the first view", [&] { view.zoom(0.25f); }, 3},
        {"zoomed in to less than half of it", [&] { view.zoom(0.5f); }, 4},
        {"a chest built in view",
         [&] {
             land.f.place(PresetEntity::CHEST,
                          land.f.land.getTileMap().getCooTileByCooMap(idleAt) - sf::Vector2i(3, 0));
         },
         5},
        {"the preview's outline moved into view, nothing added",
         [&] { reg.emplace_or_replace<C_Outline>(preview, outlineAt(idleAt)); }, 5},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const sf::Image kept = frame(view, [&](sf::RenderTarget& t) {
            Systems::Render::renderOnTarget(reg, t, cache, ecs::null, clock, false, false);
        });
        const sf::Image walked = frame(view, [&](sf::RenderTarget& t) {
            Systems::Render::renderOnTarget(reg, t, ecs::null, clock, false, false);
        });
        EXPECT_EQ(compare(kept, walked).pixels, 0u);
        EXPECT_EQ(cache.walks(), step.walks);
    }

    // A canvas through its own view between the scene's frames: each view keeps its region.
    const sf::View canvas = around(idleAt + sf::Vector2f(6000.f, 3000.f), 1600.f);
    for (int i = 0; i < 3; ++i)
        for (const sf::View& v : {view, canvas})
            frame(v, [&](sf::RenderTarget& t) {
                Systems::Render::renderOnTarget(reg, t, cache, ecs::null, clock, false, false);
            });
    EXPECT_EQ(cache.walks(), 6u);

    // The same cache on another land: nothing kept of the first is used.
    FactoryLand other;
    const sf::Image kept = frame(view, [&](sf::RenderTarget& t) {
        Systems::Render::renderOnTarget(other.f.reg(), t, cache, ecs::null, clock, false, false);
    });
    const sf::Image walked = frame(view, [&](sf::RenderTarget& t) {
        Systems::Render::renderOnTarget(other.f.reg(), t, ecs::null, clock, false, false);
    });
    EXPECT_EQ(compare(kept, walked).pixels, 0u);
    EXPECT_EQ(cache.walks(), 7u);
}

sf::Texture solidTexture(sf::Vector2u size, sf::Color color, std::optional<sf::Vector2u> other = {},
                         sf::Color otherColor = sf::Color::Transparent) {
    sf::Image image;
    image.create(size.x, size.y, color);
    if (other)
        image.setPixel(other->x, other->y, otherColor);
    sf::Texture texture;
    EXPECT_TRUE(texture.loadFromImage(image));
    return texture;
}

// A picture is opaque for the atlas only when its texels and the ring of texels bilinear sampling reads around
// it are: a picture whose side is a multiple of the alignment touches its right neighbour's band.
TEST_F(BatchedPictureTest, an_atlas_picture_is_opaque_only_with_its_texels_and_the_ring_around_it) {
    const sf::Texture opaque = solidTexture({64, 64}, sf::Color::Red);
    const sf::Texture clearLeft = solidTexture({64, 64}, sf::Color::Green, sf::Vector2u(0, 30));
    const sf::Texture otherOpaque = solidTexture({64, 64}, sf::Color::Blue);
    const sf::Texture oneTexel =
        solidTexture({40, 30}, sf::Color::White, sf::Vector2u(39, 29), sf::Color(9, 9, 9, 254));
    // Opaque levels, at least and at most: the first level beside a clear edge is opaque, the second averages the
    // neighbour's band in.
    struct Levels {
        unsigned int least;
        unsigned int most;
    };
    const struct {
        const char* name;
        std::vector<const sf::Texture*> packed;
        std::vector<bool> opaque;
        std::vector<Levels> levels;
    } cases[] = {
        {"two opaque pictures", {&opaque, &otherOpaque}, {true, true}, {{2, 99}, {2, 99}}},
        {"beside a picture with a clear edge", {&opaque, &clearLeft}, {true, false}, {{1, 1}, {0, 0}}},
        {"one texel not quite opaque", {&oneTexel, &opaque}, {false, true}, {{0, 0}, {1, 99}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureAtlas atlas;
        ASSERT_TRUE(atlas.build(c.packed));
        for (std::size_t i = 0; i < c.packed.size(); ++i) {
            const TextureAtlas::Entry* entry = atlas.find(c.packed[i]);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->opaque(), c.opaque[i]) << "picture " << i;
            EXPECT_GE(entry->opaqueLevels, c.levels[i].least) << "picture " << i;
            EXPECT_LE(entry->opaqueLevels, c.levels[i].most) << "picture " << i;
        }
    }
}

// A picture with texels that differ from their neighbours, so that each mipmap level shows.
sf::Texture checkered(sf::Vector2u size, std::optional<sf::Vector2u> clear = {}) {
    sf::Image image;
    image.create(size.x, size.y);
    for (unsigned y = 0; y < size.y; ++y)
        for (unsigned x = 0; x < size.x; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 37 % 256), static_cast<sf::Uint8>(y * 59 % 256),
                                     static_cast<sf::Uint8>((x ^ y) * 13 % 256)));
    if (clear)
        image.setPixel(clear->x, clear->y, sf::Color::Transparent);
    sf::Texture texture;
    EXPECT_TRUE(texture.loadFromImage(image));
    return texture;
}

// Drawn a little smaller, an opaque picture goes out unblended only while the levels sampled are opaque where it
// reads: the batch gives the pixels of the same atlas cell drawn blended, beside an opaque neighbour and beside a
// clear-edged one, at every shrink down to the blended one's.
TEST_F(BatchedPictureTest, an_opaque_picture_drawn_a_little_smaller_gives_the_blended_pixels) {
    // A side of the alignment: the neighbour's band starts a texel past the ring.
    const sf::Texture picture = checkered({64, 64});
    const sf::Texture opaqueNeighbour = checkered({64, 64});
    const sf::Texture clearNeighbour = checkered({64, 64}, sf::Vector2u(0, 40));
    std::vector<sf::Vertex> vertices;
    for (const sf::Texture* neighbour : {&opaqueNeighbour, &clearNeighbour}) {
        TextureAtlas atlas;
        ASSERT_TRUE(atlas.build({&picture, neighbour}));
        const TextureAtlas::Entry* entry = atlas.find(&picture);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(atlas.getTexture()->isSmooth());
        for (const float scale : {0.97f, 0.85f, 0.72f, 0.6f}) {
            SCOPED_TRACE(std::to_string(scale) + (neighbour == &clearNeighbour ? " beside a clear edge" : ""));
            sf::Sprite sprite(picture);
            sprite.setPosition(211.3f, 97.6f);
            sprite.setScale(scale, scale * 1.01f);
            const sf::View view(
                sf::FloatRect(0.f, 0.f, static_cast<float>(frameSize.x), static_cast<float>(frameSize.y)));
            const sf::Image batched = frame(view, [&](sf::RenderTarget& t) {
                SpriteBatch batch(t, vertices, &atlas);
                batch.add(sprite);
            });
            const sf::Image blended = frame(view, [&](sf::RenderTarget& t) {
                sf::Sprite cell(*atlas.getTexture(),
                                sf::IntRect(static_cast<int>(entry->at.x), static_cast<int>(entry->at.y), 64, 64));
                cell.setPosition(sprite.getPosition());
                cell.setScale(sprite.getScale());
                t.draw(cell);
            });
            EXPECT_EQ(compare(batched, blended).pixels, 0u);
        }
    }
}

// What a batched frame costs beyond its view: draw calls and allocated bytes, counted around renderOnTarget.
std::size_t g_allocated = 0;
bool g_counting = false;

} // namespace

void* operator new(std::size_t size) {
    if (g_counting)
        g_allocated += size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The standard library's temporary buffers take the nothrow form: it must come from the same allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting)
        g_allocated += size;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct FrameCost {
    std::uint64_t draws = 0;
    std::size_t bytes = 0;
};

FrameCost measure(const ecs::registry& reg, sf::RenderTarget& target) {
    // The first frame walks the land and may grow the kept lists and vertex buffer; the second shows the steady
    // cost, as the scene's frames have it.
    Systems::Render::InViewCache cache;
    Systems::Render::renderOnTarget(reg, target, cache, ecs::null, sf::Time::Zero, false, false);
    const std::uint64_t draws = gl_support::drawCalls();
    g_allocated = 0;
    g_counting = true;
    Systems::Render::renderOnTarget(reg, target, cache, ecs::null, sf::Time::Zero, false, false);
    g_counting = false;
    return {gl_support::drawCalls() - draws, g_allocated};
}

TEST_F(BatchedPictureTest, entities_far_outside_the_view_or_by_the_hundred_thousand_cost_a_frame_nothing) {
    LandFixture small(16, 10);
    const ecs::entity chest = small.place(PresetEntity::CHEST, {2, 2});
    const ecs::entity machine = small.place(PresetEntity::BUILDING_ASS, {6, 2});
    m_target->setView(sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f)));
    const FrameCost base = measure(small.reg(), *m_target);
    const sf::Image before = frame(m_target->getView(), [&](sf::RenderTarget& t) {
        Systems::Render::renderOnTarget(small.reg(), t, ecs::null, sf::Time::Zero, false, false);
    });

    // A hundred thousand copies of the chest's and the machine's sprites, far outside the land in every direction
    // and in its unseen part, as a broken save could place them.
    ecs::registry& reg = small.reg();
    // Copies: the sprite storage grows under the loop.
    const SpriteSheetSFML chestSprite = reg.get<C_Sprite>(chest).m_sprite;
    const SpriteSheetSFML machineSprite = reg.get<C_Sprite>(machine).m_sprite;
    const sf::Vector2f far[] = {{-1e7f, 0.f}, {3e6f, 4e6f}, {0.f, -2e9f}, {1700.f, 1000.f}, {5e4f, 200.f}};
    for (int i = 0; i < 100000; ++i) {
        const ecs::entity e = reg.create();
        C_Sprite& c = reg.emplace<C_Sprite>(e);
        c.m_sprite = i % 2 == 0 ? chestSprite : machineSprite;
        c.m_sprite.setPosition(far[i % 5] + sf::Vector2f(static_cast<float>(i % 300) * 96.f, 0.f));
    }
    const FrameCost crowded = measure(reg, *m_target);
    EXPECT_EQ(crowded.draws, base.draws);
    EXPECT_LE(crowded.bytes, base.bytes + 1024) << "no allocation that grows with the land";
    const sf::Image after = frame(m_target->getView(), [&](sf::RenderTarget& t) {
        Systems::Render::renderOnTarget(reg, t, ecs::null, sf::Time::Zero, false, false);
    });
    EXPECT_EQ(compare(before, after).pixels, 0u);

    // In view, a hundred thousand sprites of one picture are still one draw, and the kept buffer holds them.
    // Shrunk to a pixel each, so that the software renderer's fill stays short.
    for (const ecs::entity e : reg.view<C_Sprite>())
        if (e != chest && e != machine) {
            SpriteSheetSFML& s = reg.get<C_Sprite>(e).m_sprite;
            s = chestSprite;
            s.setScale(0.01f, 0.01f);
        }
    const FrameCost inView = measure(reg, *m_target);
    EXPECT_LE(inView.draws, base.draws + 2);
    EXPECT_LE(inView.bytes, 1024u);
}

} // namespace
