#pragma once

// The guided tutorial: four steps of seven instructions in all, each completed by one game event that the game
// reports through receiveAction. One process-wide object; nothing of it is saved, every run starts it stopped.
//
// Contract:
// - A report that is not the awaited one, or comes while the tutorial is stopped, changes nothing and rebuilds
//   nothing; it is never remembered for later.
// - While the tutorial runs, its panel is one stay-on-top layer at (0, 13 %) through which the mouse reaches what
//   lies below, except on its help and stop buttons. A restart while it is shown refills it in place; a panel the
//   GUI dropped (a scene change clears every layer) is replaced by a new one at the next updatePanel, which the
//   base scene's load makes.
// - updatePanel also frames, or highlights tiles of, the widgets of other windows the current instruction needs,
//   found by name (see TutorialRules.hpp); the windows that build those widgets call it afterwards.
// - At three positions a help page opens, centred below the panel, which stays hidden until the page closes; the
//   panel is also hidden while any window that asks for a choice (a see-only layer) hides the land's HUD.
// - Finishing the last instruction reports the success "Tutorial" and emits onClose, as "Stop tutorial" does.
// Main thread only.

#include "Tutorial/TutorialRules.hpp"

#include <gui/Panel.hpp>
#include <gui/Signal.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The events the tutorial waits for; the values are fixed.
enum class TutorialAction : std::uint32_t {
    DrillPlaced = 0,
    ChestPlaced = 1,
    InserterPlaced = 2,
    ItemsMovedToCloudStorage = 3,
    ItemsSold = 4,
    ItemsBought = 5,
    ChatMessageSent = 6,
};

class Tutorial {
public:
    using Action = TutorialAction;

    struct SubStep {
        const char* instructionId;
        Action actionNeeded;
    };

    struct Step {
        const char* titleId;
        std::vector<SubStep> subSteps;
        // Finished sub-steps, which is also the index of the awaited one.
        std::size_t indexCurrentSubStep = 0;
    };

    // The tutorial's panel: drawn on top, yet transparent to the mouse outside its "closeBtn" and "helpBtn".
    class ClickThroughPanel : public gui::Panel {
    public:
        using Ptr = std::shared_ptr<ClickThroughPanel>;

        ClickThroughPanel(const char* typeName = "Panel", bool initRenderer = true);
        ~ClickThroughPanel() override;
        static Ptr create();

        // True only inside the visible rectangle of "closeBtn" or "helpBtn"; pos is in the parent's coordinates.
        bool isMouseOnWidget(gui::Vector2f pos) const override;
        // Shown while the land's HUD is: a window that asks for a choice hides the HUD, and the panel with it, so
        // that none of that window's controls lies under the panel (the frames on them stay).
        bool updateTime(gui::Duration elapsed) override;

        // Emitted when the tutorial lets the panel go: its layer goes.
        gui::Signal onClose{"onClose"};
    };

    static Tutorial& get();

    // Starts from the first instruction, whatever the state; shows the panel and "The beginning".
    void restart();
    void receiveAction(Action action);
    // Drops, creates or refills the panel and refreshes the highlights.
    void updatePanel();

    bool isRunning() const { return m_running; }
    // (step, awaited sub-step); meaningful while running.
    TutorialPosition getPosition() const;
    const ClickThroughPanel::Ptr& getPanel() const { return m_panel; }

    // Called with every report, running or not, before anything else; an empty function removes it. Tests set
    // it, the program never does.
    void setActionObserver(std::function<void(Action)> observer) { m_actionObserver = std::move(observer); }
    // Tests only: stopped, every index 0, no panel, no observer, no close handler.
    void resetForTests();

    // Emitted when the tutorial ends or is stopped.
    gui::Signal onClose{"onClose"};

private:
    Tutorial();

    void stop();
    void openPanel();
    void fillPanel();
    void showHelpPanel();
    void updateHelpVisu();

    bool m_running = false;
    std::vector<Step> m_steps;
    std::size_t m_indexCurrentStep = 0;
    ClickThroughPanel::Ptr m_panel;
    std::function<void(Action)> m_actionObserver;
    // The current panel's handler that wraps the current instruction.
    std::uint64_t m_idSizeHandler = 0;
};
