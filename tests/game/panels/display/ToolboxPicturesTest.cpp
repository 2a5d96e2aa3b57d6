// The toolbox's bar and windows drawn with the real pictures over the sample land, kept in build/snapshots/ for a
// person to look at; a few pixels of each are checked where the answer is certain.
#include "panels/ToolboxFixture.hpp"

#include "Components/C_Inserter.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Item/ItemType.hpp"
#include "Systems/Toolbox.hpp"

#include <gui/Group.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using panels_support::pixelAt;
using panels_support::ToolboxPictures;
using panels_support::topWidget;

// The theme's "Panel" background: its alpha of 225 leaves at most 12 % of what lies under it.
bool panelColoured(sf::Color c) {
    // The colour is read from the theme, so the check follows a change of theme. What shows
    // through shifts a channel by at most 30 of 255 (255 x 30 / 255), which the tolerance of 32
    // just covers.
    const gui::Color panel =
        GuiManager::get().getTheme().getRenderer("Panel")->getProperty("BackgroundColor").getColor();
    const auto near = [](int a, int b) { return std::abs(a - b) <= 32; };
    return near(c.r, panel.getRed()) && near(c.g, panel.getGreen()) && near(c.b, panel.getBlue());
}

// Text for failure messages: red, green and blue, without alpha.
std::string show(sf::Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The picture without the bar must be taken before the selection, since the buttons are checked by
// comparing the two. One selected entity outside build mode gives three buttons and the name
// label.
TEST_F(ToolboxPictures, Row) {
    const sf::Image without = picture("panels_toolbox_row_without.png");
    f.scene->selectEntity(entityAt(tiles.customized + sf::Vector2i(1, 1)));
    ASSERT_EQ(toolbox().getButtons().size(), 3u);
    ASSERT_TRUE(toolbox().getNameLabel());
    const sf::Image image = picture("panels_toolbox_row.png");
    expectButtonsDrawn(without, image);
}

TEST_F(ToolboxPictures, Column) {
    const sf::Image without = picture("panels_toolbox_column_without.png");
    // Selecting through the toolbox with the build-mode flag set gives the column without opening
    // build mode itself. Two entities then share two buttons.
    toolbox().selectEntities(
        {entityAt(tiles.assembler + sf::Vector2i(1, 1)), entityAt(tiles.customized + sf::Vector2i(1, 1))}, true);
    toolbox().updatePos(true);
    ASSERT_EQ(toolbox().getButtons().size(), 2u);
    const sf::Image image = picture("panels_toolbox_column.png");
    expectButtonsDrawn(without, image);
    // A column button is 129.6 wide and centred at 86.4, so its left edge is at 21.6; in the
    // centred row of three the first one would start near 407.
    for (const gui::Widget::Ptr& b : toolbox().getButtons())
        EXPECT_LT(rectOf(*b).left, 40.f);
}

TEST_F(ToolboxPictures, DestroyDialog) {
    // The two buildings first: the chest's seven stacks follow, most of them past the list's right edge.
    toolbox().selectEntities({entityAt(tiles.customized + sf::Vector2i(1, 1)),
                              entityAt(tiles.warehouse + sf::Vector2i(1, 1)), entityAt(tiles.chest)},
                             true);
    toolbox().askDestroy();
    const auto dialog = topWidget<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    std::shared_ptr<InventoryList> list;
    // Looks among the dialog's direct children; with several lists the last would win.
    for (const gui::Widget::Ptr& w : dialog->getWidgets())
        if (auto l = std::dynamic_pointer_cast<InventoryList>(w))
            list = l;
    ASSERT_TRUE(list);
    const auto& tilesShown = list->getListDisplayed();
    ASSERT_GE(tilesShown.size(), 3u);
    // The tiles follow the order of the selection: customized assembler, warehouse, then the
    // chest's contents. The metadata checks show that skin, dye and quality survive into the
    // refund list.
    const MetaDataItem& custom = tilesShown[0].data.getITMD().m_metaData;
    EXPECT_EQ(tilesShown[0].data.getIT()->getTypeEnum(), "BUILDING_ASS");
    EXPECT_TRUE(custom.m_skinInside && custom.m_dyeInside);
    EXPECT_EQ(tilesShown[1].data.getIT()->getTypeEnum(), "WAREHOUSE");
    EXPECT_TRUE(tilesShown[1].data.getITMD().m_metaData.m_quality);
    EXPECT_EQ(tilesShown[2].data.getIT()->getTypeEnum(), "IRON_PLATE");
    // Those three lie whole inside the list, unscrolled.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LE(tilesShown[i].picText.getPosition().x + tilesShown[i].picText.getSize().x, list->getInnerSize().x)
            << i;
    const sf::Image image = picture("panels_destroy_dialog.png");
    const sf::FloatRect r = rectOf(*dialog);
    // The two points lie a few pixels inside the top-left corner and the right edge, clear of the
    // border and of the dialog's contents.
    EXPECT_TRUE(panelColoured(pixelAt(image, r.left + 4.f, r.top + 4.f)));
    EXPECT_TRUE(panelColoured(pixelAt(image, r.left + r.width - 5.f, r.top + r.height / 2.f)));
    // Answer 1 is "No": it closes the dialog and destroys nothing.
    dialog->onChoice.emit(dialog.get(), 1u);
}

TEST_F(ToolboxPictures, InserterChooser) {
    std::vector<ecs::entity> inserters;
    for (const ecs::entity e : reg().view<C_Inserter>())
        inserters.push_back(e);
    // Must hold before front() is called below, which is undefined on an empty vector.
    ASSERT_FALSE(inserters.empty());
    toolbox().selectEntities({inserters.front()}, true);
    toolbox().inserterChangeItmd();
    const auto chooser = topWidget<SelectItmdInserter>();
    ASSERT_TRUE(chooser);
    const sf::Image image = picture("panels_inserter_chooser.png");
    // 70 % x 90 % of 1280 x 720, centred: from (192, 36) to (1088, 684). Its "Panel" border lies on the edges,
    // its background just inside.
    const gui::Color border = GuiManager::get().getTheme().getRenderer("Panel")->getProperty("BorderColor").getColor();
    // Accepts the pixel itself, its right neighbour or the one below, so that an edge rounded by
    // one pixel still matches.
    const auto onBorder = [&](float x, float y) {
        return pixelAt(image, x, y) == sf::Color(border) || pixelAt(image, x + 1.f, y) == sf::Color(border) ||
               pixelAt(image, x, y + 1.f) == sf::Color(border);
    };
    EXPECT_TRUE(onBorder(192.f, 360.f)) << show(pixelAt(image, 192.f, 360.f));
    // The right edge at 1088 is exclusive, so the probe covers columns 1086 and 1087.
    EXPECT_TRUE(onBorder(1086.f, 360.f)) << show(pixelAt(image, 1086.f, 360.f));
    EXPECT_TRUE(onBorder(640.f, 36.f)) << show(pixelAt(image, 640.f, 36.f));
    // A background pixel near the bottom serves as the reference. Points 4 pixels inside the left
    // edge and 5 inside the right must match it within 12 per channel, while one 4 pixels outside
    // the left edge must not.
    const sf::Color inside = pixelAt(image, 640.f, 650.f);
    const auto near = [&](sf::Color c) {
        return std::abs(c.r - inside.r) <= 12 && std::abs(c.g - inside.g) <= 12 && std::abs(c.b - inside.b) <= 12;
    };
    EXPECT_TRUE(near(pixelAt(image, 196.f, 500.f))) << show(pixelAt(image, 196.f, 500.f));
    EXPECT_TRUE(near(pixelAt(image, 1083.f, 500.f))) << show(pixelAt(image, 1083.f, 500.f));
    EXPECT_FALSE(near(pixelAt(image, 188.f, 500.f)));
    // Closes the window through its own signal, as its user would.
    chooser->onClose.emit(chooser.get());
}

} // namespace
