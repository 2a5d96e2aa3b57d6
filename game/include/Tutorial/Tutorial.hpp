#pragma once

// Provisional: replaced by the tutorial.
// The tutorial singleton: it never runs, so it ignores actions; restarts and panel rebuilds are counted.

#include <cstddef>

enum class TutorialAction { DrillPlaced, ChestPlaced, InserterPlaced };

class Tutorial {
public:
    static Tutorial& get();

    void restart() { ++m_nbRestart; }
    void updatePanel() { ++m_nbUpdatePanel; }
    void receiveAction(TutorialAction) {}

    std::size_t getNbRestart() const { return m_nbRestart; }
    std::size_t getNbUpdatePanel() const { return m_nbUpdatePanel; }

private:
    std::size_t m_nbRestart = 0;
    std::size_t m_nbUpdatePanel = 0;
};
