// Debris particles over a tiny sheet without a texture: placement, cells, ageing, removal and the guards.
#include "Graphics/SFML/Particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// 4 x 2 cells of 8 x 8 pixels, cut from the image's size without a GPU texture.
std::unique_ptr<TextureSheetSFML> tinySheet(sf::Vector2u grid = {4, 2}) {
    // The size stays 32 x 16 for every grid, so {1, 1} makes one cell of the whole image and {0,
    // 0} makes none. The sheet takes over the image.
    auto image = std::make_unique<sf::Image>();
    image->create(32, 16, sf::Color::Green);
    return std::make_unique<TextureSheetSFML>(std::move(image), grid, true);
}

float length(sf::Vector2f v) {
    return std::hypot(v.x, v.y);
}

// The six vertices of particle i against its transform, alpha and one cell of the sheet.
void expectVerticesOf(const Particles& particles, std::size_t i, sf::Uint8 alpha) {
    const Particles::Particle& p = particles.getParticles()[i];
    // Particle i owns the vertices 6 * i to 6 * i + 5. The pointer holds only while the particles
    // are left unchanged.
    const sf::Vertex* v = &particles.getVertices()[6 * i];
    const sf::Transform& t = p.getTransform();
    // Two triangles make the 96 x 96 square: top left, top right, bottom left, then bottom left,
    // top right, bottom right. Vertices 0 and 5 are therefore opposite corners, which the checks
    // of the diagonal and the middle rely on.
    const sf::Vector2f expected[] = {t.transformPoint(0, 0),  t.transformPoint(96, 0), t.transformPoint(0, 96),
                                     t.transformPoint(0, 96), t.transformPoint(96, 0), t.transformPoint(96, 96)};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(v[k].position.x, expected[k].x, 1e-3f);
        EXPECT_NEAR(v[k].position.y, expected[k].y, 1e-3f);
        // White leaves the texture's colours as they are, so only the alpha fades.
        EXPECT_EQ(v[k].color, sf::Color(255, 255, 255, alpha));
    }
    // The cell's corners, in the corner order.
    const sf::Vector2f tl = v[0].texCoords;
    // A remainder of 0 means that the corner lies on a cell border. With the limits below, the
    // last possible cell starts at (24, 8).
    EXPECT_EQ(std::fmod(tl.x, 8.f), 0.f);
    EXPECT_EQ(std::fmod(tl.y, 8.f), 0.f);
    EXPECT_LT(tl.x, 32.f);
    EXPECT_LT(tl.y, 16.f);
    const sf::Vector2f cell[] = {tl,
                                 tl + sf::Vector2f(8, 0),
                                 tl + sf::Vector2f(0, 8),
                                 tl + sf::Vector2f(0, 8),
                                 tl + sf::Vector2f(8, 0),
                                 tl + sf::Vector2f(8, 8)};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(v[k].texCoords, cell[k]);
    // The origin is the square's centre.
    EXPECT_NEAR(length(v[5].position - v[0].position), 96.f * std::sqrt(2.f), 1e-2f);
    const sf::Vector2f middle = (v[0].position + v[5].position) / 2.f;
    EXPECT_NEAR(middle.x, p.getPosition().x, 1e-3f);
    EXPECT_NEAR(middle.y, p.getPosition().y, 1e-3f);
}

TEST(Particles, ZoneParticlesFlyAwayTurnBackAndFade) {
    std::srand(11);
    // The sheet is declared before the particles in these tests, so it outlives the object built
    // on it.
    const auto sheet = tinySheet();
    Particles particles(*sheet);
    EXPECT_TRUE(particles.getVertices().empty());
    const sf::FloatRect zone(100, 200, 50, 40);
    particles.addParticles(6, zone, sf::seconds(2));
    ASSERT_EQ(particles.getParticles().size(), 6u);
    ASSERT_EQ(particles.getVertices().size(), 36u);
    std::vector<sf::Vector2f> start;
    std::vector<float> startDeg;
    for (std::size_t i = 0; i < 6; ++i) {
        const Particles::Particle& p = particles.getParticles()[i];
        const sf::Vector2f pos = p.getPosition();
        EXPECT_GE(pos.x, 100.f);
        EXPECT_LT(pos.x, 150.f);
        EXPECT_GE(pos.y, 200.f);
        EXPECT_LT(pos.y, 240.f);
        EXPECT_EQ(pos.x, std::floor(pos.x));
        EXPECT_EQ(p.size, sf::Vector2f(96, 96));
        EXPECT_EQ(p.getOrigin(), sf::Vector2f(48, 48));
        EXPECT_EQ(p.objDeg, std::floor(p.objDeg));
        EXPECT_GE(p.objDeg, 0.f);
        EXPECT_LT(p.objDeg, 360.f);
        // A particle starts turned by objDeg and turns back to 0 during its lifetime.
        EXPECT_FLOAT_EQ(p.getRotation(), std::fmod(p.objDeg, 360.f));
        // 25 pixels per second away from the zone's centre.
        const sf::Vector2f away = pos - sf::Vector2f(125, 220);
        // A particle placed right on the centre has no direction to fly in, so its speed is not
        // checked.
        if (length(away) > 0) {
            EXPECT_NEAR(length(p.movePerSec), 25.f, 1e-3f);
            // A cross product of 0 means that the speed is parallel to the line from the centre.
            // The positive dot product then rules out flying inwards.
            EXPECT_NEAR(p.movePerSec.x * away.y - p.movePerSec.y * away.x, 0.f, 1e-2f);
            EXPECT_GT(p.movePerSec.x * away.x + p.movePerSec.y * away.y, 0.f);
        }
        expectVerticesOf(particles, i, 255);
        start.push_back(pos);
        startDeg.push_back(p.objDeg);
    }

    // Halfway: half the starting rotation, alpha 127, 25 pixels further.
    for (int frame = 0; frame < 50; ++frame)
        particles.updateRPS(sf::Time::Zero, sf::milliseconds(20));
    // 50 frames of 20 ms make 1 s of the 2 s lifetime. Half of 255 is 127.5, cut to 127, and one
    // second of flight adds movePerSec exactly once.
    ASSERT_EQ(particles.getParticles().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Particles::Particle& p = particles.getParticles()[i];
        EXPECT_NEAR(p.getRotation(), startDeg[i] / 2.f, 1e-3f);
        const sf::Vector2f moved = start[i] + p.movePerSec;
        EXPECT_NEAR(p.getPosition().x, moved.x, 1e-3f);
        EXPECT_NEAR(p.getPosition().y, moved.y, 1e-3f);
        expectVerticesOf(particles, i, 127);
    }
    // Gone once the lifetime has passed.
    particles.updateRPS(sf::Time::Zero, sf::seconds(1));
    // The 50 frames and this second add up to exactly 2 s, so reaching the lifetime is enough for
    // removal.
    EXPECT_TRUE(particles.getParticles().empty());
    EXPECT_TRUE(particles.getVertices().empty());
}

TEST(Particles, ExpiredParticlesLeaveTheOthersInPlace) {
    std::srand(12);
    const auto sheet = tinySheet();
    Particles particles(*sheet);
    // The groups that live 1 s stand before and after the three that live 3 s, so removal has to
    // close a gap at the front as well as shorten the end.
    particles.addParticles(2, {0, 0, 100, 100}, sf::seconds(1));
    particles.addParticles(3, {500, 500, 100, 100}, sf::seconds(3));
    particles.addParticles(1, {0, 0, 100, 100}, sf::seconds(1));
    ASSERT_EQ(particles.getParticles().size(), 6u);
    std::vector<sf::Vector2f> survivors;
    std::vector<sf::Vector2f> cells;
    for (std::size_t i = 2; i < 5; ++i) {
        survivors.push_back(particles.getParticles()[i].getPosition());
        cells.push_back(particles.getVertices()[6 * i].texCoords);
    }
    // 1.5 s is past the short lifetime and half of the long one, hence the alpha of 127 below.
    particles.updateRPS(sf::Time::Zero, sf::milliseconds(1500));
    ASSERT_EQ(particles.getParticles().size(), 3u);
    ASSERT_EQ(particles.getVertices().size(), 18u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Particles::Particle& p = particles.getParticles()[i];
        EXPECT_EQ(p.lifetime, sf::seconds(3));
        EXPECT_NEAR(p.getPosition().x, survivors[i].x + p.movePerSec.x * 1.5f, 1e-3f);
        // Index i now names the former particle i + 2. Its cell must have moved along with it, or
        // the debris would change its picture when others vanish.
        EXPECT_EQ(particles.getVertices()[6 * i].texCoords, cells[i]);
        expectVerticesOf(particles, i, 127);
    }
}

TEST(Particles, TileFormPlacesOneParticlePerTile) {
    std::srand(13);
    const auto sheet = tinySheet();
    Particles particles(*sheet);
    // Includes a negative tile: {-1, 3} covers x from -96 to 0 and y from 288 to 384.
    const std::vector<sf::Vector2i> tiles{{0, 0}, {2, 1}, {-1, 3}};
    const sf::Vector2f centre(96, 96);
    particles.addParticles(tiles, centre, sf::seconds(1));
    ASSERT_EQ(particles.getParticles().size(), 3u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const sf::Vector2f pos = particles.getParticles()[i].getPosition();
        EXPECT_GE(pos.x, 96.f * tiles[i].x);
        EXPECT_LT(pos.x, 96.f * (tiles[i].x + 1));
        EXPECT_GE(pos.y, 96.f * tiles[i].y);
        EXPECT_LT(pos.y, 96.f * (tiles[i].y + 1));
        const sf::Vector2f away = pos - centre;
        const sf::Vector2f v = particles.getParticles()[i].movePerSec;
        if (length(away) > 0) {
            EXPECT_GT(v.x * away.x + v.y * away.y, 0.f);
        }
        expectVerticesOf(particles, i, 255);
    }
    particles.addParticles(std::vector<sf::Vector2i>{}, centre, sf::seconds(1));
    // Still three: an empty list of tiles adds nothing.
    EXPECT_EQ(particles.getParticles().size(), 3u);
}

TEST(Particles, DegenerateZonesAndLifetimes) {
    std::srand(14);
    const auto sheet = tinySheet({1, 1});
    Particles particles(*sheet);
    // Zones under one pixel, or of a negative size: every particle on the zone's corner.
    for (const sf::FloatRect zone :
         {sf::FloatRect(10, 20, 0, 0), sf::FloatRect(10, 20, 0.5f, 0.99f), sf::FloatRect(10, 20, -30, -4)}) {
        particles.addParticles(3, zone, sf::seconds(1));
        for (const Particles::Particle& p : particles.getParticles()) {
            EXPECT_EQ(p.getPosition(), sf::Vector2f(10, 20));
            // In the 0 x 0 zone a particle sits exactly on the centre, where normalising the
            // direction would divide 0 by 0. The speed must be finite all the same.
            EXPECT_TRUE(std::isfinite(p.movePerSec.x) && std::isfinite(p.movePerSec.y));
        }
        // Ends the 1 s lifetime, so the next zone is checked with its own particles only.
        particles.updateRPS(sf::Time::Zero, sf::seconds(1));
        EXPECT_TRUE(particles.getParticles().empty());
    }
    // One cell: the whole sheet.
    particles.addParticles(1, {0, 0, 10, 10}, sf::seconds(1));
    // Vertex 5 is the bottom right corner, so it carries the full size of the image.
    EXPECT_EQ(particles.getVertices()[5].texCoords, sf::Vector2f(32, 16));
    // Removes the particle of the cell check, which would otherwise still be there in the final
    // checks.
    particles.updateRPS(sf::Time::Zero, sf::seconds(2));
    // A lifetime of 0 or less vanishes in the update that ends the adding.
    particles.addParticles(4, {0, 0, 10, 10}, sf::Time::Zero);
    particles.addParticles(4, {0, 0, 10, 10}, sf::seconds(-1));
    particles.addParticles({{1, 1}}, {0, 0}, sf::Time::Zero);
    // No updateRPS call comes in between, so the expired particles must be gone by the time
    // addParticles returns.
    EXPECT_TRUE(particles.getParticles().empty());
    EXPECT_TRUE(particles.getVertices().empty());
}

TEST(ParticlesDeathTest, SheetWithoutCellsIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Built outside EXPECT_DEATH: a sheet with no cells can itself be created, and it is the
    // Particles constructor that has to refuse it.
    const auto sheet = tinySheet({0, 0});
    EXPECT_DEATH(Particles particles(*sheet), "getNbSheet");
}

} // namespace
