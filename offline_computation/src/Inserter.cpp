#include "Inserter.hpp"

#include "Processable.hpp"
#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

namespace offlineComp {

Inserter::Inserter(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {
    const Where where{"entity", id};
    const auto& inserter = requireObject(entity, "c_inserter", where);
    m_itmd_accepted = readOptionalItmd(inserter, "itmd_accepted", where);
    m_nbFrameTransition = readU32(inserter, "CD_frame", where);
    m_nbFrameLeft = readU32(inserter, "nb_frame_left", where);
    m_transmitting = readOptionalItmd(inserter, "itmd_inside", where);
}

bool Inserter::pickUp(unsigned& progress) {
    auto item = m_input->giveItem(m_itmd_accepted, progress);
    if (!item)
        return false;
    m_transmitting = std::move(item);
    // Carrying with nothing left to count (a saved countdown of 0, or a cooldown of 0), the inserter may drop
    // in the next frame, which nothing else would wake the loop for.
    if (m_nbFrameLeft == 0)
        progress = 1;
    return true;
}

bool Inserter::drop(unsigned& progress) {
    if (!m_output->receiveItem(*m_transmitting, progress))
        return false;
    m_transmitting.reset();
    m_nbFrameLeft = m_nbFrameTransition;
    return true;
}

void Inserter::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& inserter = m_mutableJson->at("c_inserter");
    inserter["nb_frame_left"] = m_nbFrameLeft;
    if (m_transmitting)
        inserter["itmd_inside"] = *m_transmitting;
    else
        inserter.erase("itmd_inside");
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(Inserter) == 176, "a field is missing from the phase");

void Inserter::hashPhase(PhaseHash& hash) const {
    hash.add(m_itmd_accepted);
    hash.add(m_nbFrameTransition);
    hash.add(m_transmitting);
    hash.add(m_nbFrameLeft);
    hash.add(static_cast<const void*>(m_input));
    hash.add(static_cast<const void*>(m_output));
}

bool Inserter::samePhase(const Inserter& other) const {
    return m_itmd_accepted == other.m_itmd_accepted && m_nbFrameTransition == other.m_nbFrameTransition &&
           m_transmitting == other.m_transmitting && m_nbFrameLeft == other.m_nbFrameLeft && m_input == other.m_input &&
           m_output == other.m_output;
}

} // namespace offlineComp
