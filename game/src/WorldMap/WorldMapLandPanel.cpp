// The land information panel and its actions: go to, rename, abandon, visit.

#include "WorldMap/WorldMap.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"
#include "WorldMap/LandInfoReply.hpp"
#include "WorldMap/LandRules.hpp"

#include <gui/EditBox.hpp>
#include <gui/Label.hpp>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// With separator "," the land (3, -2) reads "[3,-2]".
gui::String coordinates(sf::Vector2i coo, const char* separator) {
    return "[" + gui::String::fromNumber(coo.x) + separator + gui::String::fromNumber(coo.y) + "]";
}

// The buttons that leave or abandon the land they show: never enabled on the land the player is in.
constexpr std::array<const char*, 3> kLeavingButtons{"buttonGoTo", "buttonAbandon", "buttonVisit"};

// Recognises a button by its widget name, so the names in kLeavingButtons must match those
// fillPanelInfoMap gives. Renaming one in a single place would leave it enabled on the current
// land.
bool leavesLand(const gui::Widget& widget) {
    return std::ranges::any_of(kLeavingButtons, [&](const char* name) { return widget.getWidgetName() == name; });
}

// A reply of a route that only says done: empty, or an object without "error" (the scope takes refusals).
bool readDone(const Reply::Body& body) {
    // A bare value, such as a number, is not an answer this kind of route gives, so it counts as
    // malformed and not as success.
    if (body.kind == Reply::Kind::Value)
        throw Reply::Malformed("not an object");
    return true;
}

} // namespace

// Empties the panel, which must exist, and returns its state to that of no land shown. The size
// handler is disconnected as well: it holds the old labels and would go on fitting them after
// their removal.
void WorldMap::clearPanelInfoMap() {
    m_panelInfoMap->removeAllWidgets();
    m_panelInfoMap->onSizeChange.disconnect(m_panelInfoFit);
    m_panelInfoFit = 0;
    m_panelOnCurrentLand = false;
}

// Applies a lock state to the rows, with the exception for the current land. When enabled there,
// "buttonRename" works while "buttonGoTo" and "buttonAbandon" stay off; when disabled, everything
// is off.
void WorldMap::enablePanelInfoMap(bool enabled) {
    for (const auto& widget : m_panelInfoMap->getWidgets())
        widget->setEnabled(enabled && !(m_panelOnCurrentLand && leavesLand(*widget)));
}

// Asks the server for a land's details and fills the panel when they arrive. The panel is emptied
// right away, so the previous land's details and buttons are not left there during the wait. The
// reply is used only if the same land is still selected and the reply names it.
void WorldMap::loadPanelInfoMap(sf::Vector2i cooTile) {
    QM_ASSERT(m_scope);
    clearPanelInfoMap();
    m_scope->ask<LandInfo>({.route = WorldMapService::kGetMapInfo,
                            .send = [cooTile] { return WorldMapService::getMapInfo(cooTile); },
                            .read =
                                [this](const Reply::Body& body) {
                                    return readLandInfo(body,
                                                        [this](sf::Vector2i coo) { return m_tiles.contains(coo); });
                                },
                            .done =
                                [this, cooTile](LandInfo& info) {
                                    // The map takes clicks while the reply is on its way: a land no longer selected is
                                    // not shown.
                                    if (!m_tileSelected || m_tileSelected->getCooTile() != cooTile) {
                                        LOG_DEBUG(logger, "Land information for [{}, {}] dropped: no longer selected",
                                                  cooTile.x, cooTile.y);
                                        return;
                                    }
                                    // The panel's title and buttons are made from cooTile, so
                                    // details of another land would appear under the wrong
                                    // coordinates and its actions would reach the wrong land.
                                    if (info.coo != cooTile) {
                                        LOG_WARNING(logger, "Land information for [{}, {}] dropped: it names [{}, {}]",
                                                    cooTile.x, cooTile.y, info.coo.x, info.coo.y);
                                        return;
                                    }
                                    fillPanelInfoMap(cooTile, info.name, info.owned, info.ownerPseudo);
                                },
                            .kind = "land panel"});
}

// Builds the panel from top to bottom in one of three forms: the player's own land with go, rename
// and abandon; a land without owner with its biome, resources and price; another player's land
// with a visit only. Each row hangs under the previous one through a layout binding, so a label
// that wraps pushes the later rows down.
void WorldMap::fillPanelInfoMap(sf::Vector2i cooTile, const std::optional<std::string>& name, bool owned,
                                const std::optional<std::string>& ownerPseudo) {
    QM_ASSERT(m_sc);
    clearPanelInfoMap();
    // Set after clearPanelInfoMap, which resets it, and before enablePanelInfoMap at the end,
    // which reads it.
    m_panelOnCurrentLand = cooTile == m_sc->getCooWorldMap();
    gui::Panel& panel = *m_panelInfoMap;
    const gui::Layout width = gui::bindWidth(panel);
    gui::Widget::Ptr previous;
    // Gaps are a share of the panel's width. In a panel 300 wide the first row starts at 6, and a
    // gap of 0.05 puts a row 15 under the one above.
    const auto below = [&](float gap) { return previous ? gui::bindBottom(previous) + width * gap : width * 0.02f; };
    // A label holding a text of the players' (a land name, a pseudo) is cut; the game's own texts wrap.
    struct Shown {
        gui::Label::Ptr label;
        gui::String text;
        bool players;
    };
    std::vector<Shown> labels;
    // Keeps the full text beside the label, because a cut label no longer holds it and has to be
    // cut anew when the panel changes width.
    const auto addLabel = [&](const gui::String& text, float gap, bool players = false) {
        const gui::Label::Ptr label = makers::outlinedLabel(text);
        labels.push_back({label, text, players});
        label->setPosition({"2%", below(gap)});
        panel.add(label);
        previous = label;
    };
    const auto addButton = [&](const gui::String& widgetName, const gui::String& text, float gap,
                               std::function<void()> onClick) {
        const ComboButton::Ptr button = ComboButton::create(text);
        button->setOrigin(0.5f, 0.f);
        // The height is a quarter of the button's own width: in a panel 300 wide the button is 225
        // by 56.25.
        button->setSize({"75%", gui::bindWidth(*button) * 0.25f});
        button->setPosition({"50%", below(gap)});
        button->onClick.connect(std::move(onClick));
        panel.add(button, widgetName);
        previous = button;
    };

    gui::String coo = gui::String(tr("Coordinate")) + ": " + coordinates(cooTile, ",");
    if (name)
        coo += "\n" + gui::String(tr("Map name")) + ": " + gui::String(*name);
    // With a name the whole label counts as a player's text and is cut when too long; without one
    // it holds only the game's words and may wrap.
    addLabel(coo, 0.02f, name.has_value());
    addLabel(ownerPseudo ? gui::String(tr("Owner")) + ": " + gui::String(*ownerPseudo)
                         : gui::String(tr("This land has no owner")),
             0.02f, ownerPseudo.has_value());

    if (owned) {
        // Takes the land selected at the time of the click, hence the test for an empty selection;
        // the other buttons keep the land the panel was filled for.
        addButton("buttonGoTo", tr("Go to map"), 0.05f, [this] {
            if (m_tileSelected)
                leaveTo(m_tileSelected->getCooTile(), {});
        });
        addButton("buttonRename", tr("Change name"), 0.02f, [this, cooTile] { launchChangeName(cooTile); });
        addButton("buttonAbandon", tr("Abandon"), 0.02f, [this, cooTile] { launchLeaveLand(cooTile); });
    } else if (!ownerPseudo) {
        // at() throws for an unknown coordinate, so this form needs a land that is on the map.
        const LandStats& stats = m_tiles.at(cooTile).getStats();
        addLabel(gui::String(tr("Biome")) + ": " + gui::String(toString(stats.biome)), 0.02f);
        addLabel(gui::String(tr("Size")) + ": [" + gui::String::fromNumber(stats.shape.x) + ", " +
                     gui::String::fromNumber(stats.shape.y) + "]",
                 0.02f);
        gui::String info = gui::String(tr("Info")) + ": " + "\n";
        for (const auto& [kind, count] : stats.resources) {
            const sf::String kindName = DataLoader::getPresetEntityType(kind)->getName();
            info += gui::String(tr(kindName.toAnsiString())) + ": " + gui::String::fromNumber(count) + "\n";
        }
        const std::uint32_t area = stats.shape.x * stats.shape.y;
        info += gui::String(tr("Area")) + ": " + gui::String::fromNumber(area) + " " + gui::String(tr("tiles")) + "\n";
        info += gui::String(tr("Building area")) + ": " + gui::String::fromNumber(stats.buildingAreaPercentage) + "%";
        addLabel(info, 0.02f);
        // The price depends on how many lands the player holds, so m_cachedAvailableLands must be
        // up to date before the panel is filled.
        const std::uint64_t price = landPrice(stats.basePrice, m_cachedAvailableLands.size()).shown;
        addLabel(gui::String(tr("Price")) + ": " + gui::String::fromNumber(price), 0.02f);
        // The price is captured with the button, so the visit carries the very figure the player
        // was shown, even if the list of lands changes meanwhile.
        addButton("buttonVisit", tr("Visit"), 0.02f, [this, cooTile, price] {
            leaveTo(cooTile, VisitParam{std::nullopt, price});
        });
    } else {
        addButton("buttonVisit", tr("Visit"), 0.02f, [this, cooTile, pseudo = *ownerPseudo] {
            leaveTo(cooTile, VisitParam{pseudo, std::nullopt});
        });
    }
    panel.setSize({"20%", gui::bindBottom(previous) + width * 0.05f});
    // A land name or a pseudo of any length stays inside the panel, cut with "…"; a translation longer than the
    // panel is wide goes on the next line, as the rows below follow their label's bottom. Again whenever the panel's
    // width follows the window's.
    const auto fit = [weakPanel = std::weak_ptr<gui::Panel>(m_panelInfoMap), labels = std::move(labels)] {
        // The handler is stored in the panel's own signal, so a shared pointer here would make the
        // panel keep itself alive. The weak one lets it go, and a late call does nothing.
        const gui::Panel::Ptr shownOn = weakPanel.lock();
        if (!shownOn)
            return;
        // Leaves 2% free on each side, matching the labels' left position: an inner width of 300
        // gives 288 for the text.
        const float textWidth = 0.96f * shownOn->getInnerSize().x;
        for (const Shown& shown : labels) {
            if (shown.players)
                shown.label->setTextElided(shown.text, textWidth);
            else
                shown.label->setMaximumTextWidth(textWidth);
        }
    };
    // Run once by hand, since the signal reports only later changes of size.
    fit();
    m_panelInfoFit = m_panelInfoMap->onSizeChange.connect(fit);
    // The rows take the screen's lock as it stands; the leaving buttons stay off on the current land.
    enablePanelInfoMap(m_guiEnabled);
}

// Leaves for the target land, either as its owner with an empty visit or as a visitor. It refuses
// the land the player is already in, and any departure while a request is pending; in both cases
// the screen stays open. The target is taken by value, so clearing the selection during the close
// does not affect it.
void WorldMap::leaveTo(sf::Vector2i target, const VisitParam& visit) {
    QM_ASSERT(m_sc);
    if (target == m_sc->getCooWorldMap()) {
        Reply::toastError(tr("You are already in that land"));
        return;
    }
    if (GameClient::get()->hasPendingRequest()) {
        Reply::toastError(tr("Wait for server responses before leaving land"));
        return;
    }
    // The program closes the screen as it switches scenes; the call below then changes nothing.
    m_appli.launchSceneBase(visit, target);
    setEnabled(false, nullptr);
}

// Shared path of the actions that change a land: sends the request, accepts a reply that only says
// done, then refreshes the lands and the panel. The optional effects are passed on as a separate
// step, and an empty function stays empty instead of being wrapped in a call that would fail.
void WorldMap::askLandAction(std::string_view route, std::function<http::PendingResponse()> send,
                             std::function<void()> effects) {
    QM_ASSERT(m_scope);
    m_scope->ask<bool>({.route = route,
                        .send = std::move(send),
                        .read = readDone,
                        .done =
                            [this](bool&) {
                                // The lands first: a land for sale is priced with the count of lands held.
                                clearPanelInfoMap();
                                // The selection is read when the lands have arrived, not when the
                                // action was sent, so a land picked in the meantime is the one
                                // selected again.
                                loadPanelMyMaps([this] { selectTile(m_tileSelected); });
                            },
                        .effects = effects ? [effects](bool&) { effects(); } : std::function<void(bool&)>{},
                        .action = true});
}

void WorldMap::launchChangeName(sf::Vector2i cooLand) {
    QM_ASSERT(m_sc);
    const DialogWindowInput::Ptr dialog = DialogWindowInput::create(
        tr("Enter the new land name"), gui::String(tr("Name")) + "...", gui::EditBox::Validator::All);
    // Connected before the scope's close handler: the name is read while the dialog is still open.
    dialog->onConfirm.connect([this, input = dialog.get(), cooLand] {
        askLandAction(WorldMapService::kChangeLandName,
                      [cooLand, name = input->getInput()] { return WorldMapService::changeLandName(cooLand, name); },
                      {});
    });
    m_scope->open(dialog, WindowKind::InputDialog);
}

// Asks for confirmation, then gives up the land. The current land is refused here too, although
// its button is disabled, so the rule does not rest on the panel's state alone.
void WorldMap::launchLeaveLand(sf::Vector2i cooLand) {
    QM_ASSERT(m_sc);
    if (cooLand == m_sc->getCooWorldMap()) {
        Reply::toastError(tr("You can't abandon the land you are currently in"));
        return;
    }
    const DialogWindowChoice::Ptr dialog = DialogWindowChoice::create(
        tr("Are you sure ?\nBy abandoning your land, you will lose every items inside it, cloud storage included !"),
        {tr("Yes"), tr("No")}, nullptr, 1u);
    // Every choice closes the dialog (its kind), Escape as "No"; "Yes" also sends the request.
    dialog->onChoice.connect([this, cooLand](std::size_t index) {
        // Choices are numbered in the order of the list above: 0 is "Yes", and any other index
        // sends nothing.
        if (index != 0)
            return;
        askLandAction(
            WorldMapService::kLeaveLand, [cooLand] { return WorldMapService::leaveLand(cooLand); },
            [] {
                // The announcement is made as an effect of the request, not at the click, and is
                // skipped when the client has no host.
                if (I_ClientHost* host = GameClient::get()->getApplication())
                    host->broadcastAnnounce(tr("Map is now on sale"));
            });
    });
    m_scope->open(dialog, WindowKind::ChoiceDialog);
}
