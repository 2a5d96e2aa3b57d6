// The thought cloud with its trail, a cloud of size 0, and debris particles at three ages.
#include "../Gallery.hpp"

#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/SFML/Cloud.hpp"
#include "Graphics/SFML/Particles.hpp"

#include <SFML/Graphics/RectangleShape.hpp>

#include <memory>
#include <vector>

namespace {

struct CloudsDrawn {
    Cloud cloud;
    Cloud empty;
    std::vector<std::unique_ptr<Particles>> particles;
};

void buildCloudParticles(gallery::PageContext& context) {
    auto drawn = std::make_shared<CloudsDrawn>();

    // 300 x 160, its trail from a point below, after 2 s of 20 ms frames.
    gallery::addCaption(context, "cloud 300 x 160 after 2 s, trail from the red point", {40, 6});
    drawn->cloud.setPosition({120, 90});
    drawn->cloud.setSize({300, 160});
    const sf::Vector2f pointed(200, 440);
    drawn->cloud.recomputeLine(pointed);
    for (int frame = 0; frame < 100; ++frame)
        drawn->cloud.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    context.probes.push_back({270, 170, sf::Color::White});

    gallery::addCaption(context, "cloud of size 0", {620, 6});
    drawn->empty.setPosition({700, 150});
    drawn->empty.setSize({0, 0});
    drawn->empty.updateRPS(sf::Time::Zero, sf::milliseconds(20));

    // Debris from the smoke sheet, 2 s lifetime, after 0, 0.5 and 1 s.
    gallery::addCaption(context, "particles after 0 s, 0.5 s and 1 s of 2 s", {40, 470});
    const TextureSheetSFML& smokes = TextureLoader::get().requestTextureSheetSFML("data/particles/smokes.png");
    const float ages[] = {0.f, 0.5f, 1.f};
    for (int i = 0; i < 3; ++i) {
        auto group = std::make_unique<Particles>(smokes);
        group->addParticles(6, {180.f + 380.f * static_cast<float>(i), 560.f, 96.f, 96.f}, sf::seconds(2));
        for (float t = 0.f; t < ages[i] - 1e-4f; t += 0.02f)
            group->updateRPS(sf::Time::Zero, sf::milliseconds(20));
        drawn->particles.push_back(std::move(group));
    }

    context.drawAfterGui = [drawn, pointed](sf::RenderTarget& target) {
        // A light ground under the clouds, so that their grey rims show.
        sf::RectangleShape ground({900, 420});
        ground.setPosition(20, 40);
        ground.setFillColor(sf::Color(150, 185, 215));
        target.draw(ground);
        drawn->cloud.draw(target);
        drawn->empty.draw(target);
        sf::CircleShape point(5);
        point.setOrigin(5, 5);
        point.setPosition(pointed);
        point.setFillColor(sf::Color::Red);
        target.draw(point);
        for (const auto& group : drawn->particles)
            target.draw(*group);
    };
}

} // namespace

QM_GALLERY_PAGE("cloud_particles", buildCloudParticles);
