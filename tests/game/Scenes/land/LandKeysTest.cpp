// The keyboard shortcuts with the left Control key's state given by the test.
#include "Scenes/LandKeys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each override appends one word to log, so comparing log with a list checks which actions ran,
// how often and in what order. visiting and paused must be set before the key is pressed.
class Actions : public LandKeyActions {
public:
    bool visiting = false;
    bool paused = false;
    std::vector<std::string> log;
    bool isVisiting() const override { return visiting; }
    bool isPaused() const override { return paused; }
    void saveOnServer() override { log.push_back("save"); }
    void toggleDetailedMode() override { log.push_back("detailed"); }
    void toggleDebugMode() override { log.push_back("debug"); }
    void togglePause() override { log.push_back("pause"); }
    void stepOnce() override { log.push_back("step"); }
};

// k{} clears the other modifier flags, so only the code and the event's own control flag differ
// between cases.
sf::Event::KeyEvent key(sf::Keyboard::Key code, bool control = false) {
    sf::Event::KeyEvent k{};
    k.code = code;
    k.control = control;
    return k;
}

// leftControl and eventControl are separate because the event's flag is also set by the right
// Control key. In the third row eventControl is true and leftControl false, and nothing may be
// saved.
TEST(LandKeys, each_shortcut_under_its_condition) {
    const struct {
        const char* name;
        sf::Keyboard::Key code;
        bool leftControl;
        bool eventControl;
        bool visiting;
        bool paused;
        std::vector<std::string> expected;
    } cases[] = {
        {"S with the left Control key", sf::Keyboard::S, true, true, false, false, {"save"}},
        {"S alone", sf::Keyboard::S, false, false, false, false, {}},
        {"S with only the right Control key", sf::Keyboard::S, false, true, false, false, {}},
        {"S with the left Control key on a visited land", sf::Keyboard::S, true, true, true, false, {}},
        {"I", sf::Keyboard::I, false, false, false, false, {"detailed"}},
        {"F3", sf::Keyboard::F3, false, false, false, false, {"debug"}},
        {"Space", sf::Keyboard::Space, false, false, false, true, {"pause"}},
        {"Right while running", sf::Keyboard::Right, false, false, false, false, {}},
        {"Right while paused", sf::Keyboard::Right, false, false, false, true, {"step"}},
        {"another key", sf::Keyboard::A, true, true, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Actions a;
        a.visiting = c.visiting;
        a.paused = c.paused;
        // A fresh Actions per row keeps log free of earlier calls. The lambda stands for the query
        // of the real keyboard, so the row decides the left Control key's state.
        LandKeys::keyPressed(key(c.code, c.eventControl), a, [&] { return c.leftControl; });
        EXPECT_EQ(a.log, c.expected);
    }
}

} // namespace
