#pragma once

// The live factory as a reference for the offline computation: a save read into a fresh land core (headless
// pictures, do-nothing information-window hooks), stepped frame by frame, and written again. No window, no
// drawing, no request. Also the shared normalisation of two saves and the search for their first difference.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace live_support {

// One live land, loaded once and stepped on: saves between steps leave the run as it would have gone.
class LiveRun {
public:
    explicit LiveRun(const nlohmann::json& save);
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    void step(unsigned steps);
    unsigned stepsDone() const { return m_steps; }
    nlohmann::json save();

private:
    struct Land;
    std::unique_ptr<Land> m_land;
    unsigned m_steps = 0;
};

// The save after `steps` live steps. steps 0 reads and writes only: the live loader's canonical form.
nlohmann::json liveAdvance(const nlohmann::json& save, unsigned steps);

// "entities" sorted by persistent id, "belt_paths" by their first belt's id; every number an integer or a
// double by value, so that 3, 3u and 3.0 read alike.
nlohmann::json normalise(const nlohmann::json& save);

struct Difference {
    std::string pointer;
    std::string left;
    std::string right;
};

// The first JSON pointer (in document order, keys sorted) where the two documents differ, with both values.
std::optional<Difference> firstDifference(const nlohmann::json& left, const nlohmann::json& right);

} // namespace live_support
