#pragma once

// Provisional: replaced by the tutorial.
// The tutorial singleton: it never runs, so it ignores actions; restarts and panel rebuilds are counted.

#include <cstddef>
#include <functional>
#include <utility>

enum class TutorialAction {
    DrillPlaced = 0,
    ChestPlaced = 1,
    InserterPlaced = 2,
    ItemsMovedToCloudStorage = 3,
    ChatMessageSent = 6,
};

class Tutorial {
public:
    static Tutorial& get();

    void restart() { ++m_nbRestart; }
    void updatePanel() { ++m_nbUpdatePanel; }
    // The observer sees every action first; tests set it, the program never does.
    void receiveAction(TutorialAction action) {
        if (m_actionObserver)
            m_actionObserver(action);
    }
    // An empty function removes the observer.
    void setActionObserver(std::function<void(TutorialAction)> observer) { m_actionObserver = std::move(observer); }

    std::size_t getNbRestart() const { return m_nbRestart; }
    std::size_t getNbUpdatePanel() const { return m_nbUpdatePanel; }

private:
    std::size_t m_nbRestart = 0;
    std::size_t m_nbUpdatePanel = 0;
    std::function<void(TutorialAction)> m_actionObserver;
};
