/*
 * Lists the successes with their medals, texts and rewards, and lets the player claim a reward.
 * Both create and claim send a chain of requests while the window's children are disabled, and
 * showAgainAtTheEnd enables them and rebuilds the rows once the chain ends. The window keeps no
 * success data of its own: buildGui makes all rows afresh from the cache in Success, and rowState
 * decides how each one looks.
 */
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Panel.hpp>
#include <gui/Picture.hpp>

// done is tested first, so rewarded doesn't matter for a success not yet reached. Only one that is
// done and not rewarded can be claimed, and a rewarded one no longer shows its reward tiles.
SuccessPanel::RowState SuccessPanel::rowState(bool done, bool rewarded) {
    if (!done)
        return {TextureGUIEnum::EMPTY_MEDAL, TextureGUIEnum::REWARD_LOCKED, false, true};
    if (!rewarded)
        return {TextureGUIEnum::MEDAL, TextureGUIEnum::REWARD_UNLOCKED, true, true};
    return {TextureGUIEnum::MEDAL, TextureGUIEnum::REWARD_REWARDED, false, false};
}

SuccessPanel::SuccessPanel(const char* typeName, bool initRenderer)
    : TitleScrollPanel(tr("Success"), typeName, initRenderer) {
    setEnabled(false);
}

SuccessPanel::~SuccessPanel() = default;

SuccessPanel::Ptr SuccessPanel::create() {
    // The chain can't be set up in the constructor: showAgainAtTheEnd needs a shared pointer to
    // the window, which exists only from here on.
    auto window = std::make_shared<SuccessPanel>();
    // No owner: the cache's refill runs even once the window is closed.
    LinkedRequests chain;
    Success::get().fetchSuccesses(chain);
    // Set before the chain is sent, so that its end finds the handler in place.
    window->showAgainAtTheEnd(chain);
    GameClient::get()->request(chain);
    return window;
}

void SuccessPanel::setEnabled(bool enabled) {
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

void SuccessPanel::showAgainAtTheEnd(LinkedRequests& chain) {
    // However the chain ends, the window (held weakly: the chain has no owner) shows the cache as it stands.
    chain.setEnd([weak = std::weak_ptr<SuccessPanel>(cast<SuccessPanel>())](ChainEnd) {
        if (const std::shared_ptr<SuccessPanel> window = weak.lock()) {
            window->setEnabled(true);
            window->buildGui();
        }
    });
}

void SuccessPanel::buildGui() {
    // The old rows go first, since the new ones are added under the same ids.
    m_sp->removeAllWidgets();
    gui::Theme& theme = GuiManager::get().getTheme();
    const unsigned int textSize = gui::getGlobalTextSize();
    gui::Widget::Ptr previous;
    for (const auto& [id, data] : Success::get().getCachedSuccesses()) {
        const RowState state = rowState(data.done, data.rewarded);

        // A provisional size: the real one is set at the end, when the row's lowest child is
        // known.
        auto row = gui::Panel::create({"100%", "100%"});
        row->setRenderer(theme.getRenderer("PanelDarkRound"));
        row->setOrigin(0.5f, 0.f);
        row->setPosition({"50%", previous ? gui::bindBottom(previous) + gui::Layout("2%") : gui::Layout("2%")});
        // Taken from the row's width and used on both axes, so that the gaps are equal across and
        // down.
        const gui::Layout m = gui::bindWidth(row) * 0.02f;

        auto title = gui::Label::create(tr(data.titleId));
        title->setRenderer(theme.getRenderer("LabelOutline"));
        title->setTextSize(static_cast<unsigned int>(static_cast<float>(textSize) * 1.5f));
        title->setAutoSize(true);
        title->setOrigin(0.5f, 0.f);
        title->setPosition({"50%", m});

        const auto medalTexture = GuiManager::get().getTextureTGUI(state.medal);
        auto medal = gui::Picture::create(*medalTexture);
        const gui::Vector2u medalSize = medalTexture->getImageSize();
        const float medalRatio = static_cast<float>(medalSize.x) / static_cast<float>(medalSize.y);
        // The medal is as high as the title and keeps its image's proportions: an image of 64 by
        // 32 has the ratio 2 and becomes 60 by 30 beside a title 30 high.
        medal->setSize({gui::bindHeight(medal) * medalRatio, gui::bindHeight(title)});
        medal->setPosition({m, m});

        auto button = ComboButton::create(true, state.rewardButton, 0.07f, {0, 0});
        button->setOrigin(1.f, 0.f);
        button->setSize({gui::bindHeight(*button), gui::bindHeight(title)});
        button->setPosition({gui::Layout("100%") - m, m});
        // In the other states the button is there for its picture only, and a click on it claims
        // nothing.
        if (state.claimable)
            // The button is a grandchild: a click it delivers reaches a living window.
            button->onClick.connect([this, successId = id] { claim(successId); });

        auto description = gui::Label::create(tr(data.descriptionId));
        description->setRenderer(theme.getRenderer("LabelOutline"));
        description->setAutoSize(true);
        description->setOrigin(0.5f, 0.f);
        description->setPosition({"50%", gui::bindBottom(title) + m});
        // The description wraps at four fifths of the row, at 400 for a row 500 wide. Wrapping
        // changes the label's height and with it the row's, but not the row's width, the only part
        // read here.
        row->onSizeChange.connect([weak = std::weak_ptr<gui::Label>(description)](gui::Vector2f size) {
            if (const auto label = weak.lock())
                label->setMaximumTextWidth(size.x * 0.8f);
        });

        row->add(medal, "medal");
        row->add(button, "btnReward");
        row->add(title, "title");
        row->add(description, "description");
        gui::Widget::Ptr last = description;
        if (state.showsTiles) {
            auto tiles = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::NONE, {"100%", "100%"});
            tiles->setOrigin(0.5f, 0.f);
            tiles->setSize({"80%", static_cast<float>(textSize) * 3.5f});
            tiles->setPosition({"50%", gui::bindBottom(description) + m});
            tiles->resynchro(tiles->easyConvertWithoutConstraint(data.reward, false));
            row->add(tiles, "rewardTiles");
            last = tiles;
        }
        // The height reaches one margin below the last child, the tiles or else the description.
        // Setting it after the handler above is connected also gives the description its first
        // wrap width.
        row->setSize({"80%", gui::bindBottom(last) + m});
        m_sp->add(row, id);
        previous = row;
    }
}

// Disabling comes first, so that a second click can't send the same claim while this one is under
// way.
void SuccessPanel::claim(const std::string& successId) {
    setEnabled(false);
    // No owner: the claim and the cache's refill run even once the window is closed.
    LinkedRequests chain;
    Success::get().requestReward(chain, successId);
    showAgainAtTheEnd(chain);
    GameClient::get()->request(chain);
}
