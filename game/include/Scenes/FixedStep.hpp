#pragma once

// The fixed-step accounting of a scene's frame loop: real time received and not yet simulated, read from a
// clock the scene was given. Time that passes while paused is dropped; every due step runs, with no cap.

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

#include <cstdint>

// The time source of a scene, started when the scene is constructed.
class SceneClock {
public:
    virtual ~SceneClock() = default;
    virtual sf::Time getElapsedTime() const = 0;
};

class RealSceneClock : public SceneClock {
public:
    sf::Time getElapsedTime() const override { return m_clock.getElapsedTime(); }

private:
    sf::Clock m_clock;
};

// A clock moved by hand, for tests.
class ManualSceneClock : public SceneClock {
public:
    sf::Time getElapsedTime() const override { return m_now; }
    void advance(sf::Time time) { m_now += time; }

private:
    sf::Time m_now;
};

class FixedStep {
public:
    explicit FixedStep(sf::Time step) : m_step(step) {}

    // Takes the clock's reading at the start of a frame and gives the frame time (the time since the previous
    // reading). Unless paused, that time joins the lag.
    sf::Time beginFrame(sf::Time now, bool paused);
    // Takes one step out of the lag when a whole step is due (never while paused).
    bool takeStep(bool paused);
    // The steps due now, all taken out of the lag.
    std::uint32_t takeDueSteps(bool paused);

    sf::Time getLag() const { return m_lag; }
    sf::Time getPreviousTime() const { return m_previousTime; }

private:
    sf::Time m_step;
    sf::Time m_lag;
    sf::Time m_previousTime;
};
