// The land search's side of the world map: its window, the "Filtered lands" panel and the highlight.

#include "WorldMap/WorldMap.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/SearchWorldMap/SearchWorldMap.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Network/Reply.hpp"
#include "Utils/Assert.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

void WorldMap::loadSearchWindow() {
    // Sized, placed and taken off by the screen's scope at each opening (a kept window).
    m_searchPanel = SearchWorldMap::create(std::ref(*this));
    m_searchPanel->onSearch.connect([this](const std::vector<sf::Vector2i>& lands) { showSearchResults(lands); });
}

void WorldMap::setFilterLands(const std::string& pseudo) {
    QM_ASSERT(m_searchPanel);
    m_searchPanel->resetFilter();
    m_searchPanel->setFilterOwner(pseudo);
    m_searchPanel->search();
}

void WorldMap::showSearchResults(const std::vector<sf::Vector2i>& lands) {
    if (lands.empty()) {
        Reply::toastError(tr("Nothing found"));
        return;
    }
    // With the screen closed the panel is built at the next opening, which searches again.
    if (m_groupWorldMap) {
        if (m_panelSearchLands)
            m_groupWorldMap->remove(m_panelSearchLands);
        auto& theme = GuiManager::get().getTheme();
        const float rowHeight = 1.5f * static_cast<float>(gui::getGlobalTextSize());
        m_panelSearchLands = gui::Panel::create({"100%", "100%"});
        m_panelSearchLands->setRenderer(theme.getRenderer("Panel"));
        m_panelSearchLands->setOrigin(1.f, 0.5f);
        m_panelSearchLands->setSize(m_panelMyLands->getSizeLayout());
        m_panelSearchLands->setPosition(m_panelMyLands->getPositionLayout());

        const gui::Label::Ptr title = makers::outlinedLabel(tr("Filtered lands"));
        title->setOrigin(0.5f, 0.f);
        title->setPosition({"50%", "2%"});
        m_panelSearchLands->add(title);

        const ComboButton::Ptr close = ComboButton::create(tr("Close"));
        const MyScrollablePanel::Ptr list = MyScrollablePanel::create({"100%", "100%"});
        list->setRenderer(theme.getRenderer("ScrollablePanel"));
        list->setSize({"98%", gui::Layout("92%") - gui::bindHeight(title) - gui::bindHeight(close)});
        list->setOrigin(0.5f, 0.f);
        list->setPosition({"50%", gui::bindBottom(title) + gui::Layout("2%")});
        m_panelSearchLands->add(list);
        // Parsed once for the rows: a layout's expression is shared, its value is each widget's own.
        const gui::Layout centre("50%");
        const gui::Layout gap("2%");
        const gui::Layout2d rowSize(gui::Layout("70%"), gui::Layout(rowHeight));
        gui::Widget::Ptr previous;
        for (const sf::Vector2i coo : lands) {
            const ComboButton::Ptr row =
                ComboButton::create("[" + gui::String::fromNumber(coo.x) + ", " + gui::String::fromNumber(coo.y) + "]");
            row->setOrigin(0.5f, 0.f);
            row->setSize(rowSize);
            row->setPosition({centre, previous ? gui::bindBottom(previous) + gap : gap});
            row->onClick.connect([this, coo] { goToPos(coo); });
            list->add(row);
            previous = row;
        }

        close->setOrigin(0.5f, 0.f);
        close->setSize({"50%", rowHeight});
        close->setPosition({"50%", gui::bindBottom(list) + gui::Layout("2%")});
        close->onClick.connect([this] {
            unhighlight();
            if (m_groupWorldMap)
                m_groupWorldMap->remove(m_panelSearchLands);
        });
        m_panelSearchLands->add(close);
        m_groupWorldMap->add(m_panelSearchLands);
    }
    setHighlightedTile(lands);
    // Closes the window when it is open.
    m_searchPanel->onClose.emit(m_searchPanel.get());
}
