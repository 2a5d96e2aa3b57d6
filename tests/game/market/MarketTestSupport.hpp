#pragma once

// Reading and clicking the market window as a player would, for the display, server and benchmark programs: the
// window opened as the HUD opens it, synthetic clicks and keys through the GUI manager, its pages' widgets found
// by kind and name.

#include "../worldmap/WorldScreenSupport.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakePublicOfferPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Container.hpp>
#include <gui/EditBox.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>

#include <gui/BackendRenderTargetSFML.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace market_test {

// The colour the picture tests clear the target to before the GUI is drawn.
inline const sf::Color kCleared{20, 90, 30};

// A stack of `nb` plain `item` as the server's replies write it.
inline nlohmann::json stackJson(const std::string& item, std::uint32_t nb) {
    return {{"item_type_meta_data", {{"item_enum", item}, {"meta_data", nlohmann::json::array()}}}, {"nb", nb}};
}

// The window as the HUD's market action makes it: page 0 of all offers, 95 % of the GUI, layer "marketPlace".
inline MarketPlace::Ptr openMarket(SceneBase& scene) {
    auto market = MarketPlace::create(std::ref(scene));
    market->seeAllMarket(0);
    openWindow(market, market->onClose, {.size = gui::Layout2d{"95%", "95%"}, .layerId = "marketPlace"});
    return market;
}

inline sf::Event mouse(sf::Event::EventType type, gui::Vector2f at, sf::Mouse::Button button) {
    sf::Event e{};
    e.type = type;
    e.mouseButton = {button, static_cast<int>(at.x), static_cast<int>(at.y)};
    return e;
}

// Where the widget's middle is drawn, its rotation included (the next arrow is turned about its origin).
inline gui::Vector2f centreOf(const gui::Widget& widget) {
    const gui::Vector2f size = widget.getSize();
    const gui::Vector2f topLeft =
        widget.getPosition() - gui::Vector2f(widget.getOrigin().x * size.x, widget.getOrigin().y * size.y);
    return widget.getAbsolutePosition() + widget.getTransform().transformPoint(size / 2.f) - topLeft;
}

// The picker's inner widgets are placed relative to the picker itself.
inline void clickInPicker(const ItemPicker& picker, const gui::Widget& widget) {
    const gui::Vector2f at = picker.getAbsolutePosition() + centreOf(widget);
    GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, sf::Mouse::Left));
    GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, sf::Mouse::Left));
}

// The picker's tiles, in the grid's order.
inline std::vector<PictureTextWidget::Ptr> tilesOf(const ItemPicker& picker) {
    std::vector<PictureTextWidget::Ptr> tiles;
    for (const auto& w : picker.getGrid()->getWidgets())
        if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
            tiles.push_back(tile);
    return tiles;
}

// A press and release at the widget's centre. The widget may be gone afterwards.
inline void click(const gui::Widget& widget, sf::Mouse::Button button = sf::Mouse::Left) {
    const gui::Vector2f at = centreOf(widget);
    GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, button));
    GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, button));
}

inline void pressEscape(gui::Widget& focused) {
    focused.setFocused(true);
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = sf::Keyboard::Escape;
    GuiManager::get().event(e);
}

// The texts, layers and topmost layer read as the world-map screen's tests read them.
using worldmap_test::isLayer;
using worldmap_test::textOf;
using worldmap_test::topLayerOf;

// The first button of the container (searched through its children) showing that text.
inline ComboButton::Ptr buttonOf(const gui::Container& container, const std::string& text) {
    for (const gui::Widget::Ptr& widget : container.getWidgets()) {
        if (const auto button = std::dynamic_pointer_cast<ComboButton>(widget); button && textOf(button) == text)
            return button;
        if (const auto inner = std::dynamic_pointer_cast<gui::Container>(widget);
            inner && !std::dynamic_pointer_cast<ComboButton>(widget))
            if (auto found = buttonOf(*inner, text))
                return found;
    }
    return nullptr;
}

// The page of all offers, found by name; `shown` only when the page is there whole.
struct AllOffersView {
    explicit AllOffersView(const MarketPlace& market) {
        const gui::Group& content = *market.getGroupContent();
        const auto grid = content.get<gui::Group>("gridOffers");
        label = content.get<gui::Label>("labelPage");
        previous = content.get<ComboButton>("btnPrevious");
        next = content.get<ComboButton>("btnNext");
        specific = content.get<ComboButton>("btnSpecific");
        makeOffer = content.get<ComboButton>("btnMakeOffer");
        if (!grid || !label || !previous || !next || !specific || !makeOffer) {
            label = nullptr;
            return;
        }
        for (const gui::Widget::Ptr& w : grid->getWidgets())
            if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
                tiles.push_back(tile);
    }
    bool shown() const { return label != nullptr; }
    // The number of tiles on each row, top to bottom.
    std::vector<std::size_t> rows() const {
        std::vector<float> tops;
        for (const auto& tile : tiles)
            tops.push_back(tile->getPosition().y);
        std::vector<std::size_t> counts;
        for (const float top : std::set<float>(tops.begin(), tops.end()))
            counts.push_back(static_cast<std::size_t>(std::count(tops.begin(), tops.end(), top)));
        return counts;
    }
    // The unit price a tile shows.
    static std::string priceOf(const PictureTextWidget& tile) {
        const PictureText& picture = tile.getPictureText();
        const auto index = picture.getLayerIndexById("unitPrice");
        if (!index)
            return {};
        return std::get<PictureText::Text>(picture.getLayers()[*index]).m_text.getString().toStdString();
    }

    gui::Label::Ptr label;
    ComboButton::Ptr previous;
    ComboButton::Ptr next;
    ComboButton::Ptr specific;
    ComboButton::Ptr makeOffer;
    std::vector<PictureTextWidget::Ptr> tiles;
};

// A preset of the make-offer page: the button that applies it and the one that removes it.
struct PresetRow {
    gui::Widget::Ptr apply;
    gui::Widget::Ptr remove;
};

// The page's presets, top to bottom.
inline std::vector<PresetRow> presetRows(const MakePublicOfferPanel& page) {
    std::vector<gui::Widget::Ptr> apply;
    std::vector<gui::Widget::Ptr> remove;
    for (const auto& w : page.get<gui::Container>("spPresets")->getWidgets()) {
        if (w->getWidgetName() == "btnPreset")
            apply.push_back(w);
        else if (w->getWidgetName() == "btnRemovePreset")
            remove.push_back(w);
    }
    EXPECT_EQ(apply.size(), remove.size()) << "a remove button per preset";
    std::vector<PresetRow> rows;
    for (std::size_t i = 0; i < std::min(apply.size(), remove.size()); ++i)
        rows.push_back({apply[i], remove[i]});
    return rows;
}

// The make-offer page shown in the window, or null.
inline MakePublicOfferPanel::Ptr makeOfferPage(const MarketPlace& market) {
    const auto widgets = market.getGroupContent()->getWidgets();
    return widgets.size() == 1 ? std::dynamic_pointer_cast<MakePublicOfferPanel>(widgets[0]) : nullptr;
}

inline std::string labelText(const gui::Container& container, const char* name) {
    const auto label = container.get<gui::Label>(name);
    return label ? label->getText().toStdString() : "<no " + std::string(name) + ">";
}

// The GUI root drawn at 1280 x 720 over `background` into build/snapshots/<name>, for a reviewer; the image.
inline sf::Image shootGui(const std::string& name, sf::Color background) {
    sf::RenderTexture target;
    target.create(1280, 720);
    target.clear(background);
    gui::BackendRenderTargetSFML backend(target);
    GuiManager::get().getGui().draw(backend);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
    std::filesystem::create_directories(dir);
    image.saveToFile((dir / name).string());
    return image;
}

// The colour a theme section's translucent background shows over `below`.
inline sf::Color backgroundOver(const char* section, sf::Color below) {
    const gui::Color top = GuiManager::get().getTheme().getRenderer(section)->getProperty("BackgroundColor").getColor();
    const float a = static_cast<float>(top.getAlpha()) / 255.f;
    const auto mix = [a](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(static_cast<float>(t) * a + static_cast<float>(b) * (1 - a) + 0.5f);
    };
    return {mix(top.getRed(), below.r), mix(top.getGreen(), below.g), mix(top.getBlue(), below.b)};
}

inline bool near(sf::Color a, sf::Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

} // namespace market_test
