/*
 * Tracks progress through a fixed list of steps, whose sub-steps each wait for one action. Game
 * code reports actions to receiveAction, which moves on only when the awaited one arrives, then
 * refreshes the panel and the help page. While m_running is true the indexes point to an existing
 * sub-step, and restart sets them back to the beginning.
 */
#include "Tutorial/Tutorial.hpp"

#include "Core/Success.hpp"
#include "Utils/TextId.h"

namespace {

// Kept whole on one line, as the language files spell it.
constexpr const char* sellInstruction =
    QM_TEXT_ID("Go to the market place, under the auto market section. Make a automatic sale with with your items.");

} // namespace

Tutorial& Tutorial::get() {
    static Tutorial tutorial;
    return tutorial;
}

// Positions in this table are what the help page and the highlight rules are chosen by, so
// inserting or moving an entry shifts what they match.
Tutorial::Tutorial()
    : m_steps{
          {QM_TEXT_ID("Produce"),
           {{QM_TEXT_ID("Go to build mode and place a drill near resources."), Action::DrillPlaced},
            {QM_TEXT_ID("Place a chest right next to the drill."), Action::ChestPlaced},
            {QM_TEXT_ID("Place an inserter between the drill and the chest."), Action::InserterPlaced}}},
          {QM_TEXT_ID("Sell"),
           {{QM_TEXT_ID("Wait and move items from the chest to the cloud storage."), Action::ItemsMovedToCloudStorage},
            {sellInstruction, Action::ItemsSold}}},
          {QM_TEXT_ID("Buy"), {{QM_TEXT_ID("Buy any item from the market."), Action::ItemsBought}}},
          {QM_TEXT_ID("Chat"), {{QM_TEXT_ID("Introduce yourself in the chat."), Action::ChatMessageSent}}},
      } {}

TutorialPosition Tutorial::getPosition() const {
    // After the last step the index equals the number of steps, 4 here, and there is no sub-step
    // to read.
    if (m_indexCurrentStep >= m_steps.size())
        return {m_indexCurrentStep, 0};
    return {m_indexCurrentStep, m_steps[m_indexCurrentStep].indexCurrentSubStep};
}

void Tutorial::restart() {
    m_running = true;
    m_indexCurrentStep = 0;
    for (Step& step : m_steps)
        step.indexCurrentSubStep = 0;
    // Opens the panel when it has no layer, refills it otherwise.
    updatePanel();
    showHelpPanel();
}

void Tutorial::receiveAction(Action action) {
    // Called before the running test, so the observer also hears actions made outside the
    // tutorial.
    if (m_actionObserver)
        m_actionObserver(action);
    if (!m_running)
        return;
    Step& step = m_steps[m_indexCurrentStep];
    // An action done ahead of its turn is not remembered: a chest placed before the drill has to
    // be placed again.
    if (step.subSteps[step.indexCurrentSubStep].actionNeeded != action)
        return;
    ++step.indexCurrentSubStep;
    if (step.indexCurrentSubStep == step.subSteps.size()) {
        ++m_indexCurrentStep;
        if (m_indexCurrentStep == m_steps.size()) {
            // Cleared before updatePanel below, which then closes the panel. onClose is emitted
            // first, while m_panel is still set.
            m_running = false;
            Success::get().receiveSuccess("Tutorial");
            onClose.emit(m_panel.get());
        }
    }
    updatePanel();
    showHelpPanel();
}

void Tutorial::stop() {
    m_running = false;
    updatePanel();
    onClose.emit(nullptr);
}

void Tutorial::resetForTests() {
    onClose.disconnectAll();
    m_idSizeHandler = 0;
    m_running = false;
    m_indexCurrentStep = 0;
    for (Step& step : m_steps)
        step.indexCurrentSubStep = 0;
    m_panel.reset();
    m_actionObserver = {};
}
