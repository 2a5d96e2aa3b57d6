/*
 * Shows short-lived textured particles that fly away from a centre while they turn and fade, drawn
 * together in one call. Particle i owns the six vertices starting at 6 * i, so m_particles and
 * m_vertices must grow and shrink together. The addParticles overloads pick start points,
 * addParticle appends the particle with its texture coordinates, and updateRPS computes corners
 * and alpha. Drawing only reads the vertices, so new ones need an update first.
 */
#include "Graphics/SFML/Particles.hpp"

#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float particleSide = 96.f;
constexpr float speed = 25.f;
constexpr std::size_t verticesPerParticle = 6;

// rand() % ⌊extent⌋, or 0 for a zone thinner than one pixel.
float randomOffset(float extent) {
    const float whole = std::floor(extent);
    // The negated test also catches a NaN extent. Below 1 the modulo would divide by zero.
    if (!(whole >= 1.f))
        return 0.f;
    return static_cast<float>(std::rand() % static_cast<int>(whole));
}

} // namespace

Particles::Particles(const TextureSheetSFML& texture) : m_texture(texture) {
    // addParticle takes a random number modulo this count, so it can't be zero.
    QM_ASSERT(m_texture.getNbSheet() > 0);
}

void Particles::addParticles(unsigned int nb, sf::FloatRect zone, sf::Time lifetime) {
    const sf::Vector2f centre = MyMaths::getMiddle(zone);
    for (unsigned int i = 0; i < nb; ++i) {
        const float x = zone.left + randomOffset(zone.width);
        const float y = zone.top + randomOffset(zone.height);
        addParticle({x, y}, centre, lifetime);
    }
    // A zero step ages nothing but replaces the placeholder corners at (0, 0). It also drops
    // particles added with a lifetime of zero or less.
    updateRPS(sf::Time::Zero, sf::Time::Zero);
}

void Particles::addParticles(const std::vector<sf::Vector2i>& tiles, sf::Vector2f center, sf::Time lifetime) {
    for (const sf::Vector2i tile : tiles) {
        // The remainder is a whole number from 0 to 95, so tile 3 gives an x from 288 to 383.
        const float x = particleSide * static_cast<float>(tile.x) +
                        static_cast<float>(std::fmod(static_cast<double>(std::rand()), 96.0));
        const float y = particleSide * static_cast<float>(tile.y) +
                        static_cast<float>(std::fmod(static_cast<double>(std::rand()), 96.0));
        addParticle({x, y}, center, lifetime);
    }
    updateRPS(sf::Time::Zero, sf::Time::Zero);
}

void Particles::addParticle(sf::Vector2f position, sf::Vector2f from, sf::Time lifetime) {
    Particle particle;
    particle.remainingTime = lifetime;
    particle.lifetime = lifetime;
    particle.movePerSec = MyMaths::normalise(position - from) * speed;
    particle.objDeg = static_cast<float>(std::rand() % 360);
    particle.setPosition(position);
    // Position and rotation both refer to this origin, so the particle turns around its middle and
    // not around a corner.
    particle.setOrigin(particleSide / 2.f, particleSide / 2.f);

    const unsigned int index = static_cast<unsigned int>(std::rand()) % m_texture.getNbSheet();
    const sf::Vector2f cell = m_texture.getSizeOneSheet();
    const unsigned int columns = m_texture.getSizeSheet().x;
    // Sheets are numbered row by row: with 4 columns, index 5 is column 1, row 1.
    const sf::Vector2f topLeft(static_cast<float>(index % columns) * cell.x,
                               static_cast<float>(index / columns) * cell.y);
    const sf::Vector2f tl = topLeft, tr = topLeft + sf::Vector2f(cell.x, 0.f), bl = topLeft + sf::Vector2f(0.f, cell.y),
                       br = topLeft + cell;
    // Two triangles sharing the diagonal from tr to bl. updateRPS writes positions in this same
    // corner order, and the two lists must stay equal.
    for (const sf::Vector2f tex : {tl, tr, bl, bl, tr, br})
        m_vertices.emplace_back(sf::Vector2f(0.f, 0.f), sf::Color::White, tex);
    m_particles.push_back(particle);
}

void Particles::updateRPS(sf::Time, sf::Time elapsed) {
    // No increment here: after an erase, the next particle has moved into index i.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& particle = m_particles[i];
        particle.remainingTime -= elapsed;
        const auto first = m_vertices.begin() + static_cast<std::ptrdiff_t>(i * verticesPerParticle);
        if (particle.remainingTime <= sf::Time::Zero) {
            m_vertices.erase(first, first + verticesPerParticle);
            m_particles.erase(m_particles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The share of life left, falling from 1 towards 0. Expired particles are gone by now, so
        // a zero lifetime never reaches this division. With 250 ms left of 1 s, f is 0.25, the
        // alpha 63 and the rotation a quarter of objDeg.
        const float f = static_cast<float>(static_cast<double>(particle.remainingTime.asMicroseconds()) /
                                           static_cast<double>(particle.lifetime.asMicroseconds()));
        particle.setRotation(f * particle.objDeg);
        particle.move(particle.movePerSec * elapsed.asSeconds());
        const sf::Transform& t = particle.getTransform();
        const sf::Vector2f tl = t.transformPoint(0.f, 0.f), tr = t.transformPoint(particle.size.x, 0.f),
                           bl = t.transformPoint(0.f, particle.size.y),
                           br = t.transformPoint(particle.size.x, particle.size.y);
        const sf::Uint8 alpha = static_cast<sf::Uint8>(std::floor(f * 255.f));
        std::size_t v = i * verticesPerParticle;
        for (const sf::Vector2f corner : {tl, tr, bl, bl, tr, br}) {
            m_vertices[v].position = corner;
            m_vertices[v].color.a = alpha;
            ++v;
        }
        ++i;
    }
}

void Particles::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    if (m_vertices.empty())
        return;
    // Replaces whatever texture the caller set, while the caller's transform and blend mode stay
    // in force.
    states.texture = m_texture.tryGetTexture();
    target.draw(m_vertices.data(), m_vertices.size(), sf::Triangles, states);
}
