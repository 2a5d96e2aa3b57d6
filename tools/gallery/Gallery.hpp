#pragma once

// The widget gallery: pages of game widgets rendered to PNG. A page builds its widgets and layers on
// the GUI manager, advances time in scripted steps, and names the pixels that must show a colour.
// Pages register themselves (QM_GALLERY_PAGE), so a new page is one new source file.

#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <functional>
#include <string>
#include <vector>

namespace gallery {

struct Probe {
    int x;
    int y;
    sf::Color color;
    int tolerance = 2;
};

struct PageContext {
    GuiManager& manager;
    sf::Vector2f size;
    int dpi;
    // Sounds the page's widgets asked for, in order.
    const std::vector<SoundEnum>& sounds;
    // Pixels the page vouches for.
    std::vector<Probe> probes;
    // SFML drawing of the page's own: before the GUI (the land under its windows) and after it.
    std::function<void(sf::RenderTarget&)> drawBeforeGui;
    std::function<void(sf::RenderTarget&)> drawAfterGui;
    // The texts' language, as LanguageManager loads it: "french" for a page's French twin.
    std::string language = "english";
};

struct Page {
    std::string name;
    std::function<void(PageContext&)> build;
};

// Every registered page, by name.
std::vector<Page>& pages();

struct PageRegistration {
    // With `frenchTwin`, the page is also registered as "<name>-fr", built with the French texts.
    PageRegistration(const char* name, std::function<void(PageContext&)> build, bool frenchTwin = false);
};

// Run once every page is drawn, in the reverse order of their adding, while the process's globals still live: what
// pages set up once for the process (the land scene) goes there.
void atEnd(std::function<void()> release);
void runAtEnd();

// Small helpers shared by the pages.
// A caption in the standard label look, placed by its top-left corner.
void addCaption(PageContext& context, const gui::String& text, gui::Vector2f position);
// Sends a synthetic event to the GUI.
void send(PageContext& context, const sf::Event& event);
sf::Event mouseMove(int x, int y);
sf::Event mouseButton(bool pressed, int x, int y);

} // namespace gallery

#define QM_GALLERY_CONCAT2(a, b) a##b
#define QM_GALLERY_CONCAT(a, b) QM_GALLERY_CONCAT2(a, b)
#define QM_GALLERY_PAGE(name, function)                                                                                \
    static const ::gallery::PageRegistration QM_GALLERY_CONCAT(galleryPage_, __COUNTER__)(name, function)
// A page whose texts are among the longest: drawn in English and, as "<name>-fr", in French.
#define QM_GALLERY_PAGE_AND_FRENCH(name, function)                                                                     \
    static const ::gallery::PageRegistration QM_GALLERY_CONCAT(galleryPage_, __COUNTER__)(name, function, true)
