/*
 * Builds a window of land filters and emits the coordinates of the lands that match. The
 * constructor lays out a check box, text fields and one counter per resource kind. These named
 * widgets hold the filter's state themselves: resetFilter, setFilterOwner and readFilter reach
 * them by name, so the names must stay the same in all of them. The search button runs search,
 * which reads the filter, puts the world map's tiles through passesFilter and emits onSearch with
 * the coordinates that passed.
 */
#include "Graphics/TGUI/Widget/Panel/SearchWorldMap/SearchWorldMap.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Utils/Assert.hpp"
#include "Utils/TextId.h"
#include "WorldMap/WorldMap.hpp"

#include <gui/EditBox.hpp>
#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/RadioButton.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The resource kinds in the catalogue's order, each with its record.
std::vector<std::shared_ptr<const PresetEntityType>> resourceKinds() {
    // Built anew at each call from the same catalogue, so that the counters made in the
    // constructor and those looked up later match one to one.
    std::vector<std::shared_ptr<const PresetEntityType>> kinds;
    for (const PresetEntity kind : allPresetEntities) {
        const auto type = DataLoader::getPresetEntityType(kind);
        // Every kind of the catalogue needs a record, since the next line reads through the
        // pointer.
        QM_ASSERT(type);
        if (type->isResource())
            kinds.push_back(type);
    }
    return kinds;
}

// Derived from the kind's own name, so that the constructor, resetFilter and readFilter arrive at
// the same counter without sharing a table.
gui::String counterName(const PresetEntityType& type) {
    return "label" + gui::String(type.getName().toAnsiString());
}

// Plus stops there, so that minus, which reads the counter as signed, reads what plus wrote.
constexpr unsigned int kMaxCounter = INT_MAX;

} // namespace

// The map is kept by reference and read again at each search, so it has to outlive the window.
SearchWorldMap::SearchWorldMap(std::reference_wrapper<WorldMap> wm, const char* typeName, bool initRenderer)
    : TitleScrollPanel(tr("Search"), typeName, initRenderer), m_wm(wm) {
    gui::Theme& theme = GuiManager::get().getTheme();
    const auto editBoxLook = theme.getRenderer("EditBox");
    const float textSize = static_cast<float>(gui::getGlobalTextSize());
    const gui::Layout m = m_margin;
    const auto editBox = [&](const gui::String& placeholder) {
        const gui::EditBox::Ptr box = gui::EditBox::create();
        box->setRenderer(editBoxLook);
        box->setDefaultText(placeholder);
        box->setMaximumCharacters(100);
        return box;
    };

    const gui::Label::Ptr ownedLabel = makers::outlinedLabel(gui::String(tr("Owned")) + ":");
    const gui::CheckBox::Ptr checkBox = gui::CheckBox::create();
    // The width is bound to the box's own height, which keeps it square.
    checkBox->setSize({gui::bindHeight(*checkBox), 2 * textSize});
    checkBox->setPosition({gui::bindRight(ownedLabel) + m, m});
    // Half the difference in height is added to the top, which centres the label on the box: a box
    // 40 high and a label 20 high give an offset of 10.
    ownedLabel->setPosition(
        {m, gui::bindTop(checkBox) + (gui::bindHeight(checkBox) - gui::bindHeight(ownedLabel)) * 0.5f});

    const gui::Label::Ptr pseudoLabel = makers::outlinedLabel(gui::String(tr("Pseudo")) + ":");
    pseudoLabel->setPosition({gui::bindRight(checkBox) + m, gui::bindTop(ownedLabel)});
    const gui::Label::Ptr priceLabel = makers::outlinedLabel(gui::String(tr("Maximum price")) + ":");
    // Takes the same place as the pseudo label, as the two are not shown together.
    priceLabel->setPosition({gui::bindRight(checkBox) + m, gui::bindTop(ownedLabel)});

    const gui::EditBox::Ptr areaBox = editBox(tr("Building area"));
    areaBox->setInputValidator(gui::EditBox::Validator::UInt);
    const gui::EditBox::Ptr pseudoBox = editBox(tr("Pseudo"));
    const gui::EditBox::Ptr priceBox = editBox(tr("Price"));
    priceBox->setInputValidator(gui::EditBox::Validator::UInt);
    // Both start after the longer label of the two and end where the area box ends.
    for (const gui::EditBox::Ptr& box : {pseudoBox, priceBox}) {
        // The area box's width less the shift between the left edges makes the right edges meet:
        // an area box from 200 to 500 and a left edge at 260 give 300 - 60 = 240, which ends at
        // 500. The area box gets its own layout only further down, and the bindings follow it
        // then.
        box->setSize(
            {gui::bindWidth(areaBox) - (gui::bindLeft(*box) - gui::bindLeft(areaBox)), gui::bindHeight(checkBox)});
        box->setPosition({gui::bindRight(priceLabel) + m, gui::bindTop(checkBox)});
    }
    const gui::Label::Ptr areaLabel = makers::outlinedLabel(gui::String(tr("Minimum building area")) + ":");
    areaBox->setSize({"30%", gui::bindHeight(checkBox)});
    areaBox->setPosition({gui::bindRight(areaLabel) + m, gui::bindBottom(priceBox) + m});
    // Label and box refer to each other, but on different axes: the box takes its left edge from
    // the label, the label its top from the box. Binding both on one axis would make a circle.
    areaLabel->setPosition({m, gui::bindTop(areaBox) + (gui::bindHeight(areaBox) - gui::bindHeight(areaLabel)) * 0.5f});
    const gui::Label::Ptr resourcesLabel = makers::outlinedLabel(gui::String(tr("Minimum resources included")) + ":");
    resourcesLabel->setPosition({m, gui::bindBottom(areaLabel) + m * 2});

    m_sp->add(checkBox, "checkBoxOwned");
    m_sp->add(ownedLabel, "");
    m_sp->add(pseudoLabel, "");
    m_sp->add(priceLabel, "");
    m_sp->add(pseudoBox, "editBoxPseudo");
    m_sp->add(priceBox, "editPrice");
    m_sp->add(areaLabel, "");
    m_sp->add(areaBox, "editBoxArea");
    m_sp->add(resourcesLabel, "");

    // Six tiles a row with seven gaps of 5 %.
    const gui::Layout tileWidth = (gui::Layout("100%") - gui::Layout("5%") * 7) / 6;
    const auto counterSize = static_cast<unsigned int>(std::trunc(1.5f * textSize));
    // Ends up as the counter of the last tile, below which the search button goes. Without any
    // resource kind the button follows the heading instead.
    gui::Widget::Ptr lastCounter = resourcesLabel;
    std::size_t i = 0;
    for (const auto& type : resourceKinds()) {
        PictureText picture;
        picture.addPicture(0, "", GuiManager::get().getTextureItemsTGUI().getSheet(*type->getResourceIndexTextureGui()),
                           PictureText::POS_CENTER, {1, 1}, true, 1);
        gui::Text name;
        name.setString(tr(type->getName().toAnsiString()));
        picture.addText(1, "name", name, PictureText::POS_CENTER, std::nullopt);
        const PictureTextWidget::Ptr tile = PictureTextWidget::create(picture);
        tile->setSize({tileWidth, gui::bindWidth(*tile)});
        // The sixth tile, i = 5, gets column 5 of row 0, and the seventh, i = 6, column 0 of row
        // 1. With tiles of 65 / 6 = 10.83 %, column 5 starts at 5 + 5 * 15.83 = 84.17 % and ends
        // at 95 %, which leaves the last gap.
        const auto column = static_cast<float>(i % 6);
        const auto row = static_cast<float>(i / 6);
        // Tiles are as high as they are wide, so the pitch down is the width plus four margins,
        // which make room for the counter and its buttons under each tile.
        tile->setPosition({gui::Layout("5%") + (gui::bindWidth(tile) + gui::Layout("5%")) * column,
                           gui::bindBottom(resourcesLabel) + m + (gui::bindWidth(tile) + m * 4) * row});
        m_sp->add(tile, "");

        const gui::Label::Ptr counter = makers::outlinedLabel("0");
        counter->setTextSize(counterSize);
        counter->setOrigin(0.5f, 0.f);
        counter->setPosition({gui::bindLeft(tile) + gui::bindWidth(tile) * 0.5f, gui::bindBottom(tile)});

        const ComboButton::Ptr minus = ComboButton::create(true, TextureGUIEnum::MINUS, 0.07f, {0, 0});
        minus->setSize({gui::bindHeight(*minus), gui::bindHeight(counter)});
        // With the origin on its right edge, the button ends where the counter begins, however
        // wide the number gets.
        minus->setOrigin(1.f, 0.f);
        minus->setPosition({gui::bindLeft(counter), gui::bindBottom(tile)});
        // The buttons and the counter are the window's: the handlers find the counter by its name.
        const gui::String counterId = counterName(*type);
        minus->onClick.connect([this, counterId] {
            const auto c = m_sp->get<gui::Label>(counterId);
            // Stops at 0: from "0" the subtraction gives -1, which max raises again. A text that
            // is no number counts as 0.
            c->setText(gui::String::fromNumber(std::max(0, c->getText().toInt(0) - 1)));
        });
        const ComboButton::Ptr plus = ComboButton::create(true, TextureGUIEnum::PLUS, 0.07f, {0, 0});
        plus->setSize({gui::bindHeight(*plus), gui::bindHeight(counter)});
        plus->setPosition({gui::bindRight(counter), gui::bindBottom(tile)});
        plus->onClick.connect([this, counterId] {
            const auto c = m_sp->get<gui::Label>(counterId);
            const unsigned int value = c->getText().toUInt(0);
            // 2147483646 still goes up by one, while 2147483647 stays as it is.
            c->setText(gui::String::fromNumber(value < kMaxCounter ? value + 1 : value));
        });
        const gui::String kindName(type->getName().toAnsiString());
        m_sp->add(minus, "buttonLess" + kindName);
        m_sp->add(counter, counterId);
        m_sp->add(plus, "buttonMore" + kindName);
        lastCounter = counter;
        ++i;
    }

    const ComboButton::Ptr searchButton = makers::textButton(QM_TEXT_ID("Search"), "25%");
    searchButton->setOrigin(0.5f, 0.f);
    searchButton->setPosition({"50%", gui::bindBottom(lastCounter) + m});
    searchButton->onClick.connect([this] { search(); });
    m_sp->add(searchButton, "");

    // Only one of the pseudo and price pairs shows, after the box's state. The four are the window's children.
    const auto showOwnedMode = [pseudoLabel = pseudoLabel.get(), pseudoBox = pseudoBox.get(),
                                priceLabel = priceLabel.get(), priceBox = priceBox.get()](bool owned) {
        for (const auto& [widget, visible] : {std::pair<gui::Widget*, bool>{pseudoLabel, owned},
                                              {pseudoBox, owned},
                                              {priceLabel, !owned},
                                              {priceBox, !owned}})
            widget->setVisible(visible);
    };
    checkBox->onChange.connect(showOwnedMode);
    checkBox->setChecked(false);
    // A check box that starts unchecked has no change to report, so the handler is run by hand.
    // Otherwise both pairs would show on top of each other at first.
    showOwnedMode(false);
}

SearchWorldMap::~SearchWorldMap() = default;

SearchWorldMap::Ptr SearchWorldMap::create(std::reference_wrapper<WorldMap> wm) {
    return std::make_shared<SearchWorldMap>(wm, "SearchWorldMap", true);
}

// The copy is a freshly built window on the same map: typed texts and counters are not carried
// over.
gui::Widget::Ptr SearchWorldMap::clone() const {
    return std::make_shared<SearchWorldMap>(m_wm, "SearchWorldMap", true);
}

// The window's own signal is tried first, without regard to case, and any other name goes on to
// the base class.
gui::Signal& SearchWorldMap::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onSearch.getName()))
        return onSearch;
    return TitleScrollPanel::getSignal(signalName);
}

void SearchWorldMap::resetFilter() {
    // Unchecking shows the price filter again (onChange).
    m_sp->get<gui::CheckBox>("checkBoxOwned")->setChecked(false);
    // Emptied number fields read back as 0 in readFilter.
    for (const char* name : {"editBoxPseudo", "editPrice", "editBoxArea"})
        m_sp->get<gui::EditBox>(name)->setText("");
    for (const auto& type : resourceKinds())
        m_sp->get<gui::Label>(counterName(*type))->setText("0");
}

// A pseudo checks the box, which brings up the pseudo field, and fills that field. Without one the
// box is unchecked and the field keeps its old text. The area and the counters stay as they are in
// both cases, so a filter by owner alone needs resetFilter first.
void SearchWorldMap::setFilterOwner(const std::optional<std::string>& pseudo) {
    m_sp->get<gui::CheckBox>("checkBoxOwned")->setChecked(pseudo.has_value());
    if (pseudo)
        m_sp->get<gui::EditBox>("editBoxPseudo")->setText(gui::String(*pseudo));
}

// Reads the fields hidden by the current mode as well: filter.owned goes along to tell which mode
// was set.
LandFilter SearchWorldMap::readFilter() const {
    LandFilter filter;
    filter.owned = m_sp->get<gui::CheckBox>("checkBoxOwned")->isChecked();
    filter.pseudo = m_sp->get<gui::EditBox>("editBoxPseudo")->getText().toStdString();
    filter.maxPrice = m_sp->get<gui::EditBox>("editPrice")->getText().toUInt(0);
    filter.minArea = m_sp->get<gui::EditBox>("editBoxArea")->getText().toUInt(0);
    // Kinds left at 0 get an entry too, so the list has one for each resource kind, in the
    // catalogue's order.
    for (const auto& type : resourceKinds())
        filter.minResources.emplace_back(type->getPresetEntity(),
                                         m_sp->get<gui::Label>(counterName(*type))->getText().toUInt(0));
    return filter;
}

void SearchWorldMap::search() {
    const LandFilter filter = readFilter();
    const WorldMap& wm = m_wm.get();
    // The count is the same for all tiles, so it is taken once before the loop.
    const std::size_t nbLands = wm.getAvailableLands().size();
    std::vector<sf::Vector2i> lands;
    for (const auto& [coo, tile] : wm.getTiles())
        if (passesFilter(tile.getStats(), tile.getOwnerPseudo(), filter, nbLands))
            lands.push_back(coo);
    // Emitted with an empty list too, so that listeners also hear of a search that found nothing.
    onSearch.emit(this, lands);
}
