#pragma once

// A balancer: a one-item buffer that lets its item out a fixed number of frames after it arrived.

#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>

namespace offlineComp {

class Balancer final : public Processable {
public:
    Balancer(unsigned id, nlohmann::json& entity);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const { return !m_transmitting || m_nbFrameLeft != 0; }
    bool receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) override;

    void progress(unsigned nbFrame) {
        if (m_transmitting)
            m_nbFrameLeft -= nbFrame < m_nbFrameLeft ? nbFrame : m_nbFrameLeft;
    }
    std::uint32_t nbFrameUntilNewState() const {
        return m_transmitting && m_nbFrameLeft != 0 ? m_nbFrameLeft : std::numeric_limits<std::uint32_t>::max();
    }
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const Balancer& other) const;

    std::uint32_t m_nbFrameTransition = 1;
    std::optional<ItemTypeMetaData> m_transmitting;
    std::uint32_t m_nbFrameLeft = 1;
    unsigned m_id;
    nlohmann::json* m_mutableJson;
};

} // namespace offlineComp
