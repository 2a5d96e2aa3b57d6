/*
 * Builds the callbacks and shared objects a scene uses for drawing, resizing, timing, its toolbox
 * and its info window. defaultServices makes a full standard set, and completed takes a partly
 * filled set, keeps what the caller supplied and fills the gaps from that standard one. None of
 * the callbacks stores a scene; each gets it as an argument at the call, so the set can exist
 * before the scene does.
 */
#include "Scenes/SceneServices.hpp"

#include "Scenes/GuiLandPictures.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/InfoWindowWidgets.hpp"
#include "Systems/Render.hpp"

#include <memory>

namespace scene_detail {

SceneServices defaultServices() {
    SceneServices services;
    services.drawGround = [](SceneBase& scene, sf::RenderTarget& target, const sf::View&) {
        target.draw(scene.getTileMap());
    };
    services.animateGround = [](SceneBase& scene, sf::Time currentTime, sf::Time frameTime) {
        scene.getTileMap().updateRPS(currentTime, frameTime);
    };
    services.resized = [](SceneBase& scene, sf::Vector2u) {
        scene.getTileMap().resizedEventHandler(scene.getViewMap());
    };
    // Runs the same handler as a resize, so freshly loaded ground is matched to the map view
    // without waiting for the window to change size.
    services.groundLoaded = [](SceneBase& scene) { scene.getTileMap().resizedEventHandler(scene.getViewMap()); };
    // What is near the views of this scene's frames, kept from frame to frame.
    services.drawEntities = [inView = std::make_shared<Systems::Render::InViewCache>()](
                                SceneBase& scene, sf::RenderTarget& target, const sf::View&) {
        // The cache sits behind a shared_ptr in the capture, so copies of this callback go on
        // using one cache, while another call of defaultServices creates its own.
        Systems::Render::renderOnTarget(scene.getRegistry(), target, *inView, scene.getEntitySelected(),
                                        scene.getClock().getElapsedTime(), scene.isDetailedMode(), scene.isDebugMode());
    };
    services.infoWindowHooks = std::make_shared<Systems::InfoWindowWidgets>();
    services.pictures = std::make_shared<GuiLandPictures>();
    services.clock = std::make_shared<RealSceneClock>();
    services.toolbox = [](SceneBase& scene) { return std::make_unique<Systems::Toolbox>(scene, scene.getRegistry()); };
    services.infoWindow = [](SceneBase& scene) {
        return std::make_unique<Systems::InfoWindow>(scene, scene.getRegistry());
    };
    return services;
}

namespace {

// The test is operator!, so an empty callback and a null pointer both count as missing. The
// fallback is moved from and must not be read afterwards.
template <typename T> void fill(T& member, T& fallback) {
    if (!member)
        member = std::move(fallback);
}

} // namespace

SceneServices completed(SceneServices services) {
    SceneServices defaults = defaultServices();
    fill(services.drawGround, defaults.drawGround);
    fill(services.drawEntities, defaults.drawEntities);
    // defaultServices assigns nothing to drawOutlines, so a missing one stays as a freshly
    // constructed SceneServices has it.
    fill(services.drawOutlines, defaults.drawOutlines);
    fill(services.animateGround, defaults.animateGround);
    fill(services.resized, defaults.resized);
    fill(services.groundLoaded, defaults.groundLoaded);
    fill(services.infoWindowHooks, defaults.infoWindowHooks);
    fill(services.pictures, defaults.pictures);
    fill(services.clock, defaults.clock);
    fill(services.toolbox, defaults.toolbox);
    fill(services.infoWindow, defaults.infoWindow);
    return services;
}

} // namespace scene_detail
