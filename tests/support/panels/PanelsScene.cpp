/*
 * Builds cloud storage replies and drives a land's scene over a scripted client, headless or in an
 * opened window. SetUp answers the start-up, save and slot routes and sizes the GUI, so it has to
 * run before open() loads a land from its saved document. From there a test clicks widgets, runs
 * frames, completes pending requests and reads back what was sent. The GUI and the GameClient are
 * shared by the whole process, which is why the GUI's size and render window are put back at the
 * end.
 */
#include "panels/PanelsScene.hpp"

#include "gui/TestWidgets.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Item/ItemStack.hpp"
#include "Network/GameClient.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace panels_support {

ItemTypeMetaData Stack::itmd() const {
    ItemTypeMetaData out = land_support::item(id);
    // Only the fields that are set reach the metadata, so a plain stack stays equal to the plain
    // item.
    if (quality)
        out.m_metaData.m_quality = MetaDataItem::Quality{*quality};
    if (skin)
        out.m_metaData.m_skinInside = MetaDataItem::SkinInside{*skin};
    if (dye)
        out.m_metaData.m_dyeInside = MetaDataItem::DyeInside{*dye};
    return out;
}

std::string storageBody(const std::vector<Stack>& stacks, std::uint32_t slots, std::int64_t serverTimeUs) {
    nlohmann::json list = nlohmann::json::array();
    for (const Stack& s : stacks) {
        // A default stack has availableAt 0, which is a set value: it is written as AvailableAt 0,
        // before the default server time of 100. Only nullopt gives ReservedBy.
        nlohmann::json status = s.availableAt ? nlohmann::json{{"AvailableAt", {{"us", *s.availableAt}}}}
                                              : nlohmann::json{{"ReservedBy", 7}};
        list.push_back({{"is", ItemStack(s.itmd(), s.count)}, {"status", status}});
    }
    return nlohmann::json{{"server_time", {{"us", serverTimeUs}}}, {"storage", {{"nb_slot", slots}, {"stacks", list}}}}
        .dump();
}

void ScriptedScene::SetUp() {
    LanguageManager::loadLanguage("english");
    client.setBackground(land_support::sceneStartupRoutes());
    client.answer(routeSave, client_support::reply(200));
    client.answer(routeSlots, client_support::reply(200));
    // Read before the resize, since TearDown puts this size back.
    m_guiSize = GuiManager::get().getGui().getSize();
    GuiManager::get().getGui().setSize({static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
}

void ScriptedScene::TearDown() {
    // The GUI's layouts are not recomputed at the process's exit.
    GuiManager::get().getGui().setSize(m_guiSize);
}

void ScriptedScene::open(land_support::LandFixture& land) {
    f.open(land_support::savedDocument(land.land));
    f.scene->resizedEventHandler({windowWidth, windowHeight});
    // The view is as large as the window, so map pixel (300, 200) is also window pixel (300, 200).
    f.scene->setViewMap(
        sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(windowWidth), static_cast<float>(windowHeight))));
}

void ScriptedScene::replies(int passes) {
    for (int i = 0; i < passes; ++i)
        GameClient::get()->handleReplies();
}

void ScriptedScene::completeLast(const std::string& route, const std::string& body) {
    // A chain sends its request on the client's next pass.
    replies();
    const std::vector<http::Request> sent = client.requests();
    // Goes from the newest request to the oldest: with two pending on one route, a first call
    // completes the later one and a second call the earlier one.
    for (std::size_t i = sent.size(); i-- > 0;)
        if (client_support::routeOf(sent[i]) == route && client.pending(i)) {
            client.complete(i, 200, body);
            return;
        }
    ADD_FAILURE() << "no pending " << route;
}

std::vector<std::string> ScriptedScene::routes() const {
    std::vector<std::string> out;
    for (const http::Request& r : client.requests())
        out.push_back(client_support::routeOf(r));
    return out;
}

// A request without a body still gives an empty string, so countOf() counts it too.
std::vector<std::string> ScriptedScene::bodiesOf(const std::string& route) const {
    std::vector<std::string> out;
    for (const http::Request& r : client.requests())
        if (client_support::routeOf(r) == route)
            out.push_back(r.body.value_or(""));
    return out;
}

ecs::entity ScriptedScene::entityOf(PresetEntity kind, std::size_t n) {
    // n goes down only on an entity of the right kind, as && stops before it otherwise. With n = 1
    // the first match compares 1 and lowers it to 0, and the second match is returned.
    for (const ecs::entity e : reg().view<C_FromPresetEntity>())
        if (reg().get<C_FromPresetEntity>(e).m_presetEntityType->getPresetEntity() == kind && n-- == 0)
            return e;
    return ecs::null;
}

bool PanelsScene::click(const gui::Widget& widget) {
    // The centre is cut to whole pixels: a widget at x 100 and 25 wide is clicked at 112.
    const gui::Vector2f pos = widget.getAbsolutePosition() + widget.getSize() / 2.f;
    return gui_support::click(GuiManager::get().getGui(), static_cast<int>(pos.x), static_cast<int>(pos.y));
}

// Null too when the bubble holds a widget that is not a group.
std::shared_ptr<gui::Group> PanelsScene::shown() {
    return std::dynamic_pointer_cast<gui::Group>(infoWindow().getWidget());
}

void PanelsScene::frame() {
    f.frame(sf::seconds(1.f / 60.f));
    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
}

// The base only binds its reference to m_fixture, which is not constructed yet. m_window is
// declared before m_fixture because the fixture takes it.
PanelsWindowScene::PanelsWindowScene(const VisitParam& visit)
    : ScriptedScene(m_fixture), m_window(sf::VideoMode(windowWidth, windowHeight), "panels", sf::Style::Titlebar),
      m_fixture(m_window, visit) {}

sf::FloatRect PanelsWindowScene::rectOf(const gui::Widget& widget) {
    const gui::Vector2f pos = widget.getAbsolutePosition();
    return {pos.x, pos.y, widget.getSize().x, widget.getSize().y};
}

// This body runs before the members are destroyed, so the GUI lets go of m_window while it still
// exists.
PanelsWindowScene::~PanelsWindowScene() {
    // The GUI draws into the process's never-opened window again.
    GuiManager::get().setRenderWindow(land_support::testWindow());
}

void PanelsWindowScene::frame() {
    f.frame(sf::seconds(1.f / 60.f));
    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
}

void PanelsWindowScene::keepOnlyTheLandsLayers() {
    bool above = false;
    for (const auto& w : GuiManager::get().getGui().getWidgets()) {
        if (above)
            GuiManager::get().removeLayer(w);
        // Set after the test above, so the land's own layer stays and only those later in the list
        // go.
        above = above || w == f.scene->getInfoWindow().getLayer();
    }
}

sf::Image PanelsWindowScene::picture(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        frame();
    sf::Texture texture;
    // The texture needs the window's size before the window's pixels can be copied into it.
    texture.create(m_window.getSize().x, m_window.getSize().y);
    texture.update(m_window);
    const sf::Image image = texture.copyToImage();
    const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
    std::filesystem::create_directories(dir);
    // A failed save fails the test but does not stop it: the image is still returned.
    EXPECT_TRUE(image.saveToFile((dir / name).string())) << name;
    return image;
}

} // namespace panels_support
