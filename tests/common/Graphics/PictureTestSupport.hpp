#pragma once

// Small pictures made by the tests themselves, and a fresh folder per test to hold them.

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace picture_test {

inline std::unique_ptr<sf::Image> makeImage(unsigned int width, unsigned int height,
                                            sf::Color color = sf::Color::White) {
    auto image = std::make_unique<sf::Image>();
    image->create(width, height, color);
    return image;
}

inline void writePng(const std::filesystem::path& path, unsigned int width, unsigned int height) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(makeImage(width, height)->saveToFile(path.string())) << path;
}

// The text of the runtime error f raises, or "no error".
template <class F> std::string errorOf(const F& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// A folder of its own for the running test, removed afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            std::filesystem::temp_directory_path() / ("qm_pictures_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    const std::filesystem::path& folder() const { return m_folder; }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

} // namespace picture_test
