#pragma once

// An inserter: carries one item at a time from its source to its target. Empty, it picks an item up as soon
// as its source gives one; carrying, it counts its countdown down; at 0 it drops the item as soon as the
// target takes it, and the countdown restarts at the cooldown for the next carry.

#include "Item/ItemTypeMetaData.hpp"
#include "Phase.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>
#include <optional>

namespace offlineComp {

class Processable;

class Inserter {
public:
    // entity is the inserter entity's object; reads its "c_inserter".
    Inserter(unsigned id, nlohmann::json& entity);

    void setInput(Processable* input) { m_input = input; }
    void setOutput(Processable* output) { m_output = output; }
    Processable* getInput() const { return m_input; }
    Processable* getOutput() const { return m_output; }

    // Empty and connected: asks its source for an item.
    bool mayPickUp() const { return !m_transmitting && m_input; }
    // Carrying, its countdown over, and connected: offers the item to its target.
    bool mayDrop() const { return m_transmitting && m_nbFrameLeft == 0 && m_output; }

    // Called by the source: picks an item up when empty.
    bool tryReceiveItemStack(unsigned& progress) {
        if (!mayPickUp())
            return false;
        return pickUp(progress);
    }
    // Called by the target: drops the item once the countdown is over.
    bool tryGiveItemStack(unsigned& progress) {
        if (!mayDrop())
            return false;
        return drop(progress);
    }

    void progress(unsigned nbFrame) {
        if (m_transmitting)
            m_nbFrameLeft -= nbFrame < m_nbFrameLeft ? nbFrame : m_nbFrameLeft;
    }
    std::uint32_t nbFrameUntilNewState() const {
        return m_transmitting && m_nbFrameLeft != 0 ? m_nbFrameLeft : std::numeric_limits<std::uint32_t>::max();
    }
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const Inserter& other) const;

    const std::optional<ItemTypeMetaData>& getTransmitting() const { return m_transmitting; }
    std::uint32_t getNbFrameLeft() const { return m_nbFrameLeft; }

    std::optional<ItemTypeMetaData> m_itmd_accepted;
    std::uint32_t m_nbFrameTransition = 1;
    std::optional<ItemTypeMetaData> m_transmitting;
    std::uint32_t m_nbFrameLeft = 1;
    Processable* m_input = nullptr;
    Processable* m_output = nullptr;
    unsigned m_id;
    nlohmann::json* m_mutableJson;

private:
    bool pickUp(unsigned& progress);
    bool drop(unsigned& progress);
};

} // namespace offlineComp
