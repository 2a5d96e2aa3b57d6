#pragma once

// The base scene's test forms for the windows of a land, with the real GameClient over the scripted transport:
// a land from the land builder opened in a 1280 x 720 window whose land view shows map pixels one to one from
// (0, 0), the start-up routes and the save answered, and short ways to complete requests, click widgets, run
// frames and read what the player was shown and what was logged.
//
// ScriptedScene holds what every form shares and takes its scene from the derived fixture; PanelsScene is the
// headless scene with the program's selection windows (their widgets need the X display), PanelsWindowScene the
// scene in an opened window with the real pictures, whose picture(name) keeps the frame in build/snapshots/.

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Item/ItemTypeMetaData.hpp"
#include "Item/MetaDataItem.hpp"
#include "Network/MapService.hpp"
#include "Systems/InfoWindow.hpp"
#include "Utils/Logging.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>
#include <gui/Vector2.hpp>
#include <gui/Group.hpp>
#include <gui/Widget.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace panels_support {

inline const std::string routeStorage = MapService::kGetStorage;
inline const std::string routeAdd = MapService::kAddAvailableItemsInStorage;
inline const std::string routeTake = MapService::kRemoveAvailableItemsFromStorage;
inline const std::string routeSlots = MapService::kAddStorageSlot;
inline const std::string routeSave = MapService::kSaveMap;

// One stack of a cloud storage reply.
struct Stack {
    Stack(std::string id_, std::uint32_t count_, std::optional<std::int64_t> availableAt_ = 0,
          std::optional<QualityEnum> quality_ = std::nullopt, std::optional<SkinEnum> skin_ = std::nullopt,
          std::optional<DyeEnum> dye_ = std::nullopt)
        : id(std::move(id_)), count(count_), availableAt(availableAt_), quality(quality_), skin(skin_), dye(dye_) {}

    std::string id;
    std::uint32_t count;
    // Microseconds; empty: reserved by an offer.
    std::optional<std::int64_t> availableAt;
    std::optional<QualityEnum> quality;
    std::optional<SkinEnum> skin;
    std::optional<DyeEnum> dye;

    ItemTypeMetaData itmd() const;
};

// A reply carrying the cloud storage.
std::string storageBody(const std::vector<Stack>& stacks, std::uint32_t slots = 50, std::int64_t serverTimeUs = 100);

// The window's size and the land view of every form.
inline constexpr unsigned int windowWidth = 1280;
inline constexpr unsigned int windowHeight = 720;

class ScriptedScene : public ::testing::Test {
protected:
    // `fixture` is a member of the derived fixture, used from SetUp on.
    explicit ScriptedScene(land_support::SceneFixture& fixture) : f(fixture) {}

    void SetUp() override;
    void TearDown() override;

    // Opens the land built in `land`, at 1280 x 720 with the identity land view.
    void open(land_support::LandFixture& land);
    // Passes of the client over the chains, without frames.
    static void replies(int passes = 4);
    // Completes the last pending request of the route.
    void completeLast(const std::string& route, const std::string& body);
    // The requests sent, outside the background routes.
    std::vector<std::string> routes() const;
    std::vector<std::string> bodiesOf(const std::string& route) const;
    std::size_t countOf(const std::string& route) const { return bodiesOf(route).size(); }

    ecs::registry& reg() { return f.scene->getRegistry(); }
    // The scene's entity on that tile (the land's entities are made anew from the save).
    ecs::entity entityAt(sf::Vector2i tile) const { return f.scene->getTileMap().getEntityAt(tile); }
    // The scene's n-th entity of that kind, in the registry's order; null when there is none.
    ecs::entity entityOf(PresetEntity kind, std::size_t n = 0);

    client_support::ScriptedClient client;
    land_support::SceneFixture& f;

private:
    gui::Vector2f m_guiSize;
};

class PanelsScene : public ScriptedScene {
protected:
    explicit PanelsScene(const VisitParam& visit = {})
        : ScriptedScene(m_fixture), m_fixture(visit, {3, -2}, land_support::SelectionWindows::Program) {}

    // A left press and release at the widget's centre, through the GUI root.
    static bool click(const gui::Widget& widget);
    // The scene's frame (1/60 s), then the GUI's time, which runs its timers.
    void frame();
    // The error toasts shown, in order.
    std::vector<std::string> toasts() { return client.host().errors(); }
    // Whether an Error line with exactly that text was logged.
    bool loggedError(const std::string& message) const { return logs.contains(Logging::Level::Error, message); }

    Systems::InfoWindow& infoWindow() { return f.scene->getInfoWindow(); }
    // The group shown in the bubble, or null.
    std::shared_ptr<gui::Group> shown();
    // A named widget of the shown group; a test failure when it is missing.
    template <class W> std::shared_ptr<W> shownWidget(const std::string& name) {
        const auto group = shown();
        std::shared_ptr<W> w = group ? group->get<W>(gui::String(name)) : nullptr;
        EXPECT_TRUE(w) << name;
        return w;
    }

    Logging::Capture logs;

private:
    land_support::SceneFixture m_fixture;
};

class PanelsWindowScene : public ScriptedScene {
protected:
    explicit PanelsWindowScene(const VisitParam& visit = {});
    ~PanelsWindowScene() override;

    void frame();
    // Takes off the layers above the land's own: the welcome panel of a first run.
    void keepOnlyTheLandsLayers();
    // A widget's rectangle in window pixels.
    static sf::FloatRect rectOf(const gui::Widget& widget);
    // Runs frames until the picture settles, copies the window into build/snapshots/<name> and returns it.
    sf::Image picture(const std::string& name);

private:
    sf::RenderWindow m_window;
    land_support::SceneFixture m_fixture;
};

} // namespace panels_support
