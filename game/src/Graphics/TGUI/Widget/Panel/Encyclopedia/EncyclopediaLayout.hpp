#pragma once

// Layout pieces that several encyclopedia pages share: menu columns and square tile grids.
// Percentages are of the page area: of its width horizontally, of its height vertically.

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/TileGrid.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>

#include <string>
#include <utility>

namespace encyclopedia {

inline constexpr unsigned int btnPerRow = 4;

struct MenuChoice {
    const char* textId;
    const char* component;
};

// The side of a tile four a row with five gaps of 5 %: 18.75 % of the page's width.
inline gui::Layout tileSide() {
    return (gui::Layout("100%") - gui::Layout("5%") * (btnPerRow + 1)) / btnPerRow;
}

// Every text of a page takes the book's dark section: the theme's plain one is for dark windows.
inline gui::Label::Ptr blackLabel(const std::string& text) {
    auto label = gui::Label::create(gui::String(text));
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelBlack"));
    return label;
}

// Tile i of a grid four a row under anchor: square, 5 % gaps across, 2 % gaps down.
inline void placeUnder(gui::Widget& tile, const gui::Widget::Ptr& anchor, unsigned int i) {
    tile.setSize(tileSide(), gui::bindWidth(tile));
    makers::placeInGrid(tile, i, btnPerRow, "5%", gui::bindBottom(anchor) + gui::Layout("2%"), "2%");
}

// A natural resource's picture alone: its cell of the item sheet over the whole tile, no text.
inline PictureText resourcePicture(unsigned int index) {
    PictureText pt;
    pt.addPicture(pt.getNbLayer(), "", GuiManager::get().getTextureItemsTGUI().getSheet(index), PictureText::POS_CENTER,
                  {1, 1}, true, 1);
    return pt;
}

// A centred column of text buttons, 2 % apart from the top, on an emptied page area. A click appends
// the choice's component to the route current at the time of the click and goes there.
template <typename Choices> void buildMenu(Encyclopedia& ency, MyScrollablePanel& panel, const Choices& choices) {
    panel.removeAllWidgets();
    gui::Widget::Ptr previous;
    for (const MenuChoice& choice : choices) {
        auto button = ComboButton::create(gui::String(tr(choice.textId)));
        button->setOrigin(0.5f, 0.f);
        button->setSize("50%", "10%");
        button->setPosition("50%", previous ? gui::bindBottom(previous) + gui::Layout("2%") : gui::Layout("2%"));
        button->onClick.connect([ency = &ency, component = std::string(choice.component)] {
            Encyclopedia::Route route = ency->getCurrentRoute();
            route.push_back(component);
            ency->loadRoute(std::move(route));
        });
        panel.add(button);
        previous = button;
    }
}

// Square tiles four a row from 5 % of the top, and a spacer below the last row, so that the
// content ends one row gap further down.
class TileGrid {
public:
    TileGrid(MyScrollablePanel& panel, const char* rowGap) : m_panel(panel), m_rowGap(rowGap) {}

    void add(const gui::Widget::Ptr& tile) {
        tile->setSize(tileSide(), gui::bindWidth(tile));
        makers::placeInGrid(*tile, m_count, btnPerRow, "5%", "5%", m_rowGap);
        m_panel.add(tile);
        m_lastWidget = tile;
        ++m_count;
    }

    void finish() {
        if (!m_lastWidget)
            return;
        auto voidGroup = gui::Group::create({"90%", m_rowGap});
        voidGroup->setPosition(0, gui::bindBottom(m_lastWidget));
        m_panel.add(voidGroup, "spacer");
    }

private:
    MyScrollablePanel& m_panel;
    const char* m_rowGap;
    gui::Widget::Ptr m_lastWidget;
    unsigned int m_count = 0;
};

} // namespace encyclopedia
