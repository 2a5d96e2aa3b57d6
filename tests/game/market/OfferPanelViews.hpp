#pragma once

// The offer panel's two views read by their widgets' names, and the vehicle picker clicked, for the display and
// server programs.

#include "MarketTestSupport.hpp"

#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"

#include <gui/EditBox.hpp>
#include <gui/Group.hpp>
#include <gui/Slider.hpp>

#include <vector>

namespace market_test {

// The buy view's widgets, found by name.
struct BuyView {
    explicit BuyView(const ShowOfferPanel& panel) {
        itemVisu = panel.get<PictureTextWidget>("itemVisu");
        specificMarket = panel.get<ComboButton>("btnSpecificMarket");
        encyclopedia = panel.get<ComboButton>("btnEncyclopedia");
        infoOffer = panel.get<gui::Label>("infoOffer");
        less = panel.get<ComboButton>("btnLess");
        nb = panel.get<gui::Label>("labelNb");
        more = panel.get<ComboButton>("btnMore");
        slider = panel.get<gui::Slider>("slider");
        total = panel.get<gui::Label>("labelTotal");
        money = panel.get<gui::Label>("labelMoney");
        group = panel.get<gui::Group>("groupVehicle");
        buy = panel.get<ComboButton>("btnBuy");
        selectVehicle = panel.get<ComboButton>("selectVehicleBtn");
        nav = panel.get<WorldMapNavigationCanvasWrapper>("wmNav");
        vehicle = panel.get<PictureTextWidget>("selectedVehiclePicText");
        travel = panel.get<gui::Label>("labelTravelTime");
    }
    bool shown() const { return buy && travel && group && selectVehicle && slider && nb && total; }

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

// The own-offer view's widgets, found by name.
struct OwnView {
    explicit OwnView(const ShowOfferPanel& panel) {
        remove = panel.get<ComboButton>("btnRemove");
        encyclopedia = panel.get<ComboButton>("btnEncyclopedia");
        slider = panel.get<gui::Slider>("slider");
        amount = panel.get<gui::EditBox>("editBoxAmount");
        less = panel.get<ComboButton>("btnLess");
        more = panel.get<ComboButton>("btnMore");
        lowest = panel.get<gui::Label>("labelLowestPrice");
        price = panel.get<gui::EditBox>("editBoxPrice");
        change = panel.get<ComboButton>("btnChange");
        // A buy view has a slider too: the own view is the one with the change button.
        if (!change)
            slider.reset();
    }
    bool shown() const { return change && price && slider && remove && amount && lowest; }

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
