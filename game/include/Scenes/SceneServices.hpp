#pragma once

// What the base scene asks of the subsystems that draw the land and fill its windows. Each member may be
// empty, which does nothing; the scene's own frame loop, saving and loading do not depend on them.

#include "Scenes/FixedStep.hpp"
#include "Scenes/LandPictures.hpp"
#include "Systems/InfoWindow.hpp"
#include "Systems/InfoWindowHooks.hpp"
#include "Systems/Toolbox.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <functional>
#include <memory>
#include <utility>

class SceneBase;

namespace scene_detail {

struct SceneServices {
    // The ground, the entities (with their detailed overlays) and the selection outlines, onto the target
    // through the view, in that order.
    std::function<void(SceneBase&, sf::RenderTarget&, const sf::View&)> drawGround;
    std::function<void(SceneBase&, sf::RenderTarget&, const sf::View&)> drawEntities;
    std::function<void(SceneBase&, sf::RenderTarget&, const sf::View&)> drawOutlines;
    // Once per frame while the land is shown: the ground's own animation (the clouds).
    std::function<void(SceneBase&, sf::Time currentTime, sf::Time frameTime)> animateGround;
    // The window's new size, after the scene set its views; and once the save's ground is read.
    std::function<void(SceneBase&, sf::Vector2u windowSize)> resized;
    std::function<void(SceneBase&)> groundLoaded;

    // What the simulation changes in the information window; empty: changes nothing.
    std::shared_ptr<Systems::InfoWindowHooks> infoWindowHooks;
    // The GUI pictures of the land's sprites; empty: the GUI manager's textures.
    std::shared_ptr<LandPictures> pictures;
    // The scene clock; empty: a real clock started with the scene.
    std::shared_ptr<SceneClock> clock;
    // The selection's windows, made once with the scene (which is not yet built: they keep the reference
    // only); empty: the program's.
    std::function<std::unique_ptr<Systems::Toolbox>(SceneBase&)> toolbox;
    std::function<std::unique_ptr<Systems::InfoWindow>(SceneBase&)> infoWindow;
};

// The program's services: the land's ground and entities, the information window's widgets, the GUI's
// pictures, a real clock and the selection's windows. The outlines are drawn with the entities.
SceneServices defaultServices();
// The members of `services` left empty take the program's.
SceneServices completed(SceneServices services);

// Holds the completed services ahead of the land core, which keeps references to its pictures and hooks.
struct ServicesHolder {
    explicit ServicesHolder(SceneServices services) : m_services(completed(std::move(services))) {}
    SceneServices m_services;
};

} // namespace scene_detail
