// The loading queue without a window: what the screen shows, how the queue grows, one task started
// per step and the tasks a frame's budget runs, abandoning from inside a task, the once-per-run bookkeeping and the
// retired queues. The same file is also built with the queue under -fsanitize=address,undefined (the tests
// game.core.asan.*): the abandon cases then fail on any use of a freed task.

#include "Core/LoadingQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Makes a task that ends in its first call. The counter is held by pointer, so it must outlive any
// step that runs the task; null means no counting.
LoadingTask finishing(const std::string& message, int* runs = nullptr) {
    return LoadingTask{[runs](LoadingTask& t) {
                           if (runs)
                               ++*runs;
                           t.fnFinished = true;
                       },
                       message};
}

// What one frame should show, before its step is taken.
struct ShownRow {
    std::string message;
    std::string text;
    unsigned int value;
};

TEST(LoadingQueue, StartTasksShowTheirMessagesAtThirds) {
    LoadingQueue queue;
    queue.start();
    queue.append(finishing("Loading textures"));
    queue.append(finishing("Loading textures"));
    queue.append(finishing("Loading first scene"));

    const std::vector<ShownRow> expected{
        {"Loading textures", "0.00%", 0}, {"Loading textures", "33.33%", 33}, {"Loading first scene", "66.67%", 66}};
    // The text is rounded but the bar's value is cut: 2 of 3 gives "66.67%" and 66. The screen is
    // read before the step, so it describes the task about to run, and step() returns true just
    // for the last one.
    for (std::size_t frame = 0; frame < expected.size(); ++frame) {
        SCOPED_TRACE(frame);
        const LoadingQueue::Shown shown = queue.shown();
        EXPECT_EQ(shown.messageId, expected[frame].message);
        EXPECT_EQ(shown.barText, expected[frame].text);
        EXPECT_EQ(shown.barValue, expected[frame].value);
        EXPECT_EQ(queue.step(), frame + 1 == expected.size());
    }
    queue.stop();
    EXPECT_FALSE(queue.isLoading());
    EXPECT_EQ(queue.size(), 0u);
}

TEST(LoadingQueue, ProgressTextIsSinglePrecisionWithTwoDecimals) {
    struct Row {
        std::size_t index, total;
        const char* text;
    };
    // The text is the count of ended tasks over the total, so 5 of 9 gives 55.56% and 11 of 12
    // gives 91.67%.
    for (const Row& row : {Row{0, 3, "0.00%"}, Row{1, 3, "33.33%"}, Row{2, 3, "66.67%"}, Row{5, 9, "55.56%"},
                           Row{5, 6, "83.33%"}, Row{11, 12, "91.67%"}, Row{1, 7, "14.29%"}})
        EXPECT_EQ(progressText(row.index, row.total), row.text) << row.index << "/" << row.total;
}

// A first opening: four once-per-run tasks and two per-land ones; the world map's reply appends three
// (6 to 9), the end of the land task three more (9 to 12).
TEST(LoadingQueue, FirstOpeningGrowsFromSixToNineToTwelve) {
    LoadingQueue queue;
    queue.start();
    for (const char* m : {"Loading data", "Loading successes", "Loading musics"})
        queue.append(finishing(m), true);
    queue.append(
        LoadingTask{
            [&queue](LoadingTask& t) {
                // Taken before the pushes, so the mark covers just the new tasks: the size is 6
                // here, and tasks 6, 7 and 8 become once-per-run work. Taken after them, it would
                // mark nothing.
                const std::size_t first = queue.size();
                // These land at the end of the queue, behind the two land tasks already waiting,
                // which is why the land's request runs before them in the expected order.
                for (const char* m : {"World map loading textures", "World map loading tiles", "World map init"})
                    queue.tasks().push_back(finishing(m));
                queue.markOncePerRunFrom(first);
                t.fnFinished = true;
            },
            "Get world map fom server"},
        true);
    queue.append(finishing("Start ambient"));
    int polls = 0;
    queue.append(LoadingTask{[&polls, &queue](LoadingTask& t) {
                                 t.message = "Offline computation (this can be long)";
                                 t.fnWaiting = true;
                                 // The task stays current while this is polled, once per step. The
                                 // first two polls return with nothing changed; the third appends
                                 // the scene's tasks and ends the wait.
                                 t.fnWait = [&polls, &queue](LoadingTask& w) {
                                     if (++polls < 3)
                                         return;
                                     for (const char* m : {"Scene main loading", "Loading save file", "Load settings"})
                                         queue.tasks().push_back(finishing(m));
                                     w.fnWaiting = false;
                                     w.fnFinished = true;
                                 };
                             },
                             "Get map fom server"});

    std::vector<std::size_t> totals;
    std::vector<std::string> messages;
    int frames = 0;
    bool done = false;
    // The cap of 100 frames turns a queue that never ends into a failed assertion instead of a
    // hang. A good run takes 14.
    while (!done && frames++ < 100) {
        // Recorded before the step, so growth made by a task appears one frame later: the task at
        // index 3 appends, and totals[4] is the first to read 9.
        totals.push_back(queue.size());
        messages.push_back(queue.shown().messageId);
        if (queue.index() == 5) {
            // Holds in each of the three frames spent on this task, since the last three tasks are
            // appended in its final poll, after the text was read.
            EXPECT_EQ(queue.shown().barText, "55.56%");
        }
        done = queue.step();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(totals.front(), 6u);
    EXPECT_EQ(totals[4], 9u); // after the world map's task
    EXPECT_EQ(totals.back(), 12u);
    // Three polls fit in three frames because the step that runs fn also makes the first call to
    // fnWait.
    EXPECT_EQ(polls, 3);
    // The land's task is listed under its first message once, then twice under the message its fn
    // set, as it is polled over two more frames.
    const std::vector<std::string> order{"Loading data",
                                         "Loading successes",
                                         "Loading musics",
                                         "Get world map fom server",
                                         "Start ambient",
                                         "Get map fom server",
                                         "Offline computation (this can be long)",
                                         "Offline computation (this can be long)",
                                         "World map loading textures",
                                         "World map loading tiles",
                                         "World map init",
                                         "Scene main loading",
                                         "Loading save file",
                                         "Load settings"};
    EXPECT_EQ(messages, order);
}

TEST(LoadingQueue, OneFnStartsPerFrame) {
    LoadingQueue queue;
    queue.start();
    int runs = 0;
    for (int i = 0; i < 4; ++i)
        queue.append(finishing("Loading textures", &runs));
    // Calls step() and not stepWithin(), so even tasks that end at once take a frame each.
    for (int frame = 1; frame <= 4; ++frame) {
        queue.step();
        EXPECT_EQ(runs, frame);
        EXPECT_EQ(queue.index(), static_cast<std::size_t>(frame));
    }
}

TEST(LoadingQueue, TasksThatFinishAtOnceShareAFrameUntilOneWaits) {
    LoadingQueue queue;
    queue.start();
    int runs = 0;
    bool replied = false;
    for (int i = 0; i < 8; ++i)
        queue.append(finishing("Loading textures", &runs));
    LoadingTask request{[](LoadingTask& t) { t.fnWaiting = true; }, "Get world map fom server"};
    // Ends the task through fnFinished alone; fnWaiting is left true, and the queue still moves
    // on.
    request.fnWait = [&replied](LoadingTask& t) { t.fnFinished = replied; };
    queue.append(request);
    queue.append(finishing("World map init", &runs));

    // The ten seconds are an upper limit and not a wait: the call returns as soon as it meets the
    // waiting task.
    EXPECT_FALSE(queue.stepWithin(std::chrono::seconds(10)));
    EXPECT_EQ(runs, 8) << "the eight trivial tasks in one frame";
    EXPECT_EQ(queue.index(), 8u) << "stopped at the task that waits";
    // Eight of ten tasks have ended; the waiting one does not count.
    EXPECT_EQ(queue.shown().barText, "80.00%");
    EXPECT_FALSE(queue.stepWithin(std::chrono::seconds(10)));
    EXPECT_EQ(queue.index(), 8u);
    // The reply arrives: the task and the next one end in that frame.
    replied = true;
    // Returns true because the request and the task behind it were the last two. The ninth run is
    // that final task, as the request does not count itself.
    EXPECT_TRUE(queue.stepWithin(std::chrono::seconds(10)));
    EXPECT_EQ(runs, 9);
}

TEST(LoadingQueue, ASpentBudgetOrAnAbandonEndsTheFramesSteps) {
    LoadingQueue queue;
    queue.start();
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        queue.append(finishing("Loading textures", &runs));
    // A budget spent by the first task: one task a frame, as step() does.
    EXPECT_FALSE(queue.stepWithin(std::chrono::steady_clock::duration::zero()));
    EXPECT_EQ(runs, 1);
    // Replaces the fn of the task that is now current. It finishes before abandoning, so the queue
    // has a finished task and plenty of budget, and has to notice the abandon itself to leave the
    // third task alone.
    queue.tasks()[1].fn = [&queue, &runs](LoadingTask& t) {
        ++runs;
        t.fnFinished = true;
        queue.abandon();
    };
    EXPECT_FALSE(queue.stepWithin(std::chrono::seconds(10)));
    EXPECT_EQ(runs, 2) << "nothing runs after the abandon";
    EXPECT_FALSE(queue.isLoading());
}

TEST(LoadingQueue, UnfinishedTaskKeepsTheScreenAndRunsItsFnOnce) {
    LoadingQueue queue;
    queue.start();
    int runs = 0;
    // Sets neither fnFinished nor fnWaiting, as a task does whose end comes from a callback
    // elsewhere. The queue must keep it current without starting it again.
    queue.append(LoadingTask{[&runs](LoadingTask&) { ++runs; }, "Loading data"});
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(queue.step());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.index(), 0u);
    EXPECT_TRUE(queue.isLoading());
}

TEST(LoadingQueue, StartDuringALoadingKeepsTheQueueAndItsIndex) {
    LoadingQueue queue;
    queue.start();
    queue.append(finishing("Stop ambient"));
    queue.append(finishing("Loading login scene"));
    queue.step();
    // Had this cleared the queue, the size would be 1 and the index 0 below. Instead the third
    // task joins the two already there, one of them done.
    queue.start();
    queue.append(finishing("Start ambient"));
    EXPECT_EQ(queue.index(), 1u);
    EXPECT_EQ(queue.size(), 3u);
}

// The abandoning task goes on using itself after the abandon, and the next loading is queued from
// inside it: the old queue must outlive the call, and the step must not advance the new one.
TEST(LoadingQueue, AbandonFromInsideFnKeepsTheRunningTaskAlive) {
    LoadingQueue queue;
    queue.start();
    queue.append(LoadingTask{[&queue](LoadingTask& self) {
                                 queue.abandon();
                                 queue.start();
                                 queue.append(finishing("Stop ambient"));
                                 queue.append(finishing("Loading login scene"));
                                 // Written after the queue was abandoned and refilled, so self
                                 // must still refer to the old task and not to freed memory or to
                                 // the new first task.
                                 self.message = "still mine";
                                 self.fnFinished = true;
                             },
                             "Loading data"});
    queue.append(finishing("Loading successes"));

    // The old task reports itself finished, yet the result is false and the new index stays 0: the
    // step must see that the queue changed under it.
    EXPECT_FALSE(queue.step());
    EXPECT_EQ(queue.retiredCount(), 1u);
    EXPECT_EQ(queue.index(), 0u);
    EXPECT_EQ(queue.shown().messageId, "Stop ambient");
    // Freeing is a separate call made after the step has returned, when no frame of the old task's
    // function is left on the stack.
    queue.freeRetired();
    EXPECT_EQ(queue.retiredCount(), 0u);
    // The new loading has two tasks, so the first step gives false and the second true.
    EXPECT_FALSE(queue.step());
    EXPECT_TRUE(queue.step());
}

TEST(LoadingQueue, AbandonFromInsideFnWaitKeepsTheRunningTaskAlive) {
    LoadingQueue queue;
    queue.start();
    queue.append(LoadingTask{[&queue](LoadingTask& t) {
                                 t.fnWaiting = true;
                                 // This closure lives inside the task it abandons, so freeing the
                                 // task at once would also destroy the function being run and its
                                 // captures.
                                 t.fnWait = [&queue](LoadingTask& self) {
                                     queue.abandon();
                                     queue.start();
                                     queue.append(finishing("Loading login scene"));
                                     self.fnWaiting = false;
                                     self.message = "still mine";
                                     self.fnFinished = true;
                                 };
                             },
                             "Get map fom server"});
    // One step is enough to reach the abandon, since fnWait is called in the same step as the fn
    // that sets it.
    EXPECT_FALSE(queue.step());
    EXPECT_EQ(queue.retiredCount(), 1u);
    EXPECT_EQ(queue.index(), 0u);
    EXPECT_EQ(queue.size(), 1u);
    queue.freeRetired();
    EXPECT_TRUE(queue.step());
}

// A reply callback runs between two steps, holding a reference to its task.
TEST(LoadingQueue, AbandonFromACallbackLeavesTheTaskUntilTheNextFrame) {
    LoadingQueue queue;
    queue.start();
    queue.append(LoadingTask{[](LoadingTask&) {}, "Loading data"});
    queue.step();
    // Keeps a reference across the abandon, as a reply callback would; it stays valid until
    // freeRetired().
    LoadingTask& held = queue.tasks()[0];
    queue.abandon();
    EXPECT_FALSE(queue.isLoading());
    held.fnFinished = true; // still valid: retired, not freed
    EXPECT_EQ(held.message, "Loading data");
    EXPECT_FALSE(queue.step()); // nothing runs outside a loading
    queue.freeRetired();
    EXPECT_EQ(queue.retiredCount(), 0u);
}

TEST(LoadingQueue, AbandonReportsUnfinishedOncePerRunWork) {
    struct Row {
        const char* name;
        int steps;
        bool unfinished;
    };
    // Two once-per-run tasks, a plain one that appends two once-per-run tasks behind a land task.
    for (const Row& row :
         {Row{"none run", 0, true}, Row{"first done", 1, true}, Row{"appended ones queued, unrun", 4, true},
          Row{"one appended left", 5, true}, Row{"all done", 6, false}}) {
        SCOPED_TRACE(row.name);
        LoadingQueue queue;
        queue.start();
        queue.append(finishing("Loading data"), true);
        queue.append(finishing("Get world map fom server"), true);
        queue.append(LoadingTask{[&queue](LoadingTask& t) {
                                     const std::size_t first = queue.size();
                                     queue.tasks().push_back(finishing("World map loading tiles"));
                                     queue.tasks().push_back(finishing("World map init"));
                                     queue.markOncePerRunFrom(first);
                                     t.fnFinished = true;
                                 },
                                 "Start ambient"});
        queue.append(finishing("Get map fom server"));
        for (int i = 0; i < row.steps; ++i)
            queue.step();
        // The result tells the caller whether once-per-run work was dropped and has to be queued
        // again.
        EXPECT_EQ(queue.abandon(), row.unfinished);
    }
}

TEST(LoadingQueue, PlainTasksAreNoOncePerRunWork) {
    LoadingQueue queue;
    queue.start();
    queue.append(finishing("Start ambient"));
    // Never finishes, so the queue is abandoned with work left; the result is still false because
    // no task was marked.
    queue.append(LoadingTask{[](LoadingTask&) {}, "Get map fom server"});
    queue.step();
    queue.step();
    EXPECT_FALSE(queue.abandon());
}

TEST(LoadingQueue, RetiredQueueWaitsForItsWorkerWithoutBlocking) {
    LoadingQueue queue;
    queue.start();
    queue.append(LoadingTask{[](LoadingTask&) {}, "Get map fom server"});
    std::atomic<bool> done{false};
    std::atomic<bool> stopped{false};
    // A worker is given as two functions: one says whether it has ended, the other asks it to
    // stop. Abandoning calls the second without waiting for the first.
    queue.attachWorker({[&done] { return done.load(); }, [&stopped] { stopped = true; }});
    queue.step();
    queue.abandon();
    EXPECT_TRUE(stopped);
    for (int frame = 0; frame < 3; ++frame) {
        // Called each frame, this returns at once and keeps the queue while the worker may still
        // use its tasks.
        queue.freeRetired();
        EXPECT_EQ(queue.retiredCount(), 1u);
    }
    done = true;
    queue.freeRetired();
    EXPECT_EQ(queue.retiredCount(), 0u);
}

TEST(LoadingQueue, DestructionStopsEveryWorker) {
    // Declared outside the block because the stop functions write to it while the queue is being
    // destroyed.
    std::atomic<int> stops{0};
    {
        LoadingQueue queue;
        queue.start();
        queue.append(LoadingTask{[](LoadingTask&) {}, "Get map fom server"});
        queue.attachWorker({[] { return false; }, [&stops] { ++stops; }});
        queue.abandon(); // one stop here
        queue.start();
        queue.append(LoadingTask{[](LoadingTask&) {}, "Get map fom server"});
        queue.attachWorker({[] { return false; }, [&stops] { ++stops; }});
    }
    // The abandon gives one stop and destruction two more, so a worker's stop function must bear
    // being called twice.
    EXPECT_EQ(stops.load(), 3); // the retired one again, and the current one
}

} // namespace
