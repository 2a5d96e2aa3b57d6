/*
 * Banks unpaused frame time in m_lag and pays it out in steps of m_step; beginFrame comes first in
 * a frame, then takeStep or takeDueSteps.
 */
#include "Scenes/FixedStep.hpp"

sf::Time FixedStep::beginFrame(sf::Time now, bool paused) {
    const sf::Time frameTime = now - m_previousTime;
    if (!paused)
        m_lag += frameTime;
    // Moves on while paused too, so paused time is not banked on resume.
    m_previousTime = now;
    return frameTime;
}

bool FixedStep::takeStep(bool paused) {
    // With a step of zero m_lag would not shrink and takeDueSteps would loop for ever.
    if (paused || m_step <= sf::Time::Zero || m_lag < m_step)
        return false;
    m_lag -= m_step;
    return true;
}

std::uint32_t FixedStep::takeDueSteps(bool paused) {
    std::uint32_t steps = 0;
    while (takeStep(paused))
        ++steps;
    return steps;
}
