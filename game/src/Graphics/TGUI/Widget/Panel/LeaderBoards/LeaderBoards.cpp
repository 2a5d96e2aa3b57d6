#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Network/GameService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/TextId.h"
#include "WorldMap/WorldMap.hpp"

#include <gui/Color.hpp>
#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Panel.hpp>
#include <gui/Tabs.hpp>

#include <array>
#include <optional>

namespace {

// One tab: its text id, its route and the service function that sends it.
struct Board {
    const char* textId;
    const char* route;
    http::PendingResponse (*send)();
};

const std::array<Board, 3> kBoards{{
    {QM_TEXT_ID("Profit"), GameService::kGetProfitLeaderBoard, &GameService::getProfitLeaderBoard},
    {QM_TEXT_ID("Best seller"), GameService::kGetBestSellerLeaderBoard, &GameService::getBestSellerLeaderBoard},
    {QM_TEXT_ID("Best buyer"), GameService::kGetBestBuyerLeaderBoard, &GameService::getBestBuyerLeaderBoard},
}};

// Gold, silver and bronze for the first three names; the theme's colour after them. The bronze is light enough to
// read at 4.5 : 1 on the names' black outline.
std::optional<gui::Color> rankColour(std::size_t rank) {
    static const std::array<gui::Color, 3> podium{gui::Color(255, 190, 39, 255), gui::Color(150, 150, 150, 255),
                                                  gui::Color(196, 81, 19, 255)};
    if (rank < podium.size())
        return podium[rank];
    return std::nullopt;
}

// The widest a row's value is drawn, as a share of the row.
constexpr float kValueShare = 0.6f;

constexpr const char kTabsName[] = "tabsLeaderBoards";
constexpr const char kListName[] = "listLeaders";

} // namespace

LeaderBoards::LeaderBoards(std::reference_wrapper<SceneBase> scene, const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(scene.get()) {
    gui::Theme& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));
    const unsigned int textSize = gui::getGlobalTextSize();

    auto title = makers::outlinedLabel(tr("Leader boards"));
    title->setTextSize(static_cast<unsigned int>(static_cast<float>(textSize) * 1.6f));
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", "2%"});

    auto tabs = gui::Tabs::create();
    tabs->setRenderer(theme.getRenderer("Tabs"));
    tabs->setTabHeight(static_cast<float>(2 * textSize));
    tabs->setOrigin(0.5f, 0.f);
    tabs->setPosition({"50%", gui::bindBottom(title) + gui::Layout("2%")});
    for (const Board& board : kBoards)
        tabs->add(tr(board.textId), true);

    auto list = MyScrollablePanel::create({"100%", "100%"});
    list->setSize({"100%", gui::Layout("100%") - gui::bindBottom(tabs)});
    list->setPosition({0, gui::bindBottom(tabs)});

    add(list, kListName);
    add(title, "");
    add(tabs, kTabsName);

    // The tabs are a child: a selection they deliver reaches a living window.
    tabs->onTabSelect.connect([this](const gui::String& text) { tabSelected(text); });
}

LeaderBoards::~LeaderBoards() = default;

LeaderBoards::Ptr LeaderBoards::create(std::reference_wrapper<SceneBase> scene) {
    auto window = std::make_shared<LeaderBoards>(scene);
    // Busy: the window's own setEnabled, so that nothing closes or switches until the reply.
    window->m_scope = std::make_unique<WindowScope>(window, window->onClose);
    // The last tab added is the selected one.
    window->get<gui::Tabs>(kTabsName)->select(0);
    return window;
}

void LeaderBoards::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

std::vector<LeaderBoards::Leader> LeaderBoards::readLeaders(std::string_view route, const std::string& body) {
    return readLeaders(route, Reply::classify(body));
}

std::vector<LeaderBoards::Leader> LeaderBoards::readLeaders(std::string_view route, const Reply::Body& reply) {
    std::vector<Leader> leaders;
    const nlohmann::json* entries = nullptr;
    if (!Reply::guard(route, [&] { entries = &Reply::array(Reply::expectObject(reply), "leaders"); }))
        return leaders;
    // Rows are kept up to the first bad entry, so each entry is read on its own; a board shows its best rows only.
    for (const nlohmann::json& entry : *entries) {
        if (leaders.size() == kMaxLeaders)
            break;
        Leader leader;
        if (!Reply::guard(route, [&] {
                leader.pseudo = Reply::asText(Reply::at(entry, 0), "pseudo");
                leader.value = Reply::asI64(Reply::at(entry, 1), "value");
            }))
            break;
        leaders.push_back(std::move(leader));
    }
    return leaders;
}

void LeaderBoards::tabSelected(const gui::String& text) {
    get<MyScrollablePanel>(kListName)->removeAllWidgets();
    const Board* chosen = nullptr;
    for (const Board& board : kBoards)
        if (text == tr(board.textId)) {
            chosen = &board;
            break;
        }
    if (chosen == nullptr)
        return;
    // The reader logs what it cannot use and keeps the rows before it.
    m_scope->ask<std::vector<Leader>>(
        {.route = chosen->route,
         .send = chosen->send,
         .read = [route = chosen->route](const Reply::Body& body) { return readLeaders(route, body); },
         .done = [this](std::vector<Leader>& leaders) { showLeaders(leaders); },
         .failure = WindowScope::Failure::LogOnly,
         .kind = "board"});
}

void LeaderBoards::showLeaders(const std::vector<Leader>& leaders) {
    gui::Theme& theme = GuiManager::get().getTheme();
    const auto list = get<MyScrollablePanel>(kListName);
    gui::Widget::Ptr previous;
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        const Leader& leader = leaders[i];
        auto row = gui::Panel::create({"50%", "10%"});
        row->setRenderer(theme.getRenderer("PanelDarkRound"));
        row->setOrigin(0.5f, 0.f);
        row->setPosition({"50%", previous ? gui::bindBottom(previous) + gui::Layout("2%") : gui::Layout("2%")});
        // The row is a grandchild: a click it delivers reaches a living window.
        row->onClick.connect([this, pseudo = leader.pseudo] { rowClicked(pseudo); });

        auto name = makers::outlinedLabel(leader.pseudo);
        name->setOrigin(0.f, 0.5f);
        name->setPosition({"2%", "50%"});
        if (const std::optional<gui::Color> colour = rankColour(i))
            name->getRenderer()->setTextColor(*colour);

        auto value = makers::outlinedLabel(std::to_string(leader.value));
        value->setOrigin(1.f, 0.5f);
        value->setPosition({"98%", "50%"});

        // The value whole, in smaller type when it would leave the pseudo less than a third of the row; a pseudo of
        // any length stops short of it, cut with "…" to the room left.
        row->onSizeChange.connect([n = name.get(), v = value.get(), pseudo = leader.pseudo](gui::Vector2f size) {
            unsigned int textSize = gui::getGlobalTextSize();
            v->setTextSize(textSize);
            while (v->getSize().x > kValueShare * size.x && textSize > 1)
                v->setTextSize(--textSize);
            n->setTextElided(pseudo, 0.94f * size.x - v->getSize().x);
        });

        row->add(name, "name");
        row->add(value, "value");
        list->add(row, "");
        previous = row;
    }
}

void LeaderBoards::rowClicked(const std::string& pseudo) {
    // Emitting onClose lets the opener release the window: keep it until the handler returns.
    const auto keepAlive = shared_from_this();
    WorldMap& map = m_sc.getWorldMap();
    if (!map.isEnabled())
        map.setEnabled(true, &m_sc);
    map.setFilterLands(pseudo);
    onClose.emit(this);
}
