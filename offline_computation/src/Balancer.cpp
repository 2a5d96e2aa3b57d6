/*
 * Keeps at most one item in a slot and imposes a countdown between one item given out and the
 * next. receiveItem() fills the slot, giveItem() empties it once the countdown stands at zero, and
 * saveToJson() writes both back to the entity they were loaded from.
 */
#include "Balancer.hpp"

#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

namespace offlineComp {

// The entity must outlive the balancer, because saveToJson() writes through the pointer kept here.
Balancer::Balancer(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {
    const Where where{"entity", id};
    const auto& balancer = requireObject(entity, "c_balancer", where);
    m_transmitting = readOptionalItmd(balancer, "itmd_inside", where);
    m_nbFrameTransition = readU32(balancer, "CD_frame", where);
    m_nbFrameLeft = readU32(balancer, "nb_frame_left", where);
}

std::optional<ItemTypeMetaData> Balancer::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                                   unsigned& progress) {
    // An empty itmdAsked accepts whatever item is held.
    if (!m_transmitting || m_nbFrameLeft != 0 || (itmdAsked && !(*itmdAsked == *m_transmitting)))
        return std::nullopt;
    std::optional<ItemTypeMetaData> item = std::move(m_transmitting);
    // Moving from an optional leaves it engaged, so without the reset the slot would still count
    // as full.
    m_transmitting.reset();
    m_nbFrameLeft = m_nbFrameTransition;
    progress = 1;
    return item;
}

bool Balancer::receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) {
    // The countdown is not tested: a new item may enter while it runs, and then waits for it in
    // giveItem().
    if (m_transmitting)
        return false;
    m_transmitting = itmd;
    progress = 1;
    return true;
}

void Balancer::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& balancer = m_mutableJson->at("c_balancer");
    balancer["nb_frame_left"] = m_nbFrameLeft;
    // An empty slot is saved as a missing key, so a stale item must be erased.
    if (m_transmitting)
        balancer["itmd_inside"] = *m_transmitting;
    else
        balancer.erase("itmd_inside");
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(Balancer) == 144, "a field is missing from the phase");

void Balancer::hashPhase(PhaseHash& hash) const {
    hashQueues(hash);
    hash.add(m_nbFrameTransition);
    hash.add(m_transmitting);
    hash.add(m_nbFrameLeft);
}

bool Balancer::samePhase(const Balancer& other) const {
    return sameQueues(other) && m_nbFrameTransition == other.m_nbFrameTransition &&
           m_transmitting == other.m_transmitting && m_nbFrameLeft == other.m_nbFrameLeft;
}

} // namespace offlineComp
