// The item creator three times: in its initial state; with a composed stack (IRON_PLATE, 25, gold, with an
// entity target, a skin and a dye) in its preview; a second one with its skin list open.
#include "ItemPages.hpp"
#include "ThemeColours.hpp"

#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"

#include <gui/EditBox.hpp>
#include <gui/Label.hpp>
#include <gui/ScrollablePanel.hpp>

#include <stdexcept>
#include <string>

namespace {

// The form's controls, in the order the creator adds them: item type, count, None, bronze, silver, gold,
// entity target, skin, dye.
gui::Widget::Ptr control(const ItemCreator& creator, std::size_t i) {
    return std::dynamic_pointer_cast<gui::Container>(creator.getWidgets().at(2))->getWidgets().at(i);
}

// The open list's row labelled with the text.
void chooseRow(gallery::PageContext& context, const ItemCreator& creator, std::size_t tile, const std::string& text) {
    gallery::clickCentre(context, *control(creator, tile));
    const auto form = std::dynamic_pointer_cast<gui::Container>(creator.getWidgets().at(2));
    const auto list = std::dynamic_pointer_cast<gui::ScrollablePanel>(form->getWidgets().back());
    if (!list)
        throw std::runtime_error("no list opened by control " + std::to_string(tile));
    for (const auto& row : list->getWidgets()) {
        const auto label =
            std::dynamic_pointer_cast<gui::Label>(std::dynamic_pointer_cast<gui::Container>(row)->getWidgets().back());
        if (label->getText() == text) {
            list->setVerticalScrollbarValue(static_cast<unsigned int>(row->getPosition().y));
            gallery::clickCentre(context, *row);
            return;
        }
    }
}

// A quarter of the page under a caption, the creator centred in it as its openers centre it in the window.
ItemCreator::Ptr addCreator(gallery::PageContext& context, const gui::Group::Ptr& page, gui::Vector2f cellPos,
                            const char* caption) {
    gallery::addCaption(context, caption, {cellPos.x + 12, cellPos.y});
    auto cell = gui::Group::create({640, 330});
    cell->setPosition({cellPos.x, cellPos.y + 26});
    auto creator = ItemCreator::create();
    creator->setOrigin(0.5f, 0.5f);
    creator->setPosition({"50%", "50%"});
    creator->setSize({"96%", "100%"});
    cell->add(creator);
    page->add(cell);
    return creator;
}

void buildPanelsItemCreator(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    const auto page = gallery::itemPage(context);
    // Three creators would not fit at the window's text size: a smaller one keeps each row label left of its
    // control, as in a creator of 80 % of the window.
    manager.applyScaleForDpi(72);
    const auto initial = addCreator(context, page, {0, 4}, "initial state");
    const auto composed = addCreator(context, page, {640, 4}, "25 gold iron plates, entity target, skin, dye");
    gallery::clickCentre(context, *control(*composed, 0));
    const auto form = std::dynamic_pointer_cast<gui::Container>(composed->getWidgets().at(2));
    const auto overlay = std::dynamic_pointer_cast<gui::Container>(form->getWidgets().back());
    const auto picker = std::dynamic_pointer_cast<ItemTypePicker>(overlay->getWidgets().at(0));
    // The picker's owner may emit its choice itself.
    picker->onSelect.emit(picker.get(), DataLoader::getItemType("IRON_PLATE"));
    std::dynamic_pointer_cast<gui::EditBox>(control(*composed, 1))->setText("25");
    gallery::clickCentre(context, *control(*composed, 5));
    chooseRow(context, *composed, 6, tr("FURNACE"));
    chooseRow(context, *composed, 7, tr("SKIN_GOLD"));
    chooseRow(context, *composed, 8, tr("DYE_RED"));

    const auto listing = addCreator(context, page, {0, 364}, "a second creator, its skin list open");
    gallery::clickCentre(context, *control(*listing, 7));
    manager.applyScaleForDpi(context.dpi);

    // The empty quarter; inside two creators, above their preview where nothing covers the window's background.
    const sf::Color background(40, 44, 52);
    context.probes.push_back({960, 540, background});
    const sf::Color panel = gallery::backgroundOver(manager, "Panel", background);
    for (const auto& creator : {initial, composed}) {
        const gui::Vector2f p = creator->getAbsolutePosition();
        context.probes.push_back({static_cast<int>(p.x + 0.75f * creator->getSize().x),
                                  static_cast<int>(p.y + 0.2f * creator->getSize().y), panel});
    }
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("panels-item-creator", buildPanelsItemCreator);
