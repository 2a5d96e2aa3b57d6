/*
 * Checks typed signals: which argument shapes a handler may take, how connecting, disconnecting
 * and disabling affect an emission, and how a widget finds a signal by name. Handlers run in the
 * order they were connected and write into local vectors or counters, which the test compares
 * afterwards. Free-standing signals are emitted with a null widget; the last test emits from a
 * Panel owned by a Gui, because it is about lifetime.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Exception.hpp"
#include "gui/Panel.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {
struct Record {
    int amount = 0;
};

TEST(Signal, BoundArgumentsThenValueOrNothing) {
    gui::SignalTyped<Record> signal{"onRecord"};
    std::vector<std::string> calls;
    int counter = 0;
    signal.connect([&](const Record& r) { calls.push_back("value" + std::to_string(r.amount)); });
    signal.connect([&] { calls.push_back("nothing"); });
    // Bound arguments come before the emitted value: 100 is bound and the record holds 7, so this
    // handler adds "107".
    signal.connect([&](int bound, const Record& r) { calls.push_back(std::to_string(bound + r.amount)); }, 100);
    // Without std::ref the handler would increment a stored copy and counter would stay 0.
    signal.connect([](int& c) { ++c; }, std::ref(counter));
    std::string copied = "before";
    signal.connect([&](const std::string& s) { calls.push_back(s); }, copied);
    copied = "after"; // bound arguments are stored by value
    EXPECT_TRUE(signal.emit(nullptr, Record{7}));
    EXPECT_EQ(calls, (std::vector<std::string>{"value7", "nothing", "107", "before"}));
    EXPECT_EQ(counter, 1);
}

TEST(Signal, IdsAreUniqueAndDisconnectWorks) {
    gui::Signal a{"a"};
    gui::SignalUInt b{"b"};
    const auto id1 = a.connect([] {});
    const auto id2 = b.connect([](unsigned) {});
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id1, id2);
    // Ids are unique across signals, so an id handed out by b matches nothing in a and leaves its
    // handler connected.
    EXPECT_FALSE(a.disconnect(id2));
    EXPECT_TRUE(a.disconnect(id1));
    // With its only handler gone, the signal reports false.
    EXPECT_FALSE(a.emit(nullptr));
    b.disconnectAll();
    EXPECT_FALSE(b.emit(nullptr, 1u));
}

TEST(Signal, DisabledSignalEmitsNothing) {
    gui::SignalBool signal{"onAskEnabled"};
    int calls = 0;
    signal.connect([&] { ++calls; });
    signal.setEnabled(false);
    EXPECT_FALSE(signal.emit(nullptr, true));
    signal.setEnabled(true);
    EXPECT_TRUE(signal.emit(nullptr, true));
    EXPECT_EQ(calls, 1);
}

TEST(Signal, ChangesDuringEmission) {
    gui::Signal signal{"onChange"};
    std::vector<int> calls;
    // Captured by reference below, since the id is only known after the first handler has been
    // connected.
    std::uint64_t second = 0;
    signal.connect([&] {
        calls.push_back(1);
        signal.disconnect(second);
        signal.connect([&] { calls.push_back(3); });
    });
    second = signal.connect([&] { calls.push_back(2); });
    signal.emit(nullptr);
    // Handler 1 disconnects handler 2 before its turn, and the handler it adds waits for the next
    // emission.
    EXPECT_EQ(calls, (std::vector<int>{1}));
    calls.clear();
    signal.emit(nullptr);
    // The second emission runs the 3 added by the first; the further one added now has to wait
    // again.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(Signal, ValueTypesOfTheGame) {
    gui::SignalTyped<std::vector<sf::Vector2i>> path{"onPath"};
    gui::SignalTyped<std::optional<std::uint64_t>> index{"onIndex"};
    gui::SignalTyped<std::shared_ptr<const Record>> record{"onRecord"};
    std::size_t seen = 0;
    path.connect([&](const std::vector<sf::Vector2i>& p) { seen += p.size(); });
    index.connect([&](const std::optional<std::uint64_t>& i) { seen += i.value_or(0); });
    record.connect([&](const std::shared_ptr<const Record>& r) { seen += static_cast<std::size_t>(r->amount); });
    path.emit(nullptr, {{1, 2}, {3, 4}});
    index.emit(nullptr, std::uint64_t{10});
    record.emit(nullptr, std::make_shared<const Record>(Record{100}));
    // Two path points, index 10 and amount 100 give 2 + 10 + 100 = 112, so a handler that was
    // skipped or run twice would show.
    EXPECT_EQ(seen, 112u);
}

TEST(Signal, CopiesKeepNameAndDropHandlers) {
    gui::Signal original{"onExit"};
    original.connect([] {});
    const gui::Signal copy = original;
    EXPECT_EQ(copy.getName(), "onExit");
    EXPECT_FALSE(copy.hasHandlers());
}

TEST(Signal, WidgetLooksSignalsUpWithoutRegardToCase) {
    auto panel = gui::Panel::create();
    EXPECT_EQ(&panel->getSignal("clicked"), &panel->onClick);
    EXPECT_EQ(&panel->getSignal("SIZECHANGED"), &panel->onSizeChange);
    try {
        panel->getSignal("Exploded");
        // Reached only if the lookup did not throw; the message must then name both the missing
        // signal and the widget type.
        FAIL();
    } catch (const gui::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Exploded"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Panel"), std::string::npos);
    }
}

TEST(Signal, EmitterDestroyedByItsOwnHandler) {
    gui::Gui gui;
    gui.setSize({100, 100});
    auto panel = gui::Panel::create();
    gui.add(panel);
    std::weak_ptr<gui::Panel> weak = panel;
    bool laterRan = false;
    panel->onSizeChange.connect([&] { gui.removeAllWidgets(); });
    panel->onSizeChange.connect([&] { laterRan = !weak.expired(); });
    // Once panel is reset the Gui holds the only owning pointer, so raw stays usable until the
    // first handler empties the Gui. The emission itself must then keep the panel alive for the
    // second handler.
    gui::Panel* raw = panel.get();
    panel.reset();
    raw->onSizeChange.emit(raw, {1, 1});
    EXPECT_TRUE(laterRan);
    EXPECT_TRUE(weak.expired());
}
} // namespace
