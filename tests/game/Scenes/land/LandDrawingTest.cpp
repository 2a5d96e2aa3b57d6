// Transfer animations, centring a view on a sprite and the debug line of the selection.
#include "land/LandFixture.hpp"

#include "Scenes/LandDrawing.hpp"

#include <gtest/gtest.h>

namespace {

// Progress is a cubic ease-out: at half time 1 - 0.5^3 = 0.875, hence 87.5 of 100.
TEST(TransferAnimations, ease_out_over_one_second_then_gone) {
    TransferAnimations t;
    sf::Sprite sprite;
    sprite.setPosition(-7.f, -7.f);
    t.add({0.f, 0.f}, {100.f, 0.f}, sprite);
    t.add({0.f, 0.f}, {0.f, 100.f}, sprite);
    ASSERT_EQ(t.get().size(), 2u);
    // Where the caller put it until the first update.
    EXPECT_EQ(t.get()[0].sprite.getPosition(), sf::Vector2f(-7.f, -7.f));
    t.update(sf::seconds(0.5f));
    EXPECT_FLOAT_EQ(t.get()[0].sprite.getPosition().x, 87.5f);
    EXPECT_FLOAT_EQ(t.get()[1].sprite.getPosition().y, 87.5f);
    t.add({0.f, 0.f}, {100.f, 0.f}, sprite);
    // The first two reach a full second and go, while the third is only half way.
    t.update(sf::seconds(0.5f));
    ASSERT_EQ(t.get().size(), 1u) << "both first ones had their second, in one pass";
    EXPECT_FLOAT_EQ(t.get()[0].sprite.getPosition().x, 87.5f);
}

// The sprite is 800 x 300 in a 4:3 view: its width needs a factor of 2 and its height 1. The
// larger one wins, giving 800 x 600 about the sprite's middle.
TEST(CenterViewOn, the_sprite_fits_and_touches_the_view_in_one_direction) {
    sf::View view(sf::FloatRect(0.f, 0.f, 400.f, 300.f));
    centerViewOn({100.f, 50.f, 800.f, 300.f}, view);
    EXPECT_EQ(view.getSize(), sf::Vector2f(800.f, 600.f));
    EXPECT_EQ(view.getCenter(), sf::Vector2f(500.f, 200.f));
}

// An entity without an id is told apart from no entity at all, and a destroyed one counts as none.
TEST(SelectedDebugText, names_the_id_or_none) {
    land_support::LandFixture f{8, 8};
    const ecs::entity chest = f.place(PresetEntity::CHEST, {1, 1});
    EXPECT_EQ(selectedDebugText(f.reg(), chest), "selected: 0");
    EXPECT_EQ(selectedDebugText(f.reg(), ecs::null), "selected: none");
    const ecs::entity bare = f.reg().create();
    EXPECT_EQ(selectedDebugText(f.reg(), bare), "selected: no id");
    f.land.destroyEntity(chest);
    EXPECT_EQ(selectedDebugText(f.reg(), chest), "selected: none");
}

} // namespace
