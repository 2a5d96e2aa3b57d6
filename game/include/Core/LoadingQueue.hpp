#pragma once

// The queue of loading tasks behind the loading screen, without the screen itself.
//
// A loading runs the current task's fn once, then its fnWait every frame while it waits, and the
// next task once it has finished: in the same frame while the frame's budget lasts (stepWithin), so
// tasks that finish at once, and a task whose reply has just arrived, cost no frame each. Tasks may be appended while
// the loading runs, from a task or a reply callback; they run after those already queued.
//
// Abandoning a loading never destroys a task that may still be running (its fn, its fnWait, or a
// reply callback holding a reference to it): the whole queue is retired and freed at the start of
// the next frame, by freeRetired. A queue whose task started background work (the offline
// computation) is kept until that work reports done, polled without waiting; at destruction the
// work is asked to stop and waited for.

#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LoadingQueue {
public:
    using Tasks = StableVector<LoadingTask>;

    // Work running beside the queue that must end before its tasks are destroyed.
    struct Worker {
        std::function<bool()> isDone; // a zero wait
        std::function<void()> stop;   // asks the work to end soon
    };

    // What the loading screen shows.
    struct Shown {
        std::string messageId;
        unsigned int barValue = 0; // the percentage, truncated
        std::string barText;       // "NN.NN%"
    };

    LoadingQueue();
    // Stops every worker; the tasks that own them wait for them as they are destroyed.
    ~LoadingQueue();
    LoadingQueue(const LoadingQueue&) = delete;
    LoadingQueue& operator=(const LoadingQueue&) = delete;

    bool isLoading() const { return m_loading; }
    // Enters loading mode with the index at 0; while a loading is under way, changes nothing, so
    // the tasks queued next run after those already queued.
    void start();
    // The end of a loading whose last task has returned: leaves loading mode and empties the queue.
    void stop();
    // Leaves loading mode and retires the whole queue, replaced by an empty one. Returns whether
    // once-per-run work was still unfinished in it. Safe from inside a task or a reply callback.
    bool abandon();

    // The current queue, for whoever appends tasks.
    Tasks& tasks() { return *m_tasks; }
    void append(LoadingTask task, bool oncePerRun = false);
    // Marks the tasks from `first` to the end as once-per-run work (those appended on its behalf).
    void markOncePerRunFrom(std::size_t first);
    // Ties a worker to the current queue.
    void attachWorker(Worker worker);

    // One step of a loading frame: takes the current task, runs its fn when it has not run, its
    // fnWait when it waits, and moves to the next task when it has finished. Returns true when the
    // last task has finished (the caller then ends the loading). Does nothing outside a loading, or
    // when the task abandoned the loading.
    bool step();
    // Steps while each task finishes at once and `budget` is not spent: stops at a task that waits,
    // after the step that spent the budget, and when a task abandons the loading. The same return.
    bool stepWithin(std::chrono::steady_clock::duration budget);

    // The screen's state for the current task; only during a loading.
    Shown shown() const;
    std::size_t index() const { return m_index; }
    std::size_t size() const { return m_tasks->size(); }

    // Frees the retired queues whose workers are done; the others are polled again next frame.
    void freeRetired();
    std::size_t retiredCount() const { return m_retired.size(); }

private:
    struct Retired {
        std::unique_ptr<Tasks> tasks;
        std::vector<Worker> workers;
    };

    bool oncePerRunUnfinished() const;

    std::unique_ptr<Tasks> m_tasks;
    std::vector<bool> m_oncePerRun; // by task index
    std::vector<Worker> m_workers;
    std::vector<Retired> m_retired;
    std::size_t m_index = 0;
    // Changes with every queue swap, so a step notices that its task abandoned the loading.
    std::uint64_t m_generation = 0;
    bool m_loading = false;
};

// The bar's text for `index` tasks done of `total`: the percentage in single precision with two
// decimals and "%".
std::string progressText(std::size_t index, std::size_t total);
