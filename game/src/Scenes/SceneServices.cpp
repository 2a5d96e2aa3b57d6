#include "Scenes/SceneServices.hpp"

#include "Scenes/GuiLandPictures.hpp"

namespace scene_detail {

SceneServices defaultServices() {
    SceneServices services;
    services.infoWindowHooks = std::make_shared<Systems::InfoWindowHooks>();
    services.pictures = std::make_shared<GuiLandPictures>();
    services.clock = std::make_shared<RealSceneClock>();
    return services;
}

namespace {

template <typename T> void fill(T& member, T& fallback) {
    if (!member)
        member = std::move(fallback);
}

} // namespace

SceneServices completed(SceneServices services) {
    SceneServices defaults = defaultServices();
    fill(services.drawGround, defaults.drawGround);
    fill(services.drawEntities, defaults.drawEntities);
    fill(services.drawOutlines, defaults.drawOutlines);
    fill(services.animateGround, defaults.animateGround);
    fill(services.resized, defaults.resized);
    fill(services.groundLoaded, defaults.groundLoaded);
    fill(services.infoWindowHooks, defaults.infoWindowHooks);
    fill(services.pictures, defaults.pictures);
    fill(services.clock, defaults.clock);
    return services;
}

} // namespace scene_detail
