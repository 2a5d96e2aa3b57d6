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

} // namespace offlineComp
