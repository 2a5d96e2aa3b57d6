#pragma once

// Two chests on a land, the first shown in the bubble: short ways to its widgets, to select its tiles and to
// read the popup of the cloud storage.

#include "panels/PanelsScene.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace panels_test {

// The GUI's layers, bottom first, without the toasts' group on top.
inline std::vector<gui::Widget::Ptr> layers() {
    std::vector<gui::Widget::Ptr> out;
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        if (w->getWidgetName() != "groupToasts")
            out.push_back(w);
    return out;
}

// (item id, count) of each stack as stored.
inline std::vector<std::pair<std::string, std::uint32_t>> stacks(const Inventory& inv) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const ItemStack& s : inv.getItemsWithConstraint())
        out.emplace_back(s.getIT()->getTypeEnum(), s.getNb());
    return out;
}

// The request body of an amount, as the routes of the cloud storage take it.
inline std::string invBody(std::initializer_list<std::pair<const char*, std::uint32_t>> items) {
    Inventory inv;
    for (const auto& [id, n] : items)
        inv.addItem(ItemStack(land_support::item(id), n));
    return nlohmann::json{{"inv", inv}}.dump();
}

class ChestScene : public panels_support::PanelsScene {
protected:
    explicit ChestScene(const VisitParam& visit = {}) : PanelsScene(visit) {}

    void SetUp() override {
        PanelsScene::SetUp();
        auto& a = land.reg().get<C_ItemContainer>(land.place(PresetEntity::CHEST, {1, 1}));
        a.m_inv.addItem(ItemStack(land_support::item("IRON_PLATE"), 7));
        a.m_inv.addItem(ItemStack(land_support::item("LOG"), 10));
        land.place(PresetEntity::CHEST, {4, 1});
        extend(land);
        open(land);
        f.scene->selectEntity(source());
    }

    // More of the land, before it is opened.
    virtual void extend(land_support::LandFixture&) {}

public:
    ecs::entity source() { return entityAt({1, 1}); }
    ecs::entity target() { return entityAt({4, 1}); }
    Inventory& inv(ecs::entity e) { return reg().get<C_ItemContainer>(e).m_inv; }

protected:
    std::shared_ptr<InventoryList> grid() { return shownWidget<InventoryList>("itemContainer"); }
    std::shared_ptr<gui::Slider> slider() { return shownWidget<gui::Slider>("sliderPercentage"); }
    std::shared_ptr<ComboButton> button(const char* name) { return shownWidget<ComboButton>(name); }
    std::shared_ptr<ComboButton> chestToChest() { return button("btnChestToChest"); }
    std::shared_ptr<ComboButton> destroy() { return button("btnDestroyItems"); }
    std::shared_ptr<ComboButton> encyclopedia() { return button("btnEncyclopedia"); }

    // Toggles a tile as a click on it does.
    static void toggle(InventoryList& list, std::size_t index) {
        const auto& tile = list.getListDisplayed().at(index).picText;
        list.onClick.emit(&list, gui::Vector2f(tile.getPosition().x + 2.f, tile.getPosition().y + 2.f));
    }
    void press(const std::shared_ptr<ComboButton>& b) {
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
    }

    // The popup of the cloud storage: the top layer, when it holds the storage's grid.
    // The chest's cloud storage popup among the layers: a click that opens a window over it (the cloud storage
    // panel, unless a first run's welcome panel takes the click) leaves it on the stack until the next update.
    std::shared_ptr<gui::Panel> popup() {
        for (const gui::Widget::Ptr& w : layers())
            if (auto panel = std::dynamic_pointer_cast<gui::Panel>(w);
                panel && panel->get<InventoryList>("cloudStorageGrid"))
                return panel;
        return nullptr;
    }
    std::shared_ptr<InventoryList> popupGrid() {
        const auto p = popup();
        return p ? p->get<InventoryList>("cloudStorageGrid") : nullptr;
    }

    land_support::LandFixture land{16, 10};
};

} // namespace panels_test
