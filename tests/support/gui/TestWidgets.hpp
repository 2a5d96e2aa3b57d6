/*
 * Drives a GUI with hand-made SFML events and records what its widgets receive. The event builders
 * make the input, the GUI routes it, and the log widget appends lines to a vector the test owns,
 * so several widgets sharing one vector show the order of calls across them. Public flags and
 * callbacks let a test choose a widget's answers and run code inside a slot.
 */
#pragma once

#include "gui/Container.hpp"
#include "gui/Gui.hpp"
#include "gui/Widget.hpp"

#include <SFML/Window/Event.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace gui_support {
// A widget that logs every slot call, as "name:slot" or "name:slot(x,y)".
class LogWidget : public gui::Widget {
public:
    using Ptr = std::shared_ptr<LogWidget>;

    // The log is kept by reference, so the vector must outlive this widget and its clones.
    LogWidget(std::string id, std::vector<std::string>& log)
        : gui::Widget("LogWidget", true), m_id(std::move(id)), m_log(log) {}

    static Ptr create(const std::string& id, std::vector<std::string>& log, gui::Layout2d size = {50, 50},
                      gui::Layout2d position = {0, 0}) {
        auto w = std::make_shared<LogWidget>(id, log);
        w->setSize(size);
        w->setPosition(position);
        return w;
    }

    gui::Widget::Ptr clone() const override { return std::make_shared<LogWidget>(*this); }

    // The press is logged before the base class and onPress run, so lines they cause come after
    // it. The flag is read last, which lets onPress decide the result.
    bool leftMousePressed(gui::Vector2f pos) override {
        logPos("press", pos);
        gui::Widget::leftMousePressed(pos);
        if (onPress)
            onPress();
        return dragging;
    }
    void leftMouseReleased(gui::Vector2f pos) override {
        logPos("release", pos);
        if (onRelease)
            onRelease();
    }
    void rightMousePressed(gui::Vector2f pos) override { logPos("rpress", pos); }
    void rightMouseReleased(gui::Vector2f pos) override { logPos("rrelease", pos); }
    // Here the base runs first, so anything it logs through these overrides precedes the move
    // line.
    void mouseMoved(gui::Vector2f pos) override {
        gui::Widget::mouseMoved(pos);
        logPos("move", pos);
    }
    // The fraction of the delta is cut off: 1.5 gives scroll1 and -0.5 gives scroll0. Returning
    // true claims the wheel event.
    bool scrolled(float delta, gui::Vector2f pos, bool) override {
        logPos("scroll" + std::to_string(static_cast<int>(delta)), pos);
        return true;
    }
    void keyPressed(const gui::Event::KeyEvent& event) override {
        m_log.push_back(m_id + ":key" + std::to_string(static_cast<int>(event.code)));
        if (onKey)
            onKey();
    }
    bool canHandleKeyPress(const gui::Event::KeyEvent&) override { return handlesKeys; }
    void textEntered(char32_t c) override { m_log.push_back(m_id + ":text" + std::to_string(static_cast<int>(c))); }
    bool takesTextInput() const override { return textInput; }
    void mouseEnteredWidget() override {
        gui::Widget::mouseEnteredWidget();
        m_log.push_back(m_id + ":enter");
    }
    void mouseLeftWidget() override {
        gui::Widget::mouseLeftWidget();
        m_log.push_back(m_id + ":leave");
    }
    void leftMouseButtonNoLongerDown() override {
        gui::Widget::leftMouseButtonNoLongerDown();
        m_log.push_back(m_id + ":notdown");
    }
    void draw(gui::BackendRenderTarget&, gui::RenderStates) const override {}

    bool dragging = false;
    bool handlesKeys = false;
    bool textInput = false;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onKey;

private:
    // Rounds to the nearest integer, halves away from zero: slot press at (12.5, 7.2) on a widget
    // with id a gives a:press(13,7).
    void logPos(const std::string& slot, gui::Vector2f pos) {
        m_log.push_back(m_id + ":" + slot + "(" + std::to_string(static_cast<int>(std::lround(pos.x))) + "," +
                        std::to_string(static_cast<int>(std::lround(pos.y))) + ")");
    }

    std::string m_id;
    std::vector<std::string>& m_log;
};

inline sf::Event mouseMove(int x, int y) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {x, y};
    return e;
}

inline sf::Event mouseButton(bool pressed, int x, int y, sf::Mouse::Button button = sf::Mouse::Left) {
    sf::Event e{};
    e.type = pressed ? sf::Event::MouseButtonPressed : sf::Event::MouseButtonReleased;
    e.mouseButton = {button, x, y};
    return e;
}

inline sf::Event wheel(float delta, int x, int y) {
    sf::Event e{};
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, x, y};
    return e;
}

// The values after the code are alt, control, shift and system, so shift is the only modifier a
// test can set.
inline sf::Event key(sf::Keyboard::Key code, bool shift = false) {
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key = {code, false, false, shift, false};
    return e;
}

inline sf::Event text(char32_t c) {
    sf::Event e{};
    e.type = sf::Event::TextEntered;
    e.text.unicode = c;
    return e;
}

// Both events are sent before the results are combined: a single && expression would skip the
// release when the press was not handled.
inline bool click(gui::Gui& gui, int x, int y) {
    const bool pressed = gui.handleEvent(mouseButton(true, x, y));
    const bool released = gui.handleEvent(mouseButton(false, x, y));
    return pressed && released;
}
} // namespace gui_support
