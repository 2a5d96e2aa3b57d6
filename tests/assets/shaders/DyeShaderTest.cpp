// Compiles the dye shaders with SFML under a display and checks what they draw.
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kShaders = build_paths::binaryDir() / "run" / "data" / "shaders";

// Left quarter transparent, the rest a colour ramp in x and y.
sf::Image sample() {
    sf::Image image;
    // Columns 0 to 15 keep this transparent fill. In the rest, red runs from 64 to 252 and green
    // from 255 down to 66, so neither overflows a byte.
    image.create(64, 64, sf::Color::Transparent);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 16; x < 64; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 4), static_cast<sf::Uint8>(255 - y * 3), 128, 255));
    return image;
}

// Renders the texture off screen and copies the result back to an image. A null shader draws it
// plainly, which gives the reference for the dyed versions.
sf::Image draw(const sf::Texture& texture, const sf::Shader* shader) {
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(64, 64));
    target.clear(sf::Color::Transparent);
    sf::RenderStates states;
    states.shader = shader;
    target.draw(sf::Sprite(texture), states);
    // display() finishes the render texture; it must come before its contents are read.
    target.display();
    return target.getTexture().copyToImage();
}

class ShadersSfmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !sf::Shader::isAvailable())
            GTEST_SKIP() << "no display with shader support";
    }
};

TEST_F(ShadersSfmlTest, DyesCompileTakeTheirUniformsAndKeepTransparency) {
    struct Dye {
        const char* file;
        std::function<void(sf::Shader&)> uniforms;
    };
    const Dye dyes[] = {
        {"red.frag", [](sf::Shader&) {}},
        {"multicolor.frag", [](sf::Shader&) {}},
        {"distortion.frag",
         [](sf::Shader& s) {
             s.setUniform("time", 1.3f);
             s.setUniform("amplitude", 0.05f);
             s.setUniform("frequency", 2.f);
         }},
        {"glitchy.frag", [](sf::Shader& s) { s.setUniform("time", 0.9f); }},
    };
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(sample()));
    const sf::Image plain = draw(texture, nullptr);
    for (const Dye& dye : dyes) {
        std::ostringstream errors;
        // SFML writes compile errors and unknown uniform names to sf::err(), so it is redirected
        // to a local stream while the shader loads and takes its uniforms.
        std::streambuf* previous = sf::err().rdbuf(errors.rdbuf());
        sf::Shader shader;
        const bool loaded = shader.loadFromFile((kShaders / "minimal.vert").string(), (kShaders / dye.file).string());
        if (loaded) {
            shader.setUniform("texture", sf::Shader::CurrentTexture);
            dye.uniforms(shader);
        }
        // Restored before the assertions, because a failed ASSERT leaves the test and would leave
        // sf::err() pointing at a destroyed buffer.
        sf::err().rdbuf(previous);
        ASSERT_TRUE(loaded) << dye.file << ": " << errors.str();
        // Loading can succeed while a uniform is rejected with a message, so the log must be empty
        // too.
        EXPECT_EQ(errors.str(), "") << dye.file;

        const sf::Image dyed = draw(texture, &shader);
        int changed = 0;
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x) {
                if (x < 16) {
                    EXPECT_EQ(dyed.getPixel(x, y).a, 0) << dye.file << " at " << x << "," << y;
                }
                changed += dyed.getPixel(x, y) != plain.getPixel(x, y);
            }
        // More than 512 of the 4096 pixels must differ from the plain drawing, so a dye that
        // changes next to nothing fails.
        EXPECT_GT(changed, 64 * 8) << dye.file;
    }
}

} // namespace
