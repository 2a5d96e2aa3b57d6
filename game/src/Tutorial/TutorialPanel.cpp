/*
 * Shows the tutorial's current state: a panel with the instructions, a help page for some
 * positions, and frames or highlights on the widgets to use next. updatePanel is the entry point
 * after a change of progress; it creates the panel if needed, rebuilds its content and calls
 * updateHelpVisu, or closes it when the tutorial is not running. updateHelpVisu compares each
 * highlight rule with the widgets present and adds or removes frames, so it can be called
 * repeatedly. Widgets are found by name, which ties this code to the names used when they are
 * added.
 */
#include "Tutorial/Tutorial.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/SellTutoHelp/SellTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Graphics/WindowScope.hpp"
#include "Utils/TextId.h"

#include <gui/Container.hpp>
#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Rect.hpp>
#include <gui/TextStyle.hpp>

#include <string>
#include <utility>
#include <vector>

Tutorial::ClickThroughPanel::ClickThroughPanel(const char* typeName, bool initRenderer)
    : gui::Panel(typeName, initRenderer) {}

Tutorial::ClickThroughPanel::~ClickThroughPanel() = default;

Tutorial::ClickThroughPanel::Ptr Tutorial::ClickThroughPanel::create() {
    return std::make_shared<ClickThroughPanel>();
}

// Only the two visible buttons catch the mouse; elsewhere the panel reports no hit, so clicks go
// to what lies behind it.
bool Tutorial::ClickThroughPanel::isMouseOnWidget(gui::Vector2f pos) const {
    const gui::Vector2f local = pos - getPosition() - getChildWidgetsOffset();
    for (const char* name : {"closeBtn", "helpBtn"}) {
        const gui::Widget::Ptr button = get(name);
        if (!button || !button->isVisible())
            continue;
        // The visible rectangle, as bindLeft and bindTop place it.
        const gui::Vector2f size = button->getSize();
        const gui::Vector2f origin = button->getOrigin();
        // The position refers to the origin point, not the corner. A button of 100 by 40 with
        // origin (0.5, 0) at (200, 300) has its corner at (150, 300).
        const gui::Vector2f topLeft = button->getPosition() - gui::Vector2f(origin.x * size.x, origin.y * size.y);
        if (gui::FloatRect(topLeft, size).contains(local))
            return true;
    }
    return false;
}

bool Tutorial::ClickThroughPanel::updateTime(gui::Duration elapsed) {
    // The panel sits in its own layer, outside the HUD group, so it copies the group's visibility
    // at each update. Without that group its visibility is left alone.
    if (const auto hud = GuiManager::get().getWidget<gui::Widget>("groupSceneBase"))
        setVisible(hud->isVisible());
    return gui::Panel::updateTime(elapsed);
}

namespace {

unsigned int textSize(float factor) {
    return static_cast<unsigned int>(factor * static_cast<float>(gui::getGlobalTextSize()));
}

template <typename T = gui::Widget> std::shared_ptr<T> findAnywhere(const char* name) {
    return GuiManager::get().getWidget<T>(name);
}

template <typename T = gui::Widget> std::shared_ptr<T> findIn(const gui::Container& container, const char* name) {
    return container.get<T>(name);
}

void removeFromParent(const gui::Widget::Ptr& widget) {
    if (widget && widget->getParent())
        widget->getParent()->remove(widget);
}

// A selector on `target` (none: it frames nothing), added to `holder` as `name`.
void addFrame(gui::Container& holder, const gui::Widget::Ptr& target, const char* name) {
    auto selector = Selector::create();
    selector->select(target);
    holder.add(selector, name);
}

// Rules 1, 4 and 6: a frame on a HUD button, held by the HUD group.
void hudFrame(bool on, const char* button, const char* selectorName) {
    if (!on) {
        removeFromParent(findAnywhere(selectorName));
        return;
    }
    const auto hud = findAnywhere<gui::Container>("groupSceneBase");
    // The search for an existing frame keeps repeated calls from stacking several on one button.
    if (hud && !findIn(*hud, selectorName))
        addFrame(*hud, findAnywhere(button), selectorName);
}

} // namespace

void Tutorial::updatePanel() {
    if (!m_running) {
        if (m_panel) {
            // Its layer goes with it.
            const ClickThroughPanel::Ptr panel = std::move(m_panel);
            panel->onClose.emit(panel.get());
            updateHelpVisu();
        }
        return;
    }
    // A panel the GUI dropped (the layers of a scene change) counts as none.
    const bool open = m_panel && m_panel->getParent() != nullptr;
    if (!open) {
        m_panel = ClickThroughPanel::create();
        m_panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelTuto"));
        // The stored handler id belongs to the previous panel; zero keeps fillPanel from
        // disconnecting it on the new one.
        m_idSizeHandler = 0;
    }
    updateHelpVisu();
    fillPanel();
    // A new panel is opened last, once it has its content and size.
    if (!open)
        openPanel();
}

void Tutorial::openPanel() {
    m_panel->setPosition({0, "13%"});
    openWindow(m_panel, m_panel->onClose,
               {.centred = false, .modal = false, .blur = false, .seeOnly = false, .keptOnTop = true});
}

// Rebuilds the content from scratch, so it needs m_panel set and the tutorial running, as the
// current step and sub-step are read without a range check. Widgets are chained by layout
// bindings: each is placed under the previous one, and the panel's height follows the stop button,
// so a label that wraps onto more lines pushes down the rest.
void Tutorial::fillPanel() {
    ClickThroughPanel& panel = *m_panel;
    panel.removeAllWidgets();
    const gui::Layout margin = gui::bindWidth(panel) * 0.02f;

    auto title = makers::outlinedLabel(tr(QM_TEXT_ID("Tutorial")));
    title->setTextSize(textSize(2.f));
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", margin});
    panel.add(title, "labelTitle");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0, 0});
    help->setSize({gui::bindHeight(title), gui::bindHeight(title)});
    help->setPosition({gui::bindRight(title) + margin, gui::bindTop(title)});
    help->onClick.connect([this] { showHelpPanel(); });
    // isMouseOnWidget looks for "helpBtn" and "closeBtn"; under another name the button would no
    // longer receive clicks.
    panel.add(help, "helpBtn");

    const Step& step = m_steps[m_indexCurrentStep];
    auto stepTitle = makers::outlinedLabel(tr(step.titleId));
    stepTitle->setTextSize(textSize(1.5f));
    stepTitle->getRenderer()->setTextStyle(gui::TextStyle::Underlined);
    stepTitle->setPosition({margin, gui::bindBottom(title) + margin});
    panel.add(stepTitle, "labelStep");

    // The instructions wrap inside the panel, the finished ones too (long ones would cross its edge).
    std::vector<std::weak_ptr<gui::Label>> wrapped;
    gui::Widget::Ptr last = stepTitle;
    for (std::size_t i = 0; i < step.indexCurrentSubStep; ++i) {
        auto done = makers::outlinedLabel("  - " + tr(step.subSteps[i].instructionId));
        done->getRenderer()->setTextStyle(gui::TextStyle::StrikeThrough);
        done->setPosition({margin, gui::bindBottom(last) + margin});
        panel.add(done, "labelDone" + std::to_string(i));
        wrapped.push_back(done);
        last = done;
    }

    auto current = makers::outlinedLabel(" -> " + tr(step.subSteps[step.indexCurrentSubStep].instructionId));
    current->setPosition({margin, gui::bindBottom(last) + margin});
    panel.add(current, "labelCurrent");
    wrapped.push_back(current);

    auto stopButton = makers::textButton(QM_TEXT_ID("Stop tutorial"), "35%");
    stopButton->setOrigin(0.5f, 0.f);
    stopButton->setPosition({"50%", gui::bindBottom(current) + margin});
    stopButton->onClick.connect([this] { stop(); });
    panel.add(stopButton, "closeBtn");

    // Each fill connects its own handler, so the one from the previous fill is taken off first;
    // otherwise they would pile up on the same panel.
    if (m_idSizeHandler != 0)
        panel.onSizeChange.disconnect(m_idSizeHandler);
    const auto wrap = [wrapped](gui::Vector2f size) {
        for (const auto& weak : wrapped)
            if (const auto label = weak.lock())
                label->setMaximumTextWidth(size.x - 0.04f * size.x);
    };
    m_idSizeHandler = panel.onSizeChange.connect(wrap);
    panel.setSize({"40%", gui::bindBottom(stopButton) + margin});
    // Called directly as well, since a refill that leaves the size unchanged would not trigger the
    // handler for the new labels.
    wrap(panel.getSize());
}

void Tutorial::showHelpPanel() {
    if (!m_running)
        return;
    HelpPanel::Ptr page;
    WindowKind kind = WindowKind::TutorialPage;
    switch (helpPageAt(getPosition())) {
        case TutorialHelpPage::Start:
            page = StartTutoHelp::create();
            kind = WindowKind::SmallHelpPage;
            break;
        case TutorialHelpPage::MoveItems:
            page = MoveItemsTutoHelp::create();
            break;
        case TutorialHelpPage::Sell:
            page = SellTutoHelp::create();
            break;
        case TutorialHelpPage::None:
            // Positions without a page return here, before the panel is hidden.
            return;
    }
    WindowOptions options = kindOptions(kind);
    options.afterClose = [this] {
        // The panel may have been closed while the page was open, so it is checked again when the
        // page closes.
        if (m_panel)
            m_panel->setVisible(true);
    };
    openWindow(page, page->onClose, options);
    if (m_panel)
        m_panel->setVisible(false);
}

void Tutorial::updateHelpVisu() {
    const TutorialPosition position = getPosition();
    // With m_running passed to the rule, the same code also clears the frames once the tutorial
    // has ended.
    const auto on = [&](HighlightRule rule) { return isRuleOn(rule, m_running, position); };

    hudFrame(on(HighlightRule::BuildModeButton), "btnBuildMode", "selectorBuildMode");

    if (const auto buildMode = findAnywhere<gui::Container>("groupBuildMode")) {
        if (const auto grid = findIn<InventoryList>(*buildMode, "itemContainer")) {
            // Old marks are cleared first, so tiles from an earlier sub-step do not stay
            // highlighted.
            grid->unhighlight();
            if (on(HighlightRule::BuildableItems)) {
                std::vector<ItemStack> tiles;
                // The tiles are copied in display order, because the indexes from tilesToHighlight
                // are handed straight back to the grid.
                for (const auto& displayed : grid->getListDisplayed())
                    tiles.push_back(displayed.data);
                for (const std::size_t index : tilesToHighlight(tiles, position.subStep))
                    grid->setHighlighted(index);
            }
        }
    }

    if (on(HighlightRule::ChestToCloud)) {
        if (const auto bubble = findAnywhere<gui::Container>("widgetInBubble")) {
            if (const auto grid = findIn<InventoryList>(*bubble, "itemContainer"))
                grid->setHighlighted(0);
            const auto button = findIn(*bubble, "btnChestToCloud");
            // The bubble may be absent or lack the button; the frame is then added by a later call
            // that finds it.
            if (button && !findIn(*bubble, "selectorBtnMoveItem"))
                addFrame(*bubble, button, "selectorBtnMoveItem");
        }
    } else {
        removeFromParent(findAnywhere("selectorBtnMoveItem"));
    }

    hudFrame(on(HighlightRule::MarketButton), "btnMarket", "selectorMarketPlace");

    if (const auto market = findAnywhere<gui::Container>("marketPlace")) {
        for (const auto& [buttonName, selectorName] :
             {std::pair{"btnAutoMarket", "selectorAutoMarket"}, std::pair{"btnAutoSale", "selectorAutoSale"}}) {
            if (!on(HighlightRule::AutomaticSale)) {
                removeFromParent(findIn(*market, selectorName));
                continue;
            }
            // Looked for first, so that a second updatePanel adds no second frame.
            const auto button = findIn(*market, buttonName);
            // The frame goes into the button's own parent, which can be a container nested in the
            // market, so that both share the same coordinates.
            if (button && button->getParent() && !findIn(*market, selectorName))
                addFrame(*button->getParent(), button, selectorName);
        }
    }

    hudFrame(on(HighlightRule::ChatButton), "btnChat", "selectorChat");
}
