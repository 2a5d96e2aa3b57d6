#pragma once

// A world map's host for tests: a settable window size and a record of every land opened and every
// loading failure.

#include "Scenes/SceneBase.hpp"
#include "WorldMap/I_WorldMapHost.hpp"

#include <string>
#include <utility>
#include <vector>

namespace world_support {

class FakeWorldMapHost : public I_WorldMapHost {
public:
    sf::Vector2u getWindowSize() const override { return windowSize; }
    void launchSceneBase(const VisitParam& visitParam, sf::Vector2i cooLand) override {
        landsOpened.emplace_back(visitParam, cooLand);
    }
    void failLoading(const std::string& errorId) override { failures.push_back(errorId); }

    sf::Vector2u windowSize{1280, 720};
    std::vector<std::pair<VisitParam, sf::Vector2i>> landsOpened;
    std::vector<std::string> failures;
};

} // namespace world_support
