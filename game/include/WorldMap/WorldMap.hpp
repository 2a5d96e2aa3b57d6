#pragma once

// Provisional: replaced by the world map.
// The application's world map: constructed empty with the application, filled by the three loading
// tasks that initLoading queues. Here the tasks only finish, and showing the map only records that it
// is shown: it has no screen, vehicles or animation of its own. Its gestures are recorded and used, the
// wheel zooms its view, and the lands request is sent and its reply kept.

#include "Network/LinkedRequests.hpp"
#include "Scenes/PointerGestures.hpp"
#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>

class Application;
class SceneBase;

class WorldMap : public GestureHandler {
public:
    explicit WorldMap(Application& appli);

    // Appends "World map loading textures", "World map loading tiles" and "World map init".
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& worldMap);

    bool isEnabled() const { return m_enabled; }
    // Shows the world map over the scene's land, or hides it.
    void setEnabled(bool enabled, SceneBase& scene);
    // One fixed step while shown.
    void updateUPS() {}
    void updateRPS(sf::Time, sf::Time) {}
    void drawOnTarget(sf::RenderTarget&) {}

    const sf::View& getView() const { return m_view; }
    bool onClick(const ClickEvent&) override;
    bool onDragStart(const ClickEvent&) override;
    bool onDragMoved(const DragEvent&) override;
    bool onDragEnd(const ClickEvent&) override;
    bool onZoomMoved(const ZoomFingerEvent&) override;
    void wheelEventHandler(const sf::Event::MouseWheelScrollEvent& event);
    void resizedEventHandler(const sf::Event::SizeEvent& event);
    // Gestures received since construction.
    std::size_t getNbGestures() const { return m_nbGestures; }

    // The player's main land as last reported by the server, (0, 0) before.
    sf::Vector2i getMainCoo() const { return m_mainCoo; }
    // Appends the request for the player's lands; its reply updates the main land.
    void fetchAvailableLands(LinkedRequests& chain);

private:
    Application& m_appli;
    bool m_enabled = false;
    sf::View m_view;
    std::size_t m_nbGestures = 0;
    sf::Vector2i m_mainCoo;
};
