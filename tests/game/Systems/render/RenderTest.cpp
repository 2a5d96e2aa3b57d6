// Drawing a land's entities into a render texture under a display: the layers, the selection's extras, the
// display modes, the dye shaders, and the outlines' shapes and widths.
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Scenes/LandDrawing.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Render.hpp"
#include "Systems/Sprite.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace land_support;

namespace {

// The render target, its view and the blurred surfaces share this size, so one world unit is one
// pixel. World positions can then be used directly as pixel coordinates.
const sf::Vector2u screen(1600, 900);
// Differs from the colours the tests paint with and from black, so a pixel that still reads as
// this grey was covered by nothing.
const sf::Color ground(40, 40, 40);

// Only looks at whether the variable is set. An empty value counts as a display too, and no
// connection is tried here.
bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

// A repeating one-colour texture per colour, shared by the sprites a test repaints.
const sf::Texture& solid(sf::Color c) {
    // Keyed by the packed RGBA value, so colours that differ only in alpha get separate textures.
    // A sprite keeps just a pointer to its texture, and the static map keeps each one alive for as
    // long as the sprites of later tests may point at it.
    static std::map<std::uint32_t, std::unique_ptr<sf::Texture>> textures;
    auto& t = textures[c.toInteger()];
    if (!t) {
        sf::Image image;
        image.create(4, 4, c);
        t = std::make_unique<sf::Texture>();
        t->loadFromImage(image);
        t->setRepeated(true);
    }
    return *t;
}

// Opaque, whatever tint the sprite had; a sprite with no picture yet gets a 16 x 16 square.
void paint(sf::Sprite& sprite, sf::Color c) {
    // A sprite's colour multiplies its texture, alpha included, so white is the one tint that lets
    // the solid colour through unchanged and makes exact pixel comparisons possible.
    sprite.setColor(sf::Color::White);
    // Read before setTexture, which may reset the rectangle of a sprite that had no texture yet.
    sf::IntRect rect = sprite.getTextureRect();
    if (rect.width == 0 || rect.height == 0)
        rect = {0, 0, 16, 16};
    sprite.setTexture(solid(c));
    // Keeps the size and drops the offset into the old texture: {192, 0, 96, 96} becomes {0, 0,
    // 96, 96}. Position, origin and scale are untouched, so the global bounds stay as they were.
    // Sizes above 4 x 4 rely on the texture repeating.
    sprite.setTextureRect({0, 0, rect.width, rect.height});
}

sf::Vector2f center(const sf::FloatRect& r) {
    return {r.left + r.width / 2.f, r.top + r.height / 2.f};
}

// Each GUI picture as a 64 x 64 square of its own colour.
class ColourPictures : public LandPictures {
public:
    // Green tells the pictures apart: value 3 gives (200, 30, 200). Values up to 25 fit the 8-bit
    // channel, and from 26 on the product wraps round.
    static sf::Color colourOf(LandPicture p) { return sf::Color(200, 10 * static_cast<sf::Uint8>(p), 200); }
    void show(sf::Sprite& sprite, LandPicture picture) override {
        sprite.setTexture(solid(colourOf(picture)));
        sprite.setTextureRect({0, 0, 64, 64});
    }
};

// Real textures, before the first land is made; without a display the tests skip.
struct DisplayProcess {
    // Runs as a base class constructor, so the process is prepared before the fixture's members,
    // the land among them, are built. As a member declared after the land it would come too late.
    DisplayProcess() {
        if (hasDisplay())
            prepareDisplayProcess();
    }
};

class RenderDisplayTest : public ::testing::Test, protected DisplayProcess {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies may use
    // m_target without checking it. The land member is built even when the test is then skipped.
    void SetUp() override {
        if (!hasDisplay())
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        // A render texture needs a display from its construction on.
        m_target.emplace();
        ASSERT_TRUE(m_target->create(screen.x, screen.y));
        m_target->setView(sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f)));
    }

    // Draws one whole frame from scratch and returns it as a copy in main memory, so an image from
    // an earlier call can still be compared after later ones. The defaults give the plain view:
    // nothing selected, no detailed or debug mode, clock at zero.
    sf::Image render(ecs::entity selected = ecs::null, bool detailed = false, bool debug = false,
                     sf::Time clock = sf::Time::Zero) {
        m_target->clear(ground);
        Systems::Render::renderOnTarget(m_f.reg(), *m_target, selected, clock, detailed, debug);
        // Needed before the texture is read: a render texture's drawing only reaches its texture
        // for certain once display is called.
        m_target->display();
        return m_target->getTexture().copyToImage();
    }
    // Fractions are cut off, so 432.7 reads column 432. getPixel does not check its range: the
    // point has to lie within 0 to 1599 and 0 to 899.
    static sf::Color at(const sf::Image& image, sf::Vector2f p) {
        return image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    }
    // The registry's own sprite and not a copy, so painting or moving it changes what the next
    // render draws.
    sf::Sprite& spriteOf(ecs::entity e) { return m_f.reg().get<C_Sprite>(e).m_sprite; }
    sf::Vector2f centerOf(ecs::entity e) { return center(spriteOf(e).getGlobalBounds()); }

    LandFixture m_f{17, 10};
    std::optional<sf::RenderTexture> m_target;
};

TEST_F(RenderDisplayTest, layers_stack_items_over_belts_and_lower_buildings_over_higher_ones) {
    const ecs::entity belt = m_f.place(PresetEntity::BELT, {1, 1}, Orientation::W_E);
    const ecs::entity path = m_f.reg().get<C_Belt>(belt).m_beltPathAssigned;
    ASSERT_TRUE(Systems::BeltPath::receiveItem(m_f.reg().get<C_BeltPath>(path), m_f.reg(), item("IRON_PLATE")));
    // This reference ends with the clearing of m_items further down, so the item's position is
    // copied out of it first.
    C_BeltPath::ItemOnBelt& onBelt = m_f.reg().get<C_BeltPath>(path).m_items.front();
    paint(spriteOf(belt), sf::Color::Red);

    // The lower chest comes first in the sprite storage until the sort; the chest behind reaches halfway into
    // the lower one's tile.
    const ecs::entity front = m_f.place(PresetEntity::CHEST, {6, 4});
    const ecs::entity back = m_f.place(PresetEntity::CHEST, {6, 3});
    paint(spriteOf(back), sf::Color::Green);
    paint(spriteOf(front), sf::Color::Blue);
    // With pictures that fill their 96-pixel tiles, the back chest moves from rows 288-384 to
    // 336-432 and the front one starts at 384, which leaves an overlap of 384-432.
    spriteOf(back).move(0.f, 48.f);
    m_f.land.sortSpriteProcessing();

    const sf::FloatRect backBounds = spriteOf(back).getGlobalBounds();
    sf::FloatRect overlap;
    ASSERT_TRUE(backBounds.intersects(spriteOf(front).getGlobalBounds(), overlap));

    // The item's own picture covers the belt at its place.
    const sf::Vector2f itemAt = onBelt.sprite.getPosition();
    const sf::Image image = render();
    EXPECT_NE(at(image, itemAt), sf::Color::Red);
    // The same pixel has to turn red once the item is gone. This proves that the point lies on the
    // belt and that it was the item that hid the belt's colour before.
    m_f.reg().get<C_BeltPath>(path).m_items.clear();
    EXPECT_EQ(at(render(), itemAt), sf::Color::Red);
    EXPECT_EQ(at(image, center(overlap)), sf::Color::Blue);
    // Halfway between the back chest's top and the start of the overlap only the back chest is
    // present. With tops at 336 and 384 the probe is at 360.
    EXPECT_EQ(at(image, {center(backBounds).x, (backBounds.top + overlap.top) / 2.f}), sf::Color::Green);
}

TEST_F(RenderDisplayTest, hidden_ore_shows_only_while_it_or_a_collector_is_selected) {
    const ecs::entity ore = m_f.placeResource(PresetEntity::IRON, {9.f * 96.f, 5.f * 96.f});
    const sf::Vector2f oreCenter = centerOf(ore);
    // The chest's tile is derived from the ore's drawn centre, so the chest is sure to stand over
    // the ore. The assertion after it checks that placing the chest marked the ore as hidden.
    const sf::Vector2i tile = TileMapTerrain::getCooTileByCooMap(oreCenter);
    const ecs::entity chest = m_f.place(PresetEntity::CHEST, tile);
    ASSERT_TRUE(m_f.reg().get<C_Resource>(ore).m_behindTiledEntity);
    const ecs::entity drill = m_f.place(PresetEntity::MINERAL_DRILL, {1, 1});
    ASSERT_NE(drill, ecs::null);
    // Painting makes the ore's sprite fully opaque, so the mix of colours seen below comes from
    // the way the render draws it.
    paint(spriteOf(ore), sf::Color::Yellow);
    paint(spriteOf(chest), sf::Color::Blue);
    const sf::Vector2f probe =
        center(sf::FloatRect(static_cast<float>(tile.x) * 96.f, static_cast<float>(tile.y) * 96.f, 96.f, 96.f));

    // The hidden ore is drawn half transparent: shown, it mixes its yellow into the chest's blue.
    const struct {
        const char* name;
        ecs::entity selected;
        bool oreShown;
    } cases[] = {
        {"nothing selected", ecs::null, false},
        {"the chest selected", chest, false},
        {"the ore selected", ore, true},
        {"the drill selected", drill, true},
    };
    // The drill stands at tile {1, 1}, well away from the ore, so its case shows that selecting a
    // collector is enough and the ore need not be near it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sf::Color got = at(render(c.selected), probe);
        // Half of yellow (255, 255, 0) over blue (0, 0, 255) gives about (128, 128, 127), while
        // blue alone has no red or green. The limit of 100 separates the two and leaves room for
        // rounding.
        EXPECT_EQ(got.r > 100 && got.g > 100, c.oreShown) << int(got.r) << "," << int(got.g) << "," << int(got.b);
        if (!c.oreShown) {
            EXPECT_EQ(got, sf::Color::Blue);
        }
    }
}

TEST_F(RenderDisplayTest, previews_are_left_out_except_inserters) {
    const ecs::entity chest = m_f.prepare(m_f.land.createEntity(PresetEntity::CHEST), {3, 3}, Orientation::S_N);
    m_f.reg().emplace<C_Preview>(chest);
    const ecs::entity machine =
        m_f.prepare(m_f.land.createEntity(PresetEntity::BUILDING_ASS), {8, 2}, Orientation::S_N);
    m_f.reg().emplace<C_Preview>(machine);
    const ecs::entity belt = m_f.prepare(m_f.land.createEntity(PresetEntity::BELT), {1, 8}, Orientation::W_E);
    m_f.reg().emplace<C_Preview>(belt);
    paint(spriteOf(chest), sf::Color::Blue);
    paint(spriteOf(machine), sf::Color::Blue);
    paint(spriteOf(belt), sf::Color::Blue);
    ColourPictures pictures;
    auto& m = m_f.reg().get<C_RecipeProcessing>(machine);
    // The sign gets a visible picture and its place on the machine, so that drawing it by mistake
    // would change the pixel checked at the machine's centre.
    pictures.show(m.m_visuNoRecipe, LandPicture::NoRecipe);
    Systems::Sprite::setPosVisuNoRecipe(m, m_f.reg().get<C_Sprite>(machine));

    const ecs::entity inserter = m_f.land.createEntity(PresetEntity::INSERTER);
    m_f.reg().emplace<C_Preview>(inserter);
    C_Inserter& ins = m_f.reg().get<C_Inserter>(inserter);
    // The carried item appears only during a transfer of non-zero length, so the inserter is given
    // both an item and a frame count. Without them the check would fail for a reason that has
    // nothing to do with previews.
    ins.m_itmdTransmitting = item("IRON_PLATE");
    ins.m_CDFrame = 10;
    paint(ins.m_spriteItem.picture(), sf::Color::Yellow);
    // An empty spot at (1344, 768), apart from the other previews. The probe is moved 2 pixels
    // inwards to stay off the picture's edge.
    ins.m_spriteItem.setPosition(14.f * 96.f, 8.f * 96.f);

    const sf::Image image = render();
    EXPECT_EQ(at(image, centerOf(chest)), ground);
    EXPECT_EQ(at(image, centerOf(machine)), ground) << "neither the machine nor its no-recipe sign";
    EXPECT_EQ(at(image, centerOf(belt)), ground);
    EXPECT_EQ(at(image, ins.m_spriteItem.getPosition() + sf::Vector2f(2.f, 2.f)), sf::Color::Yellow);
}

TEST_F(RenderDisplayTest, inserter_parts_follow_the_form_and_the_selection) {
    const ecs::entity source = m_f.place(PresetEntity::CHEST, {2, 2});
    const ecs::entity sink = m_f.place(PresetEntity::CHEST, {4, 2});
    m_f.place(PresetEntity::CHEST, {6, 2});
    // The middle chest at {4, 2} is the sink of the first inserter and the source of the second,
    // which is why selecting it is expected to show both in detailed form.
    const ecs::entity serving = m_f.connect({2, 2}, {4, 2});
    const ecs::entity other = m_f.connect({4, 2}, {6, 2});
    ASSERT_NE(serving, ecs::null);
    ASSERT_NE(other, ecs::null);
    // Parts of each inserter at known places, in colours of their own.
    const auto setUp = [&](ecs::entity e, float y) {
        C_Inserter& c = m_f.reg().get<C_Inserter>(e);
        c.m_itmdTransmitting = item("IRON_PLATE");
        c.m_CDFrame = 10;
        c.m_stuck = true;
        paint(c.m_spriteStuck.picture(), sf::Color::Red);
        c.m_spriteStuck.setPosition(10.f * 96.f, y);
        paint(c.m_spriteItemDetailedVisu, sf::Color::Cyan);
        c.m_spriteItemDetailedVisu.setPosition(12.f * 96.f, y);
    };
    // Rows 100 and 400 at columns 960 and 1152 lie clear of the chests in tile row 2, so each
    // probe sees one part of one inserter.
    setUp(serving, 100.f);
    setUp(other, 400.f);
    const sf::Vector2f d(4.f, 4.f);

    const struct {
        const char* name;
        ecs::entity selected;
        bool detailed;
        bool servingDetailed;
        bool otherDetailed;
    } cases[] = {
        {"plain, no selection", ecs::null, false, false, false},
        {"detailed mode", ecs::null, true, true, true},
        {"the source chest selected", source, false, true, false},
        {"the sink selected: both serve it", sink, false, true, true},
        {"one inserter selected", serving, false, true, false},
    };
    // Each check compares two booleans, so a part drawn when it should be absent fails just as a
    // missing one does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sf::Image image = render(c.selected, c.detailed);
        // The stuck sign only in plain form, the accepted item's icon only in detailed form.
        EXPECT_EQ(at(image, sf::Vector2f(10.f * 96.f, 100.f) + d) == sf::Color::Red, !c.servingDetailed);
        EXPECT_EQ(at(image, sf::Vector2f(12.f * 96.f, 100.f) + d) == sf::Color::Cyan, c.servingDetailed);
        EXPECT_EQ(at(image, sf::Vector2f(10.f * 96.f, 400.f) + d) == sf::Color::Red, !c.otherDetailed);
        EXPECT_EQ(at(image, sf::Vector2f(12.f * 96.f, 400.f) + d) == sf::Color::Cyan, c.otherDetailed);
    }

    // A transfer of length 0 never shows the carried item.
    C_Inserter& c = m_f.reg().get<C_Inserter>(other);
    c.m_stuck = false;
    c.m_CDFrame = 0;
    paint(c.m_spriteItem.picture(), sf::Color::Yellow);
    c.m_spriteItem.setPosition(14.f * 96.f, 400.f);
    EXPECT_NE(at(render(), sf::Vector2f(14.f * 96.f, 400.f) + d), sf::Color::Yellow);
    // Only the length changes between the two renders, so the missing item above is down to the
    // zero and not to a bad position or picture.
    c.m_CDFrame = 5;
    EXPECT_EQ(at(render(), sf::Vector2f(14.f * 96.f, 400.f) + d), sf::Color::Yellow);
}

TEST_F(RenderDisplayTest, underground_items_and_links_in_the_display_modes) {
    const ecs::entity entry = m_f.placeUnderground({2, 6}, Orientation::W_E, UndergroundType::ENTRY);
    const ecs::entity exit = m_f.placeUnderground({6, 6}, Orientation::W_E, UndergroundType::EXIT);
    ASSERT_EQ(m_f.reg().get<C_Belt>(entry).m_connectedUnderground, exit);
    const ecs::entity path = m_f.reg().get<C_Belt>(entry).m_beltPathAssigned;
    C_BeltPath& bp = m_f.reg().get<C_BeltPath>(path);
    ASSERT_TRUE(Systems::BeltPath::receiveItem(bp, m_f.reg(), item("IRON_PLATE")));
    C_BeltPath::ItemOnBelt& it = bp.m_items.front();
    // Moves the item's picture to (384, 288), off the belt row at tile 6, so the pixel there
    // depends on the item alone.
    it.sprite.setPosition(4.f * 96.f, 3.f * 96.f);
    // With ends that fill their tiles the centres are at x 240 and 624, and the midpoint is 432,
    // in tile 4. Neither end's picture reaches it, so blue there can only be the link.
    const sf::Vector2f mid = (centerOf(entry) + centerOf(exit)) / 2.f;
    const sf::Vector2f itemAt = it.sprite.getPosition() + sf::Vector2f(2.f, 2.f);
    // The item is on the entry, so underground: drawn only once it is not.
    it.underground = false;
    // A reference sample: the test does not need to know the colour of the item's real picture,
    // only that the same pixel differs once the item is underground.
    const sf::Color shown = at(render(), itemAt);
    it.underground = true;

    const sf::Image plain = render();
    EXPECT_NE(at(plain, itemAt), shown) << "an underground item is not drawn";
    EXPECT_NE(at(plain, mid), sf::Color::Blue) << "no link without the detailed mode or the selection";
    // The debug circle of radius 24 around the item.
    EXPECT_EQ(at(render(ecs::null, false, true), it.sprite.getPosition() + sf::Vector2f(24.f, 0.f)), sf::Color::Blue);
    EXPECT_EQ(at(render(ecs::null, true), mid), sf::Color::Blue);
    EXPECT_EQ(at(render(entry), mid), sf::Color::Blue);

    // A link to a destroyed partner draws nothing.
    m_f.reg().destroy(exit);
    // The same detailed render drew the link a moment ago, so the destroyed exit is the only thing
    // that changed.
    EXPECT_NE(at(render(ecs::null, true), mid), sf::Color::Blue);
}

TEST_F(RenderDisplayTest, signs_rings_stars_and_highlights_are_drawn_on_top) {
    const ecs::entity machine = m_f.place(PresetEntity::BUILDING_ASS, {1, 1});
    paint(spriteOf(machine), sf::Color::Blue);
    const sf::Color noRecipe = ColourPictures::colourOf(LandPicture::NoRecipe);
    auto& m = m_f.reg().get<C_RecipeProcessing>(machine);
    ColourPictures pictures;
    pictures.show(m.m_visuNoRecipe, LandPicture::NoRecipe);
    Systems::Sprite::setPosVisuNoRecipe(m, m_f.reg().get<C_Sprite>(machine));
    EXPECT_EQ(at(render(), centerOf(machine)), noRecipe);

    // A highlighted outline shows with nothing selected; an outline not highlighted only for the selection.
    m_f.reg().get<C_Outline>(machine).m_lines = {
        Line({0.f, 850.f}, {1600.f, 850.f}, Line::Tip::Rect, 10.f, sf::Color::Magenta)};
    // The line covers rows 845 to 855, far below the machine. The render without a selection comes
    // before m_highlighted is set, as after that the line shows either way.
    EXPECT_NE(at(render(), {800.f, 850.f}), sf::Color::Magenta);
    EXPECT_EQ(at(render(machine), {800.f, 850.f}), sf::Color::Magenta);
    m_f.reg().get<C_Outline>(machine).m_highlighted = true;
    EXPECT_EQ(at(render(), {800.f, 850.f}), sf::Color::Magenta);

    // Quality stars over the building.
    auto& q = m_f.reg().emplace<C_Quality>(machine);
    C_Quality::Star star;
    paint(star.sprite, sf::Color::Yellow);
    // The star covers 60 to 68 pixels right of and below the machine's centre, and the probe at 62
    // falls inside it. The list takes a copy, so the star is finished before it is pushed.
    star.sprite.setTextureRect({0, 0, 8, 8});
    star.sprite.setPosition(centerOf(machine) + sf::Vector2f(60.f, 60.f));
    q.m_stars.push_back(star);
    EXPECT_EQ(at(render(), centerOf(machine) + sf::Vector2f(62.f, 62.f)), sf::Color::Yellow);
}

// The dye shaders' uniforms, read back through a shader that writes them into the colour.
TEST_F(RenderDisplayTest, dye_uniforms_reach_a_real_shader) {
    if (!sf::Shader::isAvailable())
        GTEST_SKIP() << "no shader support";
    // Each uniform gets its own channel, scaled to fit 0 to 1. A time of 0.25 reads as 64, an
    // amplitude of 0.01 times 10 as about 26, and a frequency of 2 divided by 4 as about 128.
    const char* probe = "#version 120\n"
                        "uniform float time;\nuniform float amplitude;\nuniform float frequency;\n"
                        "void main() { gl_FragColor = vec4(time, amplitude * 10.0, frequency / 4.0, 1.0); }\n";
    const struct {
        DyeEnum dye;
        sf::Color expected;
    } cases[] = {
        {DyeEnum::DISTORTION, sf::Color(64, 26, 128)},
        {DyeEnum::GLITCHY, sf::Color(64, 0, 0)},
        {DyeEnum::RED, sf::Color(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dye));
        // A new shader for each case: uniforms that were never set read as zero in GLSL, so a dye
        // that sets none gives black. A reused shader would carry over the values of the case
        // before.
        sf::Shader shader;
        ASSERT_TRUE(shader.loadFromMemory(probe, sf::Shader::Fragment));
        Systems::Render::setShaderUniforms(shader, c.dye, sf::seconds(0.25f));
        m_target->clear(ground);
        sf::RectangleShape quad({50.f, 50.f});
        m_target->draw(quad, sf::RenderStates(&shader));
        m_target->display();
        const sf::Color got = at(m_target->getTexture().copyToImage(), {25.f, 25.f});
        // One step of tolerance, as values such as 127.5 may be rounded either way.
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
    }
}

TEST_F(RenderDisplayTest, dyed_entities_draw_through_their_shader_unless_shaders_are_off) {
    if (!sf::Shader::isAvailable())
        GTEST_SKIP() << "no shader support";
    const ecs::entity chest = m_f.place(PresetEntity::CHEST, {3, 3});
    const sf::Vector2f p = centerOf(chest);
    // Taken before the dye is added, as the reference for both the dyed picture and the one with
    // shaders turned off.
    const sf::Color plain = at(render(), p);
    m_f.reg().emplace_or_replace<C_Customizable>(chest).m_dye = ItemStack(item("DYE_RED"), 1);
    const sf::Color dyed = at(render(), p);
    EXPECT_NE(dyed, plain);
    // Makes the loader believe there are no shaders while the chest keeps its dye, so the undyed
    // picture has to come from the fallback.
    TextureLoader::get().setShaderAvailability([] { return false; });
    EXPECT_EQ(at(render(), p), plain);
    // The loader is shared by the whole process, so the real check has to be put back for later
    // tests. The comparison above is an EXPECT, which does not leave the test early, so this line
    // is reached even if it fails.
    TextureLoader::get().setShaderAvailability(&sf::Shader::isAvailable);
}

// The land shown blurred under a sharp GUI while a window asks for it, and sharp again on the next frame.
TEST_F(RenderDisplayTest, the_land_is_blurred_under_a_sharp_gui_only_while_asked) {
    LandSurfaces surfaces;
    ASSERT_TRUE(surfaces.create(screen));
    // A size with a zero side is refused, and the refusal leaves the surfaces created before in
    // place, as the size check after it shows.
    EXPECT_FALSE(surfaces.create({0, 900}));
    EXPECT_FALSE(surfaces.create({1600, 0}));
    EXPECT_EQ(surfaces.getSize(), screen);

    // Runs one frame in its required order: the map is drawn and displayed, then presented onto
    // the target, and the GUI goes on last so that the blur cannot touch it.
    const auto frame = [&](bool blurred) {
        sf::RenderTexture& map = surfaces.beginMap();
        // One-pixel stripes: the reduction to a quarter averages them away.
        for (int x = 0; x < 200; x += 2) {
            sf::RectangleShape stripe({1.f, 200.f});
            stripe.setPosition(static_cast<float>(x), 0.f);
            map.draw(stripe);
        }
        map.display();
        // Grey would show wherever the presented map failed to cover the target. The black
        // expected beside the GUI line therefore comes from the map.
        m_target->clear(ground);
        surfaces.present(*m_target, blurred);
        sf::RectangleShape gui({1.f, 50.f});
        gui.setPosition(101.f, 300.f);
        gui.setFillColor(sf::Color::Red);
        m_target->draw(gui);
        m_target->display();
        return m_target->getTexture().copyToImage();
    };
    const sf::Image blurred = frame(true);
    // White stripes stand on even columns with black gaps on odd ones. Any four neighbouring
    // columns hold two of each, so the average is a mid grey, neither white at 100 nor black at
    // 101.
    EXPECT_NE(at(blurred, {100.f, 100.f}), sf::Color::White);
    EXPECT_NE(at(blurred, {101.f, 100.f}), sf::Color::Black);
    // Row 320 is below the 200-pixel stripes, with only the GUI line at column 101. Red there and
    // pure black at 102 show that the line did not spread.
    EXPECT_EQ(at(blurred, {101.f, 320.f}), sf::Color::Red);
    EXPECT_EQ(at(blurred, {102.f, 320.f}), sf::Color::Black);
    // Uses the same surfaces after a blurred frame, so blur left over from that frame would show
    // up here.
    const sf::Image sharp = frame(false);
    EXPECT_EQ(at(sharp, {100.f, 100.f}), sf::Color::White);
    EXPECT_EQ(at(sharp, {101.f, 100.f}), sf::Color::Black);
}

} // namespace
