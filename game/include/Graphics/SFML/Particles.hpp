#pragma once

// Debris of destroyed buildings: squares cut at random from a texture sheet that fly away from a centre,
// turn back upright and fade out over their lifetime. One vertex array, one texture, one draw call.

#include "Graphics/SFML/TextureSheetSFML.hpp"

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Time.hpp>

#include <vector>

class Particles : public sf::Drawable {
public:
    struct Particle : sf::Transformable {
        sf::Vector2f size{96.f, 96.f};
        sf::Vector2f movePerSec;
        // The starting rotation, in degrees.
        float objDeg = 0.f;
        sf::Time remainingTime;
        sf::Time lifetime;
    };

    // The sheet must outlive the effect and have at least one cell.
    explicit Particles(const TextureSheetSFML& texture);

    // nb particles at random places in the zone, flying away from its centre. An extent under one pixel puts
    // every particle at the zone's edge on that axis.
    void addParticles(unsigned int nb, sf::FloatRect zone, sf::Time lifetime);
    // One particle per tile, at a random place inside it, flying away from center (pixels).
    void addParticles(const std::vector<sf::Vector2i>& tiles, sf::Vector2f center, sf::Time lifetime);
    // Ages, moves, turns and fades every particle; removes the expired ones.
    void updateRPS(sf::Time, sf::Time elapsed);

    const std::vector<Particle>& getParticles() const { return m_particles; }
    // Six per particle: top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
    const std::vector<sf::Vertex>& getVertices() const { return m_vertices; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void addParticle(sf::Vector2f position, sf::Vector2f from, sf::Time lifetime);

    const TextureSheetSFML& m_texture;
    std::vector<Particle> m_particles;
    std::vector<sf::Vertex> m_vertices;
};
