/*
 * Loads a save into a LandCore, advances it and writes it out again, and compares two saves. A
 * LiveRun loads on construction, and its step and save calls then act on that one core, so steps
 * add up over its life; liveAdvance is the one-shot form. Two saves should both go through
 * normalise before firstDifference, because arrays are compared position by position.
 */
#include "live/LiveStepper.hpp"

#include "land/LandFixture.hpp"
#include "Scenes/LandCore.hpp"
#include "Systems/InfoWindowHooks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace live_support {

namespace {

using nlohmann::json;

// Rebuilds the value from the leaves up. Integers from zero up become unsigned and whole doubles
// become integers, so 3 and 3.0 both end as unsigned 3, -2.0 as signed -2, while 2.5 stays a
// double.
json normaliseValue(const json& value) {
    if (value.is_object()) {
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = normaliseValue(it.value());
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const json& element : value)
            out.push_back(normaliseValue(element));
        return out;
    }
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() >= 0)
        return value.get<std::uint64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bounds here and below lie just inside the 64-bit ranges, since casting a double
        // outside them is undefined. Larger whole values, infinities and NaN stay doubles.
        if (std::floor(d) == d && d >= 0 && d < 1.8e19)
            return static_cast<std::uint64_t>(d);
        if (std::floor(d) == d && d < 0 && d > -9.2e18)
            return static_cast<std::int64_t>(d);
    }
    return value;
}

// Entities without an id get the largest key and so sort last, keeping their relative order under
// the stable sort.
std::uint64_t entityId(const json& entity) {
    if (entity.is_object() && entity.contains("c_fromPresetEntity") && entity["c_fromPresetEntity"].contains("id"))
        return entity["c_fromPresetEntity"]["id"].get<std::uint64_t>();
    return UINT64_MAX;
}

std::uint64_t firstBelt(const json& path) {
    if (path.is_object() && path.contains("belts") && path["belts"].is_array() && !path["belts"].empty())
        return path["belts"][0].get<std::uint64_t>();
    return UINT64_MAX;
}

std::string shortText(const json& value) {
    std::string text = value.dump();
    if (text.size() > 300)
        text = text.substr(0, 297) + "...";
    return text;
}

// A filled out is both the result and the stop signal for the whole recursion. Keys found only on
// the right are looked at after all of the left's keys.
void findFirst(const json& left, const json& right, const json::json_pointer& at, std::optional<Difference>& out) {
    if (out || left == right)
        return;
    const auto text = [](const json::json_pointer& p) { return p.empty() ? std::string("/") : p.to_string(); };
    if (left.is_object() && right.is_object()) {
        for (auto it = left.begin(); it != left.end() && !out; ++it) {
            if (!right.contains(it.key()))
                out = Difference{text(at / it.key()), shortText(it.value()), "(missing)"};
            else
                findFirst(it.value(), right.at(it.key()), at / it.key(), out);
        }
        for (auto it = right.begin(); it != right.end() && !out; ++it)
            if (!left.contains(it.key()))
                out = Difference{text(at / it.key()), "(missing)", shortText(it.value())};
        return;
    }
    if (left.is_array() && right.is_array()) {
        const std::size_t n = std::min(left.size(), right.size());
        for (std::size_t i = 0; i < n && !out; ++i)
            findFirst(left[i], right[i], at / i, out);
        // The shared part matched, so the first surplus index is reported: [1,2] against [1,2,3]
        // gives /2 with "(missing)" and 3.
        if (!out && left.size() != right.size())
            out = Difference{text(at / n), n < left.size() ? shortText(left[n]) : "(missing)",
                             n < right.size() ? shortText(right[n]) : "(missing)"};
        return;
    }
    out = Difference{text(at), shortText(left), shortText(right)};
}

} // namespace

// The core is built from pictures and hooks, so they must be declared before it; they are then
// also destroyed after it.
struct LiveRun::Land {
    land_support::HeadlessLandPictures pictures;
    Systems::InfoWindowHooks hooks;
    LandCore core{pictures, hooks};
};

LiveRun::LiveRun(const json& save) {
    // Creating Land in the body lets the process be prepared before any of its members is
    // constructed.
    land_support::prepareProcess();
    m_land = std::make_unique<Land>();
    m_land->core.loadFromJson(save);
}

// Defaulted here because unique_ptr can only delete Land where the type is complete.
LiveRun::~LiveRun() = default;

void LiveRun::step(unsigned steps) {
    for (unsigned i = 0; i < steps; ++i)
        m_land->core.updateUPS();
    m_steps += steps;
}

json LiveRun::save() {
    return m_land->core.getJsonSave();
}

json liveAdvance(const json& save, unsigned steps) {
    LiveRun run(save);
    run.step(steps);
    return run.save();
}

json normalise(const json& save) {
    json out = normaliseValue(save);
    if (out.is_object() && out.contains("entities") && out["entities"].is_array()) {
        auto& entities = out["entities"];
        std::stable_sort(entities.begin(), entities.end(),
                         [](const json& a, const json& b) { return entityId(a) < entityId(b); });
    }
    if (out.is_object() && out.contains("belt_paths") && out["belt_paths"].is_array()) {
        auto& paths = out["belt_paths"];
        std::stable_sort(paths.begin(), paths.end(),
                         [](const json& a, const json& b) { return firstBelt(a) < firstBelt(b); });
    }
    return out;
}

std::optional<Difference> firstDifference(const json& left, const json& right) {
    std::optional<Difference> out;
    findFirst(left, right, json::json_pointer(), out);
    return out;
}

} // namespace live_support
