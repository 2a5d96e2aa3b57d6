// The choice and input dialogs side by side, each centred in a transparent cell of its own whose width is the base
// of the dialog's 40 % or 35 % (the input dialogs' cells are 1000 pixels wide, reaching past the right edge, so
// that they have about the width they have in the game): one button; "Yes"/"No" over an item list; three choices
// under the longest question (abandoning a land), wider than 40 % of its cell, the third alone on the left; an input
// dialog showing its placeholder, and one with typed text. Drawn in English and in French.
#include "../Gallery.hpp"
#include "ThemeColours.hpp"
#include "ItemCatalogue.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Item/Inventory.hpp"

#include <gui/EditBox.hpp>
#include <gui/Group.hpp>

#include <cmath>

namespace {

// A cell of the page holding one dialog at its centre.
gui::Group::Ptr cell(const gui::Group::Ptr& page, gui::Vector2f position, gui::Vector2f size,
                     const gui::Widget::Ptr& dialog) {
    auto c = gui::Group::create({size.x, size.y});
    c->setPosition({position.x, position.y});
    dialog->setOrigin(0.5f, 0.5f);
    dialog->setPosition({"50%", "50%"});
    c->add(dialog);
    page->add(c);
    return c;
}

void buildPanelsDialogs(gallery::PageContext& context) {
    gallery::loadCatalogue();
    LanguageManager::loadLanguage(context.language);
    GuiManager& manager = context.manager;
    auto page = gui::Group::create();
    manager.addLayer(page, true, false, false);

    const float third = context.size.x / 3;
    const float rowTop = 40, rowHeight = (context.size.y - 2 * rowTop) / 2;

    gallery::addCaption(context, "one choice", {10, 6});
    const auto one = DialogWindowChoice::create(tr("Full screen (need restart)"), {tr("Ok")});
    cell(page, {0, rowTop}, {third, rowHeight}, one);

    gallery::addCaption(context, "two choices over a list", {third + 10, 6});
    Inventory sold({ItemStack(DataLoader::getItemType("IRON_PLATE"), 40), ItemStack(DataLoader::getItemType("GEAR"), 7),
                    ItemStack(DataLoader::getItemType("LOG"), 120)},
                   std::nullopt);
    auto list = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::NONE, {"85%", 90});
    list->resynchro(list->easyConvertWithoutConstraint(sold, false));
    const auto two =
        DialogWindowChoice::create(tr("Do you really want to buy this land for"), {tr("Yes"), tr("No")}, list);
    cell(page, {third, rowTop}, {third, rowHeight}, two);

    gallery::addCaption(context, "input: placeholder", {2 * third + 10, 6});
    // The world map's renaming dialog, its texts in the page's language; letters, digits and spaces only.
    const auto rename = [] {
        return DialogWindowInput::create(tr("Enter the new land name"), gui::String(tr("Name")) + "...",
                                         "[A-Za-z0-9 ]*");
    };
    const auto placeholder = rename();
    const float inputCell = 1000, inputLeft = 2.5f * third - inputCell / 2;
    cell(page, {inputLeft, rowTop}, {inputCell, rowHeight}, placeholder);

    gallery::addCaption(context, "three choices, the longest question, wider than 40 %", {10, rowTop + rowHeight + 6});
    const auto three =
        DialogWindowChoice::create(tr("Are you sure ?\nBy abandoning your land, you will lose every items inside it, "
                                      "cloud storage included !"),
                                   {tr("Yes"), tr("No"), tr("Cancel")});
    cell(page, {0, 2 * rowTop + rowHeight}, {2 * third, rowHeight}, three);

    gallery::addCaption(context, "input: typed text", {2 * third + 10, rowTop + rowHeight + 6});
    const auto typed = rename();
    cell(page, {inputLeft, 2 * rowTop + rowHeight}, {inputCell, rowHeight}, typed);
    // A click in its box, then typing; the refused characters are dropped.
    for (const auto& w : typed->getWidgets())
        if (const auto box = std::dynamic_pointer_cast<gui::EditBox>(w)) {
            const gui::Vector2f centre = box->getAbsolutePosition() + box->getSize() / 2.f;
            gallery::send(context, gallery::mouseButton(true, static_cast<int>(centre.x), static_cast<int>(centre.y)));
            gallery::send(context, gallery::mouseButton(false, static_cast<int>(centre.x), static_cast<int>(centre.y)));
        }
    for (char32_t c : U"North field #2") {
        if (c == 0)
            break;
        sf::Event e{};
        e.type = sf::Event::TextEntered;
        e.text.unicode = c;
        gallery::send(context, e);
    }

    // Beside the first dialog, and inside it above its text (a spacing high, free of any child), where the page
    // shows them: the French texts make wider dialogs, the longest reaching past the page's edge.
    const auto probe = [&](float x, float y, sf::Color colour) {
        if (x >= 0 && y >= 0 && x < context.size.x && y < context.size.y)
            context.probes.push_back({static_cast<int>(x), static_cast<int>(y), colour});
    };
    const sf::Color background(40, 44, 52);
    const gui::Vector2f pos = one->getAbsolutePosition();
    probe(std::floor(pos.x) - 20, pos.y + one->getSize().y / 2, background);
    const sf::Color panel = gallery::backgroundOver(manager, "Panel", background);
    for (const auto& dialog : {gui::Widget::Ptr(one), gui::Widget::Ptr(three), gui::Widget::Ptr(typed)}) {
        const gui::Vector2f p = dialog->getAbsolutePosition();
        probe(p.x + 0.08f * dialog->getSize().x, p.y + 0.025f * dialog->getSize().x, panel);
    }
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("panels-dialogs", buildPanelsDialogs);
