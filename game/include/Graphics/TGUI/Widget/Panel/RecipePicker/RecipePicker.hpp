#pragma once

// Chooses the recipe of machines: the recipes given as tiles, four a row, on the right; the encyclopedia page of
// the tile last clicked on the left (hidden until the first click); "Remove", "Cancel" and "Confirm" under the
// grid. A click on the selected tile acts as Confirm; Confirm is disabled until a tile is clicked.
//
// onSelect carries the selected recipe, onRemove and onCancel nothing; each fires again at every click while the
// picker is open. The picker changes nothing and never removes itself: its opener sizes, places and layers it and
// removes its layer in its handlers. Instantiated for Recipe, QualityRecipe and FurnaceRecipe. Main thread only.

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Graphics/TGUI/Widget/TileGrid.hpp"

#include <gui/Layout.hpp>
#include <gui/Panel.hpp>
#include <gui/Signal.hpp>
#include <gui/SubwidgetContainer.hpp>

#include <memory>
#include <vector>

template <class T> class RecipePicker : public gui::SubwidgetContainer {
public:
    using Ptr = std::shared_ptr<RecipePicker<T>>;
    using RecipePtr = std::shared_ptr<const T>;

    static constexpr unsigned int nbPerRow = 4;

    explicit RecipePicker(const std::vector<RecipePtr>& recipes, const char* typeName = "RecipePicker",
                          bool initRenderer = true)
        : gui::SubwidgetContainer(typeName, initRenderer), m_recipes(recipes) {
        m_sp_big = MyScrollablePanel::create({"65%", "88%"});
        m_sp_big->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanelBorder"));
        m_sp_big->setPosition("35%", 0);
        m_sp_big->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

        m_encyclopedia = Encyclopedia::create({}, false);
        m_encyclopedia->setSize("34%", "100%");
        m_encyclopedia->setPosition(0, 0);
        m_encyclopedia->setVisible(false);

        m_selector = Selector::create();
        m_selector->setVisible(false);
        m_sp_big->add(m_selector);

        m_panel_buttons = gui::Panel::create({"65%", "10%"});
        m_panel_buttons->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
        m_panel_buttons->setPosition("35%", "90%");

        m_btn_remove = textButton("Remove", "15%");
        m_btn_cancel = textButton("Cancel", "58%");
        m_btn_confirm = textButton("Confirm", "86%");
        m_btn_confirm->setEnabled(false);
        m_btn_cancel->onClick.connect([this] { callbackCancel(); });
        m_btn_confirm->onClick.connect([this] { callbackConfirm(); });
        m_btn_remove->onClick.connect([this] { callbackRemove(); });
        m_panel_buttons->add(m_btn_remove);
        m_panel_buttons->add(m_btn_cancel);
        m_panel_buttons->add(m_btn_confirm);

        m_container->add(m_sp_big);
        m_container->add(m_encyclopedia);
        m_container->add(m_panel_buttons);
        loadRecipes();
    }

    static Ptr create(const std::vector<RecipePtr>& recipes) { return std::make_shared<RecipePicker<T>>(recipes); }

    gui::Signal& getSignal(gui::String signalName) override {
        if (signalName == onSelect.getName())
            return onSelect;
        if (signalName == onRemove.getName())
            return onRemove;
        if (signalName == onCancel.getName())
            return onCancel;
        return gui::SubwidgetContainer::getSignal(std::move(signalName));
    }
    // Escape cancels, as "Cancel" does.
    void keyPressed(const gui::Event::KeyEvent& event) override {
        const auto keepAlive = this->shared_from_this();
        if (event.code == sf::Keyboard::Escape && this->isFocused()) {
            callbackCancel();
            return;
        }
        gui::SubwidgetContainer::keyPressed(event);
    }

    gui::Widget::Ptr clone() const override { return create(m_recipes); }

    // Read-only views for the opener's tests.
    const std::vector<RecipePtr>& getRecipes() const { return m_recipes; }
    const RecipePtr& getSelection() const { return m_selection; }
    const std::vector<PictureTextWidget::Ptr>& getTiles() const { return m_tiles; }
    const Selector::Ptr& getSelector() const { return m_selector; }
    const MyScrollablePanel::Ptr& getGrid() const { return m_sp_big; }
    const Encyclopedia::Ptr& getEncyclopedia() const { return m_encyclopedia; }
    const gui::Panel::Ptr& getButtonBar() const { return m_panel_buttons; }
    const ComboButton::Ptr& getButtonRemove() const { return m_btn_remove; }
    const ComboButton::Ptr& getButtonCancel() const { return m_btn_cancel; }
    const ComboButton::Ptr& getButtonConfirm() const { return m_btn_confirm; }

    gui::Signal onCancel{"onCancel"};
    gui::Signal onRemove{"onRemove"};
    gui::SignalTyped<RecipePtr> onSelect{"onSelect"};

private:
    static ComboButton::Ptr textButton(const char* textId, const char* x) {
        auto button = ComboButton::create(gui::String(tr(textId)));
        button->setOrigin(0.5f, 0.5f);
        button->setSize("26%", "96%");
        button->setPosition(x, "50%");
        return button;
    }

    void loadRecipes() {
        m_selection.reset();
        m_encyclopedia->setVisible(false);
        m_selector->setVisible(false);
        m_btn_confirm->setEnabled(false);
        m_sp_big->removeAllWidgets();
        m_tiles.clear();

        // Both gaps follow the grid's width, so the rows keep square cells at any size.
        const gui::Layout width = gui::bindWidth(*m_sp_big);
        const gui::Layout padding = width * 0.04f;
        const gui::Layout side = (width - padding * static_cast<float>(nbPerRow + 1)) / static_cast<float>(nbPerRow);
        for (std::size_t i = 0; i < m_recipes.size(); ++i) {
            const RecipePtr recipe = m_recipes[i];
            auto tile = PictureTextWidget::create(PictureText::fromRecipe(recipe));
            tile->setOrigin(0.5f, 0.5f);
            tile->setSize(side, side);
            makers::placeInGrid(*tile, i, nbPerRow, padding, padding, padding);
            tile->onClick.connect([this, recipe, weakTile = std::weak_ptr<PictureTextWidget>(tile)] {
                const auto t = weakTile.lock();
                if (!t)
                    return;
                m_selector->setVisible(true);
                m_selector->select(t);
                callbackSelect(recipe);
            });
            m_sp_big->add(tile);
            m_tiles.push_back(tile);
        }
        m_sp_big->add(m_selector);
    }

    void callbackSelect(const RecipePtr& selection) {
        if (m_selection && selection == m_selection) {
            callbackConfirm();
            return;
        }
        if (selection) {
            m_encyclopedia->setVisible(true);
            m_encyclopedia->loadRoute(Encyclopedia::getRouteFor(selection));
            m_btn_confirm->setEnabled(true);
        }
        m_selection = selection;
    }

    void callbackConfirm() {
        if (m_selection)
            onSelect.emit(this, m_selection);
    }
    void callbackCancel() { onCancel.emit(this); }
    void callbackRemove() { onRemove.emit(this); }

    std::vector<RecipePtr> m_recipes;
    RecipePtr m_selection;
    Selector::Ptr m_selector;
    MyScrollablePanel::Ptr m_sp_big;
    Encyclopedia::Ptr m_encyclopedia;
    gui::Panel::Ptr m_panel_buttons;
    ComboButton::Ptr m_btn_cancel;
    ComboButton::Ptr m_btn_confirm;
    ComboButton::Ptr m_btn_remove;
    // The tiles in list order, for the tests.
    std::vector<PictureTextWidget::Ptr> m_tiles;
};
