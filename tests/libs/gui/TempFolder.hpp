#pragma once

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace gui_test {
// A folder of its own per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        m_path = std::filesystem::temp_directory_path() /
                 ("gui_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));

        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    std::string file(const std::string& name) const { return (m_path / name).string(); }

    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }

    // A w x h PNG: opaque red, with a transparent top-left pixel and a blue right half.
    std::string png(const std::string& name, unsigned int w, unsigned int h) const {
        sf::Image image;
        image.create(w, h, sf::Color::Red);
        for (unsigned int y = 0; y < h; ++y)
            for (unsigned int x = w / 2; x < w; ++x)
                image.setPixel(x, y, sf::Color::Blue);
        image.setPixel(0, 0, sf::Color::Transparent);
        image.saveToFile(file(name));
        return file(name);
    }

private:
    std::filesystem::path m_path;
};
} // namespace gui_test
