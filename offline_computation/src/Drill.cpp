/*
 * Runs a machine whose products each have their own cooldown: a prod with no frames left hands out
 * one item and starts its countdown again. The constructor reads the prods from the entity's save
 * record and keeps a pointer to it, so the entity must stay in place until saveToJson has written
 * the prods back.
 */
#include "Drill.hpp"

#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace offlineComp {

Drill::Drill(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {
    const Where where{"entity", id};
    const auto& collector = requireObject(entity, "c_resource_collector", where);
    const auto& prods = requireArray(collector, "prods", where);
    m_prods.reserve(prods.size());
    for (const auto& prod : prods) {
        const std::uint32_t cdFrame = readU32(prod, "CD_frame", where);
        const std::uint32_t left = readU32(prod, "nb_frame_left", where);
        // A saved countdown longer than the cooldown is cut to it: 50 frames left with a cooldown
        // of 30 become 30.
        m_prods.push_back(Prod{readItmd(prod, "itmd", where), cdFrame, std::min(left, cdFrame)});
    }
}

std::optional<ItemTypeMetaData> Drill::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked, unsigned&) {
    for (auto& prod : m_prods) {
        // List order is the priority: with no item asked, the first ready prod gives, even if
        // others are ready too.
        if (prod.nbFrameLeft == 0 && (!itmdAsked || *itmdAsked == prod.itmd)) {
            prod.nbFrameLeft = prod.CDFrame;
            return prod.itmd;
        }
    }
    return std::nullopt;
}

void Drill::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& prods = m_mutableJson->at("c_resource_collector")["prods"];
    prods = nlohmann::json::array();
    for (const auto& prod : m_prods)
        prods.push_back({{"itmd", prod.itmd}, {"CD_frame", prod.CDFrame}, {"nb_frame_left", prod.nbFrameLeft}});
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(Drill) == 96 && sizeof(Drill::Prod) == 64, "a field is missing from the phase");

// Covers the same fields as samePhase, prod order included, so that equal phases get equal hashes.
void Drill::hashPhase(PhaseHash& hash) const {
    hashQueues(hash);
    hash.add(m_prods.size());
    for (const auto& prod : m_prods) {
        hash.add(prod.itmd);
        hash.add(prod.CDFrame);
        hash.add(prod.nbFrameLeft);
    }
}

bool Drill::samePhase(const Drill& other) const {
    if (!sameQueues(other) || m_prods.size() != other.m_prods.size())
        return false;
    for (std::size_t i = 0; i < m_prods.size(); ++i) {
        const auto& a = m_prods[i];
        const auto& b = other.m_prods[i];
        if (a.CDFrame != b.CDFrame || a.nbFrameLeft != b.nbFrameLeft || !(a.itmd == b.itmd))
            return false;
    }
    return true;
}

} // namespace offlineComp
