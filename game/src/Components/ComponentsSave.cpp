// Saved forms of the components that carry their own members: orientation, tile, inserter queues, collector
// progress.

#include "Components/C_Inserter.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Tileable.hpp"
#include "Item/JsonCount.hpp"
#include "Scenes/LandCore.hpp"
#include "Systems/Serde.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// Reads a list of ids and throws a JSON type error naming the key when the value isn't an array of
// integers. A missing key throws as well, through at.
std::vector<std::uint32_t> readIds(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_array())
        throw json::type_error::create(302, std::string("\"") + key + "\" must be an array, not " + v.type_name(), &v);
    std::vector<std::uint32_t> ids;
    ids.reserve(v.size());
    for (const json& id : v) {
        // A number with a fraction part in the text, such as 3.0, is a float to the JSON library
        // and is refused too.
        if (!id.is_number_integer())
            throw json::type_error::create(
                302, std::string("\"") + key + "\" must hold integers, not " + id.type_name(), &id);
        ids.push_back(readCountU32(id, key));
    }
    return ids;
}

// Entities are saved by their m_id, as entity handles mean nothing in another run. Destroyed
// entities and those without an id are left out, while the order of the rest is kept.
json idsOf(const ecs::registry& reg, const InserterQueue& queue) {
    json ids = json::array();
    for (const ecs::entity e : queue) {
        if (!reg.valid(e))
            continue;
        if (const auto* c = reg.try_get<C_FromPresetEntity>(e); c != nullptr && c->m_id)
            ids.push_back(*c->m_id);
    }
    return ids;
}

} // namespace

void C_Orientation::saveToJson(json& j) const {
    j["orientation"] = m_orientation;
}

void C_Orientation::loadFromJson(const json& j) {
    m_orientation = j.at("orientation").get<Orientation>();
}

void C_Tileable::saveToJson(json& j) const {
    Systems::Serde::writeTile(j["pos_tile"], m_posTile);
}

// Restores the position only. The tile sheet depends on the orientation and has to be set through
// setOrientation.
void C_Tileable::loadFromJson(const json& j) {
    m_posTile = Systems::Serde::readTile(j, "pos_tile");
}

void C_Processing::saveToJson(json& j) const {
    const ecs::registry& reg = m_sc.get().getRegistry();
    j["queue_inputs"] = idsOf(reg, m_inputs);
    j["queue_outputs"] = idsOf(reg, m_outputs);
}

// Puts the queues into their saved order once the inserters are linked again. The links in the
// registry decide who belongs to a queue and the save only gives the order, so an id that no
// longer fits can't add a stranger.
void C_Processing::loadQueuesFromJson(const json& j) {
    const std::vector<std::uint32_t> savedInputs = readIds(j, "queue_inputs");
    // Both lists are read before either queue is touched, so a malformed save throws without
    // leaving one queue changed.
    const std::vector<std::uint32_t> savedOutputs = readIds(j, "queue_outputs");
    const LandCore& sc = m_sc.get();
    const ecs::registry& reg = sc.getRegistry();
    // The queue as linking left it holds the most recent link first.
    const auto rebuild = [&](const std::vector<std::uint32_t>& saved, InserterQueue& queue, bool delivering) {
        std::vector<ecs::entity> result;
        for (const std::uint32_t id : saved) {
            const ecs::entity e = sc.getEntityById(id);
            const auto* c = reg.try_get<C_Inserter>(e);
            // An input queue holds inserters whose output is this entity, an output queue those
            // whose input it is.
            if (c == nullptr || (delivering ? c->m_enttOutput : c->m_enttInput) != m_entity)
                continue;
            if (std::find(result.begin(), result.end(), e) == result.end())
                result.push_back(e);
        }
        // Inserters the save doesn't name follow the saved ones, oldest link first, which is why
        // the loop runs backwards. With a queue of C, B, A and only B saved, the result is B, A,
        // C.
        for (std::size_t k = queue.size(); k-- > 0;)
            if (std::find(result.begin(), result.end(), queue[k]) == result.end())
                result.push_back(queue[k]);
        queue.clear();
        for (const ecs::entity e : result)
            queue.push_back(e);
    };
    rebuild(savedInputs, m_inputs, true);
    rebuild(savedOutputs, m_outputs, false);
}

// The entries are written in the order of m_prods, which matters because giveItem serves the first
// ready one.
void C_ResourceCollector::saveToJson(json& j) const {
    json prods = json::array();
    for (const ProductionStruct& p : m_prods)
        prods.push_back({{"itmd", p.itmdCollected}, {"nb_frame_left", p.nbFrameLeft}, {"CD_frame", p.CDFrame}});
    j["prods"] = std::move(prods);
}

// Needs m_prods to be computed already: items and cooldowns come from the scan of the map, and the
// save only adds the order and the remaining steps.
void C_ResourceCollector::loadProgressFromJson(const json& j) {
    const json& v = j.at("prods");
    if (!v.is_array())
        throw json::type_error::create(302, std::string("\"prods\" must be an array, not ") + v.type_name(), &v);
    std::vector<std::pair<ItemTypeMetaData, std::uint32_t>> saved;
    saved.reserve(v.size());
    // Reads every entry before changing m_prods, so an unreadable one throws with the computed
    // state intact.
    for (const json& p : v)
        saved.emplace_back(p.at("itmd").get<ItemTypeMetaData>(), Systems::Serde::readU32(p, "nb_frame_left"));

    // A different number of entries is only logged. Items found on both sides still get their
    // progress back below.
    if (saved.size() != m_prods.size())
        LOG_WARNING(logger, "Drill prod saved is not the same as computed in game, did you change resource position ?");
    const auto savedOf = [&](const ItemTypeMetaData& itmd) {
        return std::find_if(saved.begin(), saved.end(), [&](const auto& s) { return s.first == itmd; });
    };
    // The saved order is taken only when the save names exactly the computed items, each once.
    bool same = saved.size() == m_prods.size();
    // savedOf finds the first entry of an item, so a repeated item fails the test: for A, A
    // against computed A, B, the second A is found at index 0 instead of 1.
    for (std::size_t i = 0; same && i < saved.size(); ++i) {
        same = std::any_of(m_prods.begin(), m_prods.end(),
                           [&](const ProductionStruct& p) { return p.itmdCollected == saved[i].first; }) &&
               savedOf(saved[i].first) == saved.begin() + static_cast<std::ptrdiff_t>(i);
    }
    if (same) {
        std::vector<ProductionStruct> ordered;
        ordered.reserve(m_prods.size());
        for (const auto& entry : saved) {
            auto it = std::find_if(m_prods.begin(), m_prods.end(),
                                   [&](const ProductionStruct& p) { return p.itmdCollected == entry.first; });
            // Moving entries out is possible because the check above has shown that each one is
            // taken exactly once.
            ordered.push_back(std::move(*it));
        }
        m_prods = std::move(ordered);
    }
    // Items the save doesn't know keep their fresh countdown. The cap matters when the cooldown
    // has become shorter since the save, as nbFrameLeft may not exceed CDFrame.
    for (ProductionStruct& p : m_prods)
        if (const auto it = savedOf(p.itmdCollected); it != saved.end())
            p.nbFrameLeft = std::min(it->second, p.CDFrame);
    reloadGUI();
}
