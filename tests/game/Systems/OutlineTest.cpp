/*
 * Checks the lines drawn around a footprint or a belt path: their number, place, colour and width.
 * Most tests build a bare entity with a footprint at tile (3, 4), have its outline recreated for a
 * screen and a view, and read the lines back from C_Outline. The view matters because the width is
 * kept in screen pixels and so changes with the zoom.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Tileable.hpp"
#include "Systems/Outline.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using land_support::LandFixture;

namespace {

const sf::Vector2u screen(1600, 900);
// As large as the screen, so one map pixel is one screen pixel.
const sf::View fullView(sf::FloatRect(0.f, 0.f, 1600.f, 900.f));

class OutlineTest : public ::testing::Test {
protected:
    LandFixture f{16, 16};

    // An entity with an outline and a footprint of those tiles at (3, 4).
    ecs::entity withFootprint(std::vector<sf::Vector2i> tiles) {
        const ecs::entity e = f.reg().create();
        f.reg().emplace<C_Outline>(e);
        auto& t = f.reg().emplace<C_Tileable>(e, std::make_shared<TileableInfo>(TileSheet(std::move(tiles))), e,
                                              std::ref<LandCore>(f.land));
        t.setOrientation(Orientation::S_N);
        t.setPosTile({3, 4});
        return e;
    }
    // Returns the component's own lines, not a copy: recreating the outline changes what an
    // earlier result refers to.
    const std::vector<Line>& outline(ecs::entity e, const sf::View& view = fullView) {
        Systems::Outline::recreateOutlines(e, sf::Color::Blue, f.reg(), f.land.getTileMap(), screen, view);
        return f.reg().get<C_Outline>(e).m_lines;
    }
};

TEST_F(OutlineTest, segments_run_around_the_footprint_or_the_belt_path) {
    // Only outer tile sides count. The L has 3 x 4 = 12 sides, and its two shared edges remove two
    // each, leaving 8.
    const struct {
        const char* name;
        std::vector<sf::Vector2i> tiles;
        std::size_t segments;
    } cases[] = {
        {"1 x 1", {{0, 0}}, 4},
        {"2 x 2", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 8},
        {"an L of three tiles", {{0, 0}, {1, 0}, {0, 1}}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(withFootprint(c.tiles)).size(), c.segments);
    }

    // Five belts from the map's left edge: two sides each and one segment at each end.
    ecs::entity belt = ecs::null;
    for (int x = 0; x < 5; ++x)
        belt = f.place(PresetEntity::BELT, {x, 2}, Orientation::W_E);
    // The outline belongs to the path entity, not to a belt. Asking the last belt is enough, as
    // the 12 segments show that all five share one path.
    const ecs::entity path = f.reg().get<C_Belt>(belt).m_beltPathAssigned;
    ASSERT_TRUE(f.reg().all_of<C_Outline>(path));
    EXPECT_EQ(outline(path).size(), 12u);
}

TEST_F(OutlineTest, segments_lie_on_the_tile_edges_in_the_colour_given) {
    const std::vector<Line>& lines = outline(withFootprint({{0, 0}}));
    ASSERT_EQ(lines.size(), 4u);
    // Left, right, top, bottom of tile (3, 4).
    const sf::FloatRect left = lines[0].getBounds();
    // A line has width, so the middle of its bounds is compared. Tiles are 96 map pixels wide: the
    // left edge is at 3 x 96 = 288, the bottom edge at 5 x 96 = 480.
    EXPECT_NEAR(left.left + left.width / 2.f, 288.f, 0.01f);
    const sf::FloatRect bottom = lines[3].getBounds();
    EXPECT_NEAR(bottom.top + bottom.height / 2.f, 480.f, 0.01f);
    for (const Line& l : lines)
        EXPECT_EQ(l.getFillColor(), sf::Color::Blue);
}

TEST_F(OutlineTest, width_stays_three_screen_pixels_and_five_map_pixels_once_highlighting_ends) {
    const ecs::entity e = withFootprint({{0, 0}});
    EXPECT_FLOAT_EQ(outline(e).front().getThickness(), 3.f);

    sf::View zoomed = fullView;
    // Half the map width now fills the same screen, so three screen pixels are 1.5 map pixels.
    zoomed.zoom(0.5f);
    zoomed.setCenter(700.f, 300.f);
    C_Outline& o = f.reg().get<C_Outline>(e);
    Systems::Outline::updatesOutlinesThickness(o, f.reg(), screen, zoomed);
    for (const Line& l : o.m_lines)
        EXPECT_FLOAT_EQ(l.getThickness(), 1.5f);

    Systems::Outline::setHighlightedOutline(o, true, sf::Color::Green);
    EXPECT_TRUE(o.m_highlighted);
    // Highlighting changes the colour but leaves the width; ending it sets the fixed width of 5.
    EXPECT_FLOAT_EQ(o.m_lines.front().getThickness(), 1.5f);
    EXPECT_EQ(o.m_lines.front().getFillColor(), sf::Color::Green);
    Systems::Outline::setHighlightedOutline(o, false, sf::Color::Blue);
    for (const Line& l : o.m_lines) {
        EXPECT_FLOAT_EQ(l.getThickness(), 5.f);
        EXPECT_EQ(l.getFillColor(), sf::Color::Blue);
    }
    // Recreating keeps the flag.
    Systems::Outline::setHighlightedOutline(o, true, sf::Color::Green);
    outline(e);
    EXPECT_TRUE(f.reg().get<C_Outline>(e).m_highlighted);
}

} // namespace
