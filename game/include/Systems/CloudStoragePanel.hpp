#pragma once

// The cloud storage window: the player's storage on the server as a grid (locks on reserved stacks, countdowns on
// stacks not yet available), a percentage slider and the actions on the selected stacks: move into a chest of the
// land, sell on the public market or to the automatic buyer, destroy, and the encyclopedia page of one stack.
//
// The panel keeps no copy of the storage: it fetches it once owned (create), again when a market window it opened
// closes, and shows the storage each move or destruction reply carries. The amount of every action is the
// selection's stacks valid now, merged, scaled by the slider; an amount that comes to nothing starts nothing.
//
// Requests go through the panel's WindowScope: while one waits the panel's children and its onClose are disabled;
// the help page, the encyclopedia, the entity picker and the destroy dialog are its children and close with it. A
// move and a destruction are actions: once the panel is gone their reply is still read. A move changes the chest
// only once the server accepted it, under the scene's critical request; what the chest cannot take then, or
// everything when the scene or the chest is gone, goes back to the cloud storage. After an accepted move or
// destruction the selection is cleared and the bar hides with it.
//
// The scene opens it as a child of its window scope (launchCloudStorage, WindowKind::StoragePanel), which takes its
// layer off on onClose. Its children are named: "labelName", "btnHelp", "sliderPercentage", "labelPercentage",
// "btnCloudToChest", "btnSellItems", "btnDestroyItems", "btnEncyclopedia", "gridItems", and while open the sale
// popup "popupSell" with "btnPublicMarket" and "btnAutoMarket". Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"

#include <ecs/registry.hpp>
#include <gui/Label.hpp>

#include <SFML/System/Time.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ComboButton;
class MarketPlace;
class SceneBase;

namespace Systems {

class CloudStoragePanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<CloudStoragePanel>;

    CloudStoragePanel(SceneBase& sc, ecs::registry& reg, const char* typeName = "CloudStoragePanel",
                      bool initRenderer = true);
    // Builds the panel and sends its first fetch.
    ~CloudStoragePanel() override;
    static Ptr create(std::reference_wrapper<SceneBase> sc, std::reference_wrapper<ecs::registry> reg);

    // The panel's onClose first, then every direct child; the panel itself stays enabled.
    void setEnabled(bool enabled) override;

    void fetchStorage();
    // Title and grid; nothing while a see-only layer covers the panel.
    void updateListItems(const CloudStorage& cloudStorage, const sf::Time& serverTime);

    // The selection's stacks valid now, merged, scaled by the slider.
    Inventory getScaledSelection() const;

    void callbackDestroyItems();
    void callbackCloudToChest();
    void callbackSellPublicMarket();
    void callbackSellAutoMarket();
    // The popup above btnSellItems with the two sales.
    void openSalePopup();

    const gui::Label::Ptr& getTitle() const { return m_labelName; }
    const CloudStorageList::Ptr& getItems() const { return m_items; }

private:
    void selectionChanged();
    float percent() const;
    // The scaled selection; nothing, with the toast, when a selected stack is not valid now, and nothing when it
    // comes to no item.
    std::optional<Inventory> amountToAct(const char* invalidTextId) const;
    // The move's confirmation on the chosen entity.
    void moveInto(ecs::entity target, const Inventory& amount);
    void openMarket(const std::function<void(MarketPlace&)>& page);
    // A removal from the cloud storage (a move or a destruction), an action; `effects` run on acceptance, also
    // once the panel is gone.
    void askStorageChange(const Inventory& amount, const char* failureText,
                          std::function<void(StorageWidgets::Storage&)> effects);

    // The widgets the selection shows and hides; children of the panel, held weakly.
    struct BottomBar {
        std::vector<std::weak_ptr<gui::Widget>> anySelection;
        std::weak_ptr<ComboButton> sell;
        std::weak_ptr<ComboButton> encyclopedia;
    };

    SceneBase& m_sc;
    ecs::registry& m_reg;
    gui::Label::Ptr m_labelName;
    CloudStorageList::Ptr m_items;
    BottomBar m_bar;
    std::unique_ptr<WindowScope> m_scope;
};

} // namespace Systems
