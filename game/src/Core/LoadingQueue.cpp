/*
 * Runs loading tasks in order, a step at a time, so the caller can do other work in between. A
 * step runs a task's fn once, then polls fnWait while the task is waiting, and m_index moves on
 * when the task reports itself finished. Abandoning a run sets its tasks and workers aside until
 * freeRetired finds the workers done. m_generation lets a step notice that a callback abandoned
 * the run.
 */
#include "Core/LoadingQueue.hpp"

#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

// `total` must not be zero; 3 of 8 gives "37.50%".
std::string progressText(std::size_t index, std::size_t total) {
    const float progress = static_cast<float>(index) / static_cast<float>(total) * 100.f;
    return fmt::format("{:.2f}%", progress);
}

LoadingQueue::LoadingQueue() : m_tasks(std::make_unique<Tasks>()) {}

LoadingQueue::~LoadingQueue() {
    // The tasks that own the work wait for it as they are destroyed; stopping it first keeps that short.
    for (Worker& worker : m_workers)
        worker.stop();
    for (Retired& retired : m_retired)
        for (Worker& worker : retired.workers)
            worker.stop();
}

void LoadingQueue::start() {
    if (m_loading)
        return;
    m_loading = true;
    m_index = 0;
}

// Destroys the tasks at once, so it may wait for work they own; abandon() puts that off by
// retiring them.
void LoadingQueue::stop() {
    m_loading = false;
    m_index = 0;
    m_tasks->clear();
    m_oncePerRun.clear();
    m_workers.clear();
}

bool LoadingQueue::abandon() {
    const bool unfinished = oncePerRunUnfinished();
    for (Worker& worker : m_workers)
        worker.stop();
    // The task list moves by pointer, so references to its tasks stay valid, including the one
    // step() holds when a callback abandons the run.
    m_retired.push_back(Retired{std::move(m_tasks), std::move(m_workers)});
    m_tasks = std::make_unique<Tasks>();
    m_workers.clear();
    m_oncePerRun.clear();
    m_index = 0;
    m_loading = false;
    ++m_generation;
    return unfinished;
}

void LoadingQueue::append(LoadingTask task, bool oncePerRun) {
    m_tasks->push_back(task);
    // Keeps one flag per task, filling in false for tasks that had none.
    m_oncePerRun.resize(m_tasks->size(), false);
    m_oncePerRun.back() = oncePerRun;
}

void LoadingQueue::markOncePerRunFrom(std::size_t first) {
    m_oncePerRun.resize(m_tasks->size(), false);
    for (std::size_t i = first; i < m_oncePerRun.size(); ++i)
        m_oncePerRun[i] = true;
}

void LoadingQueue::attachWorker(Worker worker) {
    m_workers.push_back(std::move(worker));
}

bool LoadingQueue::oncePerRunUnfinished() const {
    for (std::size_t i = 0; i < m_oncePerRun.size() && i < m_tasks->size(); ++i)
        if (m_oncePerRun[i] && !(*m_tasks)[i].fnFinished)
            return true;
    return false;
}

bool LoadingQueue::step() {
    if (!m_loading)
        return false;
    QM_ASSERT(m_tasks->size() > 0);
    const std::uint64_t generation = m_generation;
    LoadingTask& task = (*m_tasks)[m_index];
    if (!task.fnExecuted) {
        LOG_DEBUG(logger, "Loading task: {}", task.message);
        if (task.fn)
            task.fn(task);
        task.fnExecuted = true;
        // After an abandon, m_index and m_tasks belong to a new run, so this step must not advance
        // them.
        if (generation != m_generation)
            return false;
    }
    if (task.fnWaiting && task.fnWait) {
        task.fnWait(task);
        if (generation != m_generation)
            return false;
    }
    if (!task.fnFinished)
        return false;
    ++m_index;
    // True on the step that finishes the last task. m_index is then past the end, so the run must
    // be stopped or abandoned before another step.
    return m_index >= m_tasks->size();
}

bool LoadingQueue::stepWithin(std::chrono::steady_clock::duration budget) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const std::size_t before = m_index;
        const std::uint64_t generation = m_generation;
        if (step())
            return true;
        // An unchanged index means the task is still waiting; returning avoids spinning through
        // the budget.
        if (!m_loading || generation != m_generation || m_index == before)
            return false;
        // Checked between tasks, so a long task can overrun the budget and a zero budget still
        // allows one step.
        if (std::chrono::steady_clock::now() - start >= budget)
            return false;
    }
}

LoadingQueue::Shown LoadingQueue::shown() const {
    QM_ASSERT(m_loading && m_tasks->size() > 0);
    const std::size_t total = m_tasks->size();
    const float progress = static_cast<float>(m_index) / static_cast<float>(total) * 100.f;
    // Once the last task is finished m_index equals the total, so the last message is shown with
    // 100%.
    return Shown{(*m_tasks)[std::min(m_index, total - 1)].message, static_cast<unsigned int>(progress),
                 progressText(m_index, total)};
}

void LoadingQueue::freeRetired() {
    std::erase_if(m_retired, [](const Retired& retired) {
        // A retired run without workers passes this test and is freed at once.
        return std::all_of(retired.workers.begin(), retired.workers.end(),
                           [](const Worker& worker) { return worker.isDone(); });
    });
}
