// The item type picker: 4 a row in a 400-pixel scroll area with "Raw materials" and "Skins" unfolded, scrolled
// so that both grids show; 6 a row with every category folded.
#include "ItemPages.hpp"
#include "ThemeColours.hpp"

#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"

namespace {

gui::Widget::Ptr categoryRow(const ItemTypePicker& picker, std::size_t category) {
    return std::dynamic_pointer_cast<gui::Group>(picker.getWidgets().at(category))->getWidgets().at(0);
}

void buildPanelsItemTypePicker(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    const auto page = gallery::itemPage(context);

    gallery::addCaption(context, "4 a row in 400 px: Raw materials and Skins unfolded", {40, 8});
    auto left = MyScrollablePanel::create({400, 640});
    left->setPosition({40, 50});
    page->add(left);
    auto four = ItemTypePicker::create(4);
    four->setSize({"100%", "100%"});
    left->add(four);
    gallery::clickCentre(context, *categoryRow(*four, 0));
    // Skins, the eighth category, is below the fold: scroll to it, unfold it, then show the end of both grids.
    left->setVerticalScrollbarValue(left->getVerticalScrollbarMaxValue());
    gallery::clickCentre(context, *categoryRow(*four, 7));
    const auto skins = std::dynamic_pointer_cast<gui::Group>(four->getWidgets().at(7));
    const float skinsBottom = skins->getPosition().y + skins->getSize().y;
    left->setVerticalScrollbarValue(static_cast<unsigned int>(skinsBottom - left->getInnerSize().y + 10));

    gallery::addCaption(context, "6 a row, every category folded", {560, 8});
    auto right = MyScrollablePanel::create({660, 640});
    right->setPosition({560, 50});
    page->add(right);
    auto six = ItemTypePicker::create(6);
    six->setSize({"100%", "100%"});
    right->add(six);

    // Beside the pickers; a folded row away from its arrow and name; between two tiles of the first grid
    // (the scroll area shows through the grid's gaps). A rounded panel fills its shape with its opaque border
    // colour under its background, so the row's translucent background shows over that colour.
    const sf::Color background(40, 44, 52);
    context.probes.push_back({500, 360, background});
    const sf::Color area = gallery::backgroundOver(manager, "MyScrollablePanel", background);
    const gui::Color border = manager.getTheme().getRenderer("PanelRound")->getProperty("BorderColor").getColor();
    const sf::Color roundBorder(border.getRed(), border.getGreen(), border.getBlue());
    const auto row = categoryRow(*six, 2);
    const gui::Vector2f rowPos = row->getAbsolutePosition();
    context.probes.push_back({static_cast<int>(rowPos.x + 0.25f * row->getSize().x),
                              static_cast<int>(rowPos.y + 0.5f * row->getSize().y),
                              gallery::backgroundOver(manager, "PanelRound", roundBorder)});
    const auto grid = std::dynamic_pointer_cast<gui::Group>(
        std::dynamic_pointer_cast<gui::Group>(four->getWidgets().at(0))->getWidgets().at(1));
    const auto& tiles = grid->getWidgetsRef();
    const gui::Widget& a = *tiles.at(tiles.size() - 2);
    const gui::Widget& b = *tiles.back();
    const gui::Vector2f aPos = a.getAbsolutePosition();
    const float between = (aPos.x + a.getSize().x + b.getAbsolutePosition().x) / 2;
    context.probes.push_back({static_cast<int>(between), static_cast<int>(aPos.y + a.getSize().y / 2), area});
}

} // namespace

QM_GALLERY_PAGE("panels-item-type-picker", buildPanelsItemTypePicker);
