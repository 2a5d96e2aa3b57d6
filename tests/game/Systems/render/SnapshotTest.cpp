// A small land with every kind of drawn thing, rendered with its real pictures into build/snapshots/ for
// reviewers: plain, detailed, debug, with the drill selected, blurred under a window, and under the HUD of an own
// and of a visited land.
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Resource.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Graphics/GuiManager.hpp"
#include "Scenes/BaseHud.hpp"
#include "Scenes/GuiLandPictures.hpp"
#include "Scenes/LandDrawing.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Render.hpp"
#include "Systems/Update.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gui/BackendRenderTargetSFML.hpp>
#include <gui/Font.hpp>
#include <gui/Gui.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace land_support;

namespace {

// As a base class it is built before the fixture's own members, so the textures are loaded by the
// time the pictures member is constructed.
struct GuiDisplayProcess {
    GuiDisplayProcess() {
        // Without a display the constructor leaves before any GUI call; the fixture is still
        // built, and SetUp then skips the test.
        if (std::getenv("DISPLAY") == nullptr)
            return;
        prepareDisplayProcess();
        // A function-local static runs its initializer once per process, so the essentials and
        // textures are loaded a single time even though gtest builds a new fixture for each test.
        static const bool loaded = [] {
            GuiManager::get().loadEssentials();
            GuiManager::get().loadTextures(true);
            return true;
        }();
        (void)loaded;
    }
};

class LandSnapshotsTest : public ::testing::Test, protected GuiDisplayProcess {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the body may rely
        // on the land being there.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        // The view is 960 units high, or 10 tiles of 96, and 1706.7 wide, just under 18 tiles, so
        // all 17 columns fit.
        m_f.emplace(17, 10);
        m_f->pictures.next = &m_pictures;
    }

    // Belts with items and an underground pair; a fed machine emptied by inserters, one of them stuck; a drill on
    // ore; ore under a chest; a dyed chest; a gold chest with stars; a balancer; previews.
    void buildLand() {
        LandFixture& f = *m_f;
        const ecs::entity source = f.place(PresetEntity::CHEST, {0, 1});
        f.reg().get<C_ItemContainer>(source).m_inv.addItem(ItemStack(item("IRON_PLATE"), 100));
        for (int x = 2; x < 5; ++x)
            f.place(PresetEntity::BELT, {x, 1}, Orientation::W_E);
        // Tiles 6 and 7 stay without a belt: the items pass them below ground between the entry at
        // 5 and the exit at 8.
        f.placeUnderground({5, 1}, Orientation::W_E, UndergroundType::ENTRY);
        f.placeUnderground({8, 1}, Orientation::W_E, UndergroundType::EXIT);
        f.place(PresetEntity::BELT, {9, 1}, Orientation::W_E);
        f.place(PresetEntity::BELT, {10, 1}, Orientation::W_E);
        f.place(PresetEntity::CHEST, {11, 1});
        // One column is left free between the source chest at 0 and the first belt at 2, so this
        // link spans two tiles; the one at the far end joins neighbours.
        f.connect({0, 1}, {2, 1});
        f.connect({10, 1}, {11, 1});

        const ecs::entity feed = f.place(PresetEntity::CHEST, {0, 4});
        f.reg().get<C_ItemContainer>(feed).m_inv.addItem(ItemStack(item("IRON_PLATE"), 100));
        m_machine = f.place(PresetEntity::BUILDING_ASS, {1, 3});
        // One plate gives one gear, so the 100 plates of the feed chest allow 100 crafts at most.
        setRecipeOf(f.reg(), m_machine,
                    std::make_shared<Recipe>(RecipeEnum::BELT,
                                             Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt),
                                             Inventory({ItemStack(item("GEAR"), 1)}, std::nullopt), 50));
        f.connect({0, 4}, {1, 4});
        f.place(PresetEntity::CHEST, {6, 4});
        // Kept, because this inserter is forced into its stuck state once the steps are done.
        m_stuck = f.connect({5, 4}, {6, 4});

        m_drill = f.place(PresetEntity::MINERAL_DRILL, {8, 3});
        // Resources take map units where place takes tiles: 15 x 96 = 1440 and 3 x 96 = 288 is
        // tile (15, 3).
        f.placeResource(PresetEntity::IRON, {15.f * 96.f, 3.f * 96.f});
        f.place(PresetEntity::CHEST, {15, 6});
        f.connect({14, 6}, {15, 6});

        // This is tile (1, 9), the same one as the chest placed next, which gives the ore under a
        // chest.
        f.placeResource(PresetEntity::IRON, {1.f * 96.f, 9.f * 96.f});
        f.place(PresetEntity::CHEST, {1, 9});
        const ecs::entity dyed = f.place(PresetEntity::CHEST, {3, 9});
        // Works whether or not the chest already has the component.
        f.reg().emplace_or_replace<C_Customizable>(dyed).m_dye = ItemStack(item("DYE_RED"), 1);
        ItemTypeMetaData gold = item("CHEST");
        gold.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
        f.placeItem(gold, {4, 9});
        f.place(PresetEntity::BALANCER, {6, 9});

        // Previews go through prepare instead of place and get their marker component by hand.
        for (const auto& [kind, tile] :
             {std::pair{PresetEntity::CHEST, sf::Vector2i{9, 9}}, std::pair{PresetEntity::BELT, sf::Vector2i{10, 9}}}) {
            const ecs::entity p = f.prepare(f.land.createEntity(kind), tile, Orientation::W_E);
            f.reg().emplace<C_Preview>(p);
        }

        // The clock handed to updateRPS runs from 0 to 299 x 20 = 5980 ms in steps of 20 ms, so
        // belts, machine and drill are drawn in mid-work.
        for (int i = 0; i < 300; ++i) {
            f.step();
            Systems::Update::updateRPS(f.reg(), sf::milliseconds(20 * i), sf::milliseconds(20), f.pictures);
        }
        // The output inserter holds a gear it cannot hand over.
        auto& stuck = f.reg().get<C_Inserter>(m_stuck);
        // Set after the last step, as a further step could change the inserter's state again.
        stuck.m_itmdTransmitting = item("GEAR");
        stuck.m_stuck = true;
        f.land.sortSpriteProcessing();
    }

    // The whole 17 x 10 land in a 16:9 picture.
    static sf::View view() { return sf::View(sf::FloatRect(0.f, 0.f, 960.f * 16.f / 9.f, 960.f)); }

    // The land plain under the HUD of an own land or of a visited one for sale.
    void hudSnapshot(const std::string& name, const std::optional<std::string>& pseudo,
                     const std::optional<std::uint64_t>& price) {
        gui::Font::setGlobalFont(*GuiManager::get().getFontTGUI(FontEnum::DEJA_VU));
        gui::Gui root;
        root.setSize({1600, 900});
        // Drawing does not advance the GUI's own clock, so the picture does not depend on how long
        // the run takes.
        root.setDrawingUpdatesTime(false);
        BaseHud hud = BaseHud::build(pseudo, price, 1.f, {});
        root.add(hud.group);
        hud.setUnseenChat(7);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(1600, 900));
        target.setView(view());
        target.clear(sf::Color(70, 110, 60));
        // The fixed time of 2 s gives animated things the same phase on every run and in every
        // picture of the land.
        Systems::Render::renderOnTarget(m_f->reg(), target, ecs::null, sf::seconds(2.f), false, false);
        // The land needs map coordinates, the HUD plain pixels, hence the change of view between
        // the two.
        target.setView(target.getDefaultView());
        {
            // The block ends the backend's life before display() finishes the picture.
            gui::BackendRenderTargetSFML backend(target);
            root.draw(backend);
        }
        target.display();
        save(name, target);
    }

    // Fails on a wrong size or an unwritten file only: the pixels are left for people to judge.
    // The target must have had display() called, or its texture does not hold the finished
    // drawing.
    static void save(const std::string& name, const sf::RenderTexture& target) {
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        std::filesystem::create_directories(dir);
        const sf::Image image = target.getTexture().copyToImage();
        EXPECT_EQ(image.getSize(), sf::Vector2u(1600, 900));
        EXPECT_TRUE(image.saveToFile((dir / name).string()));
    }

    // Each picture gets a fresh target. A failed ASSERT leaves this helper only, so the calling
    // test goes on with the next picture.
    void snapshot(const std::string& name, ecs::entity selected, bool detailed, bool debug) {
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(1600, 900));
        target.setView(view());
        target.clear(sf::Color(70, 110, 60));
        Systems::Render::renderOnTarget(m_f->reg(), target, selected, sf::seconds(2.f), detailed, debug);
        target.display();
        save(name, target);
    }

    // Optional, so that no land is built before SetUp has found a display.
    std::optional<LandFixture> m_f;
    GuiLandPictures m_pictures;
    ecs::entity m_machine = ecs::null;
    ecs::entity m_stuck = ecs::null;
    ecs::entity m_drill = ecs::null;
};

// One land serves all pictures, so the order counts: the plain, detailed and debug ones are taken
// before the drill's outline is made.
TEST_F(LandSnapshotsTest, the_fixture_land_in_each_mode) {
    buildLand();
    snapshot("land_plain.png", ecs::null, false, false);
    snapshot("land_detailed.png", ecs::null, true, false);
    snapshot("land_debug.png", ecs::null, false, true);
    // Takes the same size and view as the picture it is drawn in.
    Systems::Outline::recreateOutlines(m_drill, sf::Color::Blue, m_f->reg(), m_f->land.getTileMap(), {1600, 900},
                                       view());
    snapshot("land_drill_selected.png", m_drill, false, false);

    // Blurred under a window standing for the GUI, which stays sharp.
    LandSurfaces surfaces;
    ASSERT_TRUE(surfaces.create({1600, 900}));
    // The map surface belongs to surfaces; it is drawn and finished with display() before present
    // copies it to the window.
    sf::RenderTexture& map = surfaces.beginMap();
    map.setView(view());
    map.clear(sf::Color(70, 110, 60));
    Systems::Render::renderOnTarget(m_f->reg(), map, ecs::null, sf::seconds(2.f), false, false);
    map.display();
    sf::RenderTexture window;
    ASSERT_TRUE(window.create(1600, 900));
    surfaces.present(window, true);
    // With its origin at its own middle, the panel covers 400 to 1200 by 225 to 675. It is drawn
    // straight on the window after the blur, which is why it stays sharp.
    sf::RectangleShape panel({800.f, 450.f});
    panel.setOrigin(400.f, 225.f);
    panel.setPosition(800.f, 450.f);
    panel.setFillColor(sf::Color(90, 90, 90));
    panel.setOutlineColor(sf::Color::White);
    panel.setOutlineThickness(4.f);
    window.draw(panel);
    window.display();
    save("land_blurred.png", window);

    hudSnapshot("hud_own.png", std::nullopt, std::nullopt);
    hudSnapshot("hud_visited.png", std::string("Pseudo"), 1500u);
}

} // namespace
