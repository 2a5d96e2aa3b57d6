#pragma once

// The offer panel's two views read by position, as the panel adds its widgets, and the vehicle picker clicked, for
// the display and server programs.

#include "MarketTestSupport.hpp"

#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"

#include <gui/EditBox.hpp>
#include <gui/Group.hpp>
#include <gui/Slider.hpp>

#include <vector>

namespace market_test {

// The buy view's widgets in the order the panel adds them, after its close button.
struct BuyView {
    explicit BuyView(const ShowOfferPanel& panel) {
        const auto w = panel.getWidgets();
        if (w.size() != 18)
            return;
        itemVisu = std::dynamic_pointer_cast<PictureTextWidget>(w[2]);
        specificMarket = std::dynamic_pointer_cast<ComboButton>(w[3]);
        encyclopedia = std::dynamic_pointer_cast<ComboButton>(w[4]);
        infoOffer = std::dynamic_pointer_cast<gui::Label>(w[7]);
        less = std::dynamic_pointer_cast<ComboButton>(w[9]);
        nb = std::dynamic_pointer_cast<gui::Label>(w[10]);
        more = std::dynamic_pointer_cast<ComboButton>(w[11]);
        slider = std::dynamic_pointer_cast<gui::Slider>(w[12]);
        total = std::dynamic_pointer_cast<gui::Label>(w[13]);
        money = std::dynamic_pointer_cast<gui::Label>(w[14]);
        group = std::dynamic_pointer_cast<gui::Group>(w[16]);
        buy = std::dynamic_pointer_cast<ComboButton>(w[17]);
        if (group && group->getWidgets().size() == 4) {
            selectVehicle = std::dynamic_pointer_cast<ComboButton>(group->getWidgets()[0]);
            nav = std::dynamic_pointer_cast<WorldMapNavigationCanvasWrapper>(group->getWidgets()[1]);
            vehicle = std::dynamic_pointer_cast<PictureTextWidget>(group->getWidgets()[2]);
            travel = std::dynamic_pointer_cast<gui::Label>(group->getWidgets()[3]);
        }
    }
    bool shown() const { return buy && travel && slider == group->getParent()->get<gui::Slider>("slider"); }

    PictureTextWidget::Ptr itemVisu;
    ComboButton::Ptr specificMarket;
    ComboButton::Ptr encyclopedia;
    gui::Label::Ptr infoOffer;
    ComboButton::Ptr less;
    gui::Label::Ptr nb;
    ComboButton::Ptr more;
    gui::Slider::Ptr slider;
    gui::Label::Ptr total;
    gui::Label::Ptr money;
    gui::Group::Ptr group;
    ComboButton::Ptr buy;
    ComboButton::Ptr selectVehicle;
    WorldMapNavigationCanvasWrapper::Ptr nav;
    PictureTextWidget::Ptr vehicle;
    gui::Label::Ptr travel;
};

// The own-offer view's widgets in the order the panel adds them, after its close button.
struct OwnView {
    explicit OwnView(const ShowOfferPanel& panel) {
        const auto w = panel.getWidgets();
        if (w.size() != 15)
            return;
        remove = std::dynamic_pointer_cast<ComboButton>(w[2]);
        encyclopedia = std::dynamic_pointer_cast<ComboButton>(w[4]);
        slider = std::dynamic_pointer_cast<gui::Slider>(w[6]);
        amount = std::dynamic_pointer_cast<gui::EditBox>(w[7]);
        less = std::dynamic_pointer_cast<ComboButton>(w[8]);
        more = std::dynamic_pointer_cast<ComboButton>(w[9]);
        lowest = std::dynamic_pointer_cast<gui::Label>(w[11]);
        price = std::dynamic_pointer_cast<gui::EditBox>(w[12]);
        change = std::dynamic_pointer_cast<ComboButton>(w[14]);
    }
    bool shown() const { return change && price && slider; }

    ComboButton::Ptr remove;
    ComboButton::Ptr encyclopedia;
    gui::Slider::Ptr slider;
    gui::EditBox::Ptr amount;
    ComboButton::Ptr less;
    ComboButton::Ptr more;
    gui::Label::Ptr lowest;
    gui::EditBox::Ptr price;
    ComboButton::Ptr change;
};

// Clicks the picker's tiles until the one of `item` is chosen; false when none is.
inline bool chooseInPicker(ItemPicker& picker, const std::string& item) {
    for (const auto& tile : tilesOf(picker)) {
        clickInPicker(picker, *tile);
        if (picker.getSelection() && picker.getSelection()->getIT()->getTypeEnum() == item)
            return true;
    }
    return false;
}

} // namespace market_test
