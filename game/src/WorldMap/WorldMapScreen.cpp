// The world-map screen's widgets and the "My lands" list.

#include "WorldMap/WorldMap.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/SearchWorldMap/SearchWorldMap.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/Assert.hpp"
#include "Core/LanguageManager.hpp"

#include <gui/Label.hpp>

// Builds the world-map screen's group, buttons and panels, then fills the list of the player's
// lands from the server's reply. loadGUI makes the group first, then the scope tied to it, through
// which its windows are opened and the lands are asked for. loadPanelMyMaps empties the list and
// sends the request; the reply is stored, then buildPanelMyLands turns the cached lands into rows
// and renews their outlines on the map. The scope and the list panel must both exist before the
// lands are requested. The info panels start hidden and are shown by the selection methods.
void WorldMap::loadGUI() {
    m_groupWorldMap = CloseableGroup::create({"100%", "100%"});
    m_guiEnabled = true;
    CloseableGroup& group = *m_groupWorldMap;
    // Made first, so that its close handler (the children) runs before the screen's. Its actions are kept by
    // the world map's life; busy is the screen's lock.
    m_scope = std::make_unique<WindowScope>(
        m_groupWorldMap, group.onClose, m_life,
        WindowScope::BusyStyle{.disable = false, .marker = [this](bool busy) { setGuiEnabled(!busy); }});
    const float scale = GuiManager::get().getScaleFactor();
    // A share of the group's shorter side, so that the button stays square and follows a resize.
    // Only 30% of the interface scale counts: a scale of 1 gives 8%, a scale of 2 gives 0.08 * 1.3
    // = 10.4%.
    const gui::Layout side =
        gui::bindMin(gui::bindWidth(group), gui::bindHeight(group)) * (0.08f * (1.f + (scale - 1.f) * 0.3f));

    const ComboButton::Ptr back = ComboButton::create(false, TextureGUIEnum::BACK_ARROW, 0.2f, {0, 0});
    back->setOrigin(0.5f, 0.5f);
    back->setPosition({"8%", "8%"});
    back->setSize({"8%", "8%"});
    back->onClick.connect([this] { setEnabled(false, nullptr); });
    group.add(back, "buttonBack");

    const ComboButton::Ptr leaderboards = ComboButton::create(false, TextureGUIEnum::PROFIT_CUP, 0.07f, {0, 0});
    leaderboards->setOrigin(0.5f, 0.5f);
    // The origin is the button's middle, so one full button width from the right edge leaves half
    // a button of margin, and the same above.
    leaderboards->setPosition({gui::Layout("100%") - gui::bindWidth(*leaderboards), gui::bindHeight(*leaderboards)});
    leaderboards->setSize({side, side});
    leaderboards->onClick.connect([this] {
        // Checked at the click, not when the screen is built, because only the click dereferences
        // m_sc.
        QM_ASSERT(m_sc);
        m_scope->open(LeaderBoards::create(*m_sc), WindowKind::SideWindow);
    });
    group.add(leaderboards, "buttonLeaderboards");

    const ComboButton::Ptr search = ComboButton::create(false, TextureGUIEnum::SEARCH_WORLD_MAP, 0.1f, {0, 0});
    search->setOrigin(1.f, 1.f);
    search->setPosition({"96%", "96%"});
    // The width follows the button's own height, which keeps it square at 15% of the group's
    // height.
    search->setSize({gui::bindHeight(*search), "15%"});
    search->onClick.connect([this] {
        // Before the world map's loading there is no window to show.
        if (!m_searchPanel)
            return;
        m_scope->open(m_searchPanel, WindowKind::KeptWindow);
    });
    group.add(search, "buttonSearch");

    gui::Theme& theme = GuiManager::get().getTheme();
    m_panelMyLands = MyScrollablePanel::create();
    m_panelMyLands->setRenderer(theme.getRenderer("ScrollablePanelBorderLight"));
    m_panelMyLands->setOrigin(1.f, 0.5f);
    // Anchored by the middle of its right edge, so it spans 15% to 65% of the height.
    // showSearchResults copies these layouts, so a change here also moves the panel of filtered
    // lands that covers it.
    m_panelMyLands->setPosition({"100%", "40%"});
    m_panelMyLands->setSize({"20%", "50%"});
    group.add(m_panelMyLands);

    m_panelInfoMap = gui::Panel::create({0, 0});
    m_panelInfoMap->setRenderer(theme.getRenderer("Panel"));
    m_panelInfoMap->setOrigin(0.f, 0.5f);
    m_panelInfoMap->setPosition({0, "50%"});
    m_panelInfoMap->setVisible(false);
    group.add(m_panelInfoMap);

    // Shares the left edge with the land panel above. Selecting a vehicle deselects the land and
    // the reverse, so that the two do not show together.
    m_panelInfoVeh = gui::Panel::create({"20%", "70%"});
    m_panelInfoVeh->setRenderer(theme.getRenderer("Panel"));
    m_panelInfoVeh->setOrigin(0.f, 0.5f);
    m_panelInfoVeh->setPosition({0, "50%"});
    m_panelInfoVeh->setVisible(false);
    group.add(m_panelInfoVeh);

    // Escape goes the back button's way; the lock stops both.
    group.onClose.connect([this] { setEnabled(false, nullptr); });

    loadPanelMyMaps();
    // Highlighted fills left from an earlier search mean that its result list has to be rebuilt
    // for this new group; searching again does that through onSearch.
    if (m_highlightedTileVertices.getVertexCount() > 0 && m_searchPanel)
        m_searchPanel->search();
}

void WorldMap::loadPanelMyMaps(std::function<void()> then) {
    QM_ASSERT(m_scope);
    // buildPanelMyLands only adds widgets, so the old title and rows must go here or they would
    // appear twice.
    m_panelMyLands->removeAllWidgets();
    m_scope->ask<AvailableLands>({.route = WorldMapService::kGetAllMapCooForUser,
                                  .send = [] { return WorldMapService::getAllMapCoo(); },
                                  .read = readAvailableLands,
                                  .done =
                                      [this, then = std::move(then)](AvailableLands& lands) {
                                          // Stored before building, since the rows are made from
                                          // the cached lands and not from the reply. The caller's
                                          // function runs last and finds the rows in place.
                                          setAvailableLands(std::move(lands));
                                          buildPanelMyLands();
                                          if (then)
                                              then();
                                      },
                                  .kind = "lands"});
}

void WorldMap::buildPanelMyLands() {
    QM_ASSERT(m_sc);
    const gui::Label::Ptr title = makers::outlinedLabel(tr("My lands"));
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", "2%"});
    m_panelMyLands->add(title);
    gui::Widget::Ptr previous = title;
    const sf::Vector2i here = m_sc->getCooWorldMap();
    for (const auto& [coo, name] : m_cachedAvailableLands) {
        // The prefix marks the land the player is on. An unnamed land at (3, -2) that is both the
        // current and the main one reads "> [3, -2] main".
        gui::String text = coo == here ? "> " : "";
        if (name.empty())
            text += "[" + gui::String::fromNumber(coo.x) + ", " + gui::String::fromNumber(coo.y) + "]";
        else
            text += name;
        if (coo == m_cachedMainLand)
            text += " main";
        const ComboButton::Ptr row = ComboButton::create(text);
        row->setOrigin(0.5f, 0.f);
        row->setSize({"70%", "10%"});
        // Each row hangs from the bottom of the one before; the title starts the chain, so there
        // is always a widget to bind to.
        row->setPosition({"50%", gui::bindBottom(previous) + gui::Layout("2%")});
        // The coordinate is copied, as the cached list may be replaced while the row still exists.
        row->onClick.connect([this, coo = coo] { goToPos(coo); });
        m_panelMyLands->add(row);
        previous = row;
    }
    // The outlines come from the same cached list, so the map and the rows show the same lands.
    updateMyLandsVertices();
    // The rows take the screen's lock as it stands.
    setGuiEnabled(m_guiEnabled);
}
