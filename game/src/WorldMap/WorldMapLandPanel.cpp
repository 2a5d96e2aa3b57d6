// The land information panel and its actions: go to, rename, abandon, visit.

#include "WorldMap/WorldMap.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"
#include "WorldMap/LandInfoReply.hpp"
#include "WorldMap/LandRules.hpp"

#include <gui/EditBox.hpp>
#include <gui/Label.hpp>

namespace {

gui::String coordinates(sf::Vector2i coo, const char* separator) {
    return "[" + gui::String::fromNumber(coo.x) + separator + gui::String::fromNumber(coo.y) + "]";
}

// The dialogs over the screen: see-only, taking no input below, blurring the land.
WindowOptions dialogOptions() {
    return {.centred = true, .modal = true, .blur = true, .seeOnly = true, .keptOnTop = false};
}

} // namespace

void WorldMap::loadPanelInfoMap(sf::Vector2i cooTile) {
    m_panelInfoMap->removeAllWidgets();
    setGuiEnabled(false);
    LinkedRequests lr;
    lr.setOwner(m_screenToken);
    lr.addAsyncTask(
        WorldMapService::getMapInfo(cooTile),
        [this, cooTile](const http::Response& r) {
            setGuiEnabled(true);
            // The map takes clicks while the reply is on its way: a reply for an earlier selection is not shown.
            if (!m_tileSelected || m_tileSelected->getCooTile() != cooTile) {
                LOG_DEBUG(logger, "Land information for [{}, {}] dropped: no longer selected", cooTile.x, cooTile.y);
                return false;
            }
            const LandInfoReply reply =
                readLandInfo(r.text, cooTile, [this](sf::Vector2i coo) { return m_tiles.contains(coo); });
            switch (reply.kind) {
                case LandInfoReply::Kind::Refused:
                    Reply::toastRefusal(reply.refusal);
                    return false;
                case LandInfoReply::Kind::Unusable:
                    return Reply::failInGame();
                case LandInfoReply::Kind::OtherLand:
                    LOG_WARNING(logger, "Land information for [{}, {}] dropped: it names [{}, {}]", cooTile.x,
                                cooTile.y, reply.info.coo.x, reply.info.coo.y);
                    return false;
                case LandInfoReply::Kind::Shown:
                    break;
            }
            fillPanelInfoMap(cooTile, reply.info.name, reply.info.owned, reply.info.ownerPseudo);
            return true;
        },
        200);
    if (GameClient* client = GameClient::get())
        client->request(lr);
}

void WorldMap::fillPanelInfoMap(sf::Vector2i cooTile, const std::optional<std::string>& name, bool owned,
                                const std::optional<std::string>& ownerPseudo) {
    QM_ASSERT(m_sc);
    gui::Panel& panel = *m_panelInfoMap;
    const gui::Layout width = gui::bindWidth(panel);
    const auto labelOutline = GuiManager::get().getTheme().getRenderer("LabelOutline");
    const bool here = cooTile == m_sc->getCooWorldMap();
    gui::Widget::Ptr previous;
    const auto below = [&](float gap) { return previous ? gui::bindBottom(previous) + width * gap : width * 0.02f; };
    const auto addLabel = [&](const gui::String& text, float gap) {
        const gui::Label::Ptr label = gui::Label::create(text);
        label->setRenderer(labelOutline);
        label->setPosition({"2%", below(gap)});
        panel.add(label);
        previous = label;
    };
    const auto addButton = [&](const gui::String& text, float gap, bool enabled, std::function<void()> onClick) {
        const ComboButton::Ptr button = ComboButton::create(text);
        button->setOrigin(0.5f, 0.f);
        button->setSize({"75%", gui::bindWidth(*button) * 0.25f});
        button->setPosition({"50%", below(gap)});
        button->onClick.connect(std::move(onClick));
        if (!enabled)
            button->setEnabled(false);
        panel.add(button);
        previous = button;
    };

    gui::String coo = gui::String(tr("Coordinate")) + ": " + coordinates(cooTile, ",");
    if (name)
        coo += "\n" + gui::String(tr("Map name")) + ": " + gui::String(*name);
    addLabel(coo, 0.02f);
    addLabel(ownerPseudo ? gui::String(tr("Owner")) + ": " + gui::String(*ownerPseudo)
                         : gui::String(tr("This land has no owner")),
             0.02f);

    if (owned) {
        addButton(tr("Go to map"), 0.05f, !here, [this] {
            if (m_tileSelected)
                leaveTo(m_tileSelected->getCooTile(), {});
        });
        addButton(tr("Change name"), 0.02f, true, [this, cooTile] { launchChangeName(cooTile); });
        addButton(tr("Abandon"), 0.02f, !here, [this, cooTile] { launchLeaveLand(cooTile); });
    } else if (!ownerPseudo) {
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
        const std::uint64_t price = landPrice(stats.basePrice, m_cachedAvailableLands.size()).shown;
        addLabel(gui::String(tr("Price")) + ": " + gui::String::fromNumber(price), 0.02f);
        addButton(tr("Visit"), 0.02f, !here, [this, cooTile, price] {
            leaveTo(cooTile, VisitParam{std::nullopt, price});
        });
    } else {
        addButton(tr("Visit"), 0.02f, !here, [this, cooTile, pseudo = *ownerPseudo] {
            leaveTo(cooTile, VisitParam{pseudo, std::nullopt});
        });
    }
    panel.setSize({"20%", gui::bindBottom(previous) + width * 0.05f});
}

void WorldMap::leaveTo(sf::Vector2i target, const VisitParam& visit) {
    QM_ASSERT(m_sc);
    if (target == m_sc->getCooWorldMap()) {
        Reply::toastError(tr("You are already in that land"));
        return;
    }
    if (GameClient* client = GameClient::get(); client && client->hasPendingRequest()) {
        Reply::toastError(tr("Wait for server responses before leaving land"));
        return;
    }
    // The program closes the screen as it switches scenes; the call below then changes nothing.
    m_appli.launchSceneBase(visit, target);
    setEnabled(false, nullptr);
}

void WorldMap::launchChangeName(sf::Vector2i cooLand) {
    QM_ASSERT(m_sc);
    const DialogWindowInput::Ptr dialog = DialogWindowInput::create(
        tr("Enter the new land name"), gui::String(tr("Name")) + "...", gui::EditBox::Validator::All);
    const std::weak_ptr<DialogWindowInput> weak = dialog;
    const auto close = [weak] {
        if (const DialogWindowInput::Ptr d = weak.lock())
            GuiManager::get().removeLayer(d);
    };
    dialog->get<ComboButton>("btnCancel")->onClick.connect(close);
    dialog->get<ComboButton>("btnConfirm")->onClick.connect([this, weak, close, cooLand] {
        const DialogWindowInput::Ptr d = weak.lock();
        if (!d)
            return;
        setGuiEnabled(false);
        LinkedRequests lr;
        lr.setOwner(m_screenToken);
        lr.addAsyncTask(
            WorldMapService::changeLandName(cooLand, d->getInput()),
            [this](const http::Response& r) {
                if (!landActionReply(r.text, WorldMapService::kChangeLandName))
                    return false;
                selectTile(m_tileSelected);
                loadPanelMyMaps();
                return true;
            },
            200);
        if (GameClient* client = GameClient::get())
            client->request(lr);
        close();
    });
    openWindow(dialog, dialogOptions());
}

void WorldMap::launchLeaveLand(sf::Vector2i cooLand) {
    QM_ASSERT(m_sc);
    if (cooLand == m_sc->getCooWorldMap()) {
        Reply::toastError(tr("You can't abandon the land you are currently in"));
        return;
    }
    const DialogWindowChoice::Ptr dialog = DialogWindowChoice::create(
        tr("Are you sure ?\nBy abandoning your land, you will lose every items inside it, cloud storage included !"),
        {tr("Yes"), tr("No")});
    // Every choice closes the dialog (openWindow's close handler); "Yes" also sends the request.
    dialog->onChoice.connect([this, cooLand](std::size_t index) {
        if (index != 0)
            return;
        setGuiEnabled(false);
        LinkedRequests lr;
        lr.setOwner(m_screenToken);
        lr.addAsyncTask(
            WorldMapService::leaveLand(cooLand),
            [this](const http::Response& r) {
                if (!landActionReply(r.text, WorldMapService::kLeaveLand))
                    return false;
                if (GameClient* client = GameClient::get(); client && client->getApplication())
                    client->getApplication()->broadcastAnnounce(tr("Map is now on sale"));
                selectTile(m_tileSelected);
                loadPanelMyMaps();
                return true;
            },
            200);
        if (GameClient* client = GameClient::get())
            client->request(lr);
    });
    openWindow(dialog, dialog->onChoice, dialogOptions());
}

bool WorldMap::landActionReply(const std::string& text, const char* route) {
    setGuiEnabled(true);
    const Reply::Acceptance reply = Reply::accepted(text, route);
    if (!reply.ok())
        return Reply::failInGame(reply);
    return true;
}
