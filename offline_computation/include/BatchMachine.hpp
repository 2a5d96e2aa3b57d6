#pragma once

// What the assembling machine, the furnace and the quality improver share: one craft's inputs buffered, a
// countdown per craft, and the saved countdown counting one frame more than the running one while a craft
// is under way.

#include "Item/ItemStack.hpp"
#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>
#include <vector>

class AbstractRecipe;

namespace offlineComp {

struct Where;

class BatchMachine : public Processable {
public:
    void progress(unsigned nbFrame) {
        m_countdownJustEnded = m_producing && m_nbFrameLeft != 0 && nbFrame >= m_nbFrameLeft;
        if (m_producing)
            m_nbFrameLeft -= nbFrame < m_nbFrameLeft ? nbFrame : m_nbFrameLeft;
    }
    std::uint32_t nbFrameUntilNewState() const {
        return m_producing && m_nbFrameLeft != 0 ? m_nbFrameLeft : std::numeric_limits<std::uint32_t>::max();
    }

    std::uint32_t m_nbFrameProduction = 1;
    bool m_producing = false;
    std::uint32_t m_nbFrameLeft = 1;
    // The countdown reached 0 in the last progress and no state change has looked at it since: the land
    // still counts that frame (it saves 1), where a machine already found blocked at 0 saves 0.
    bool m_countdownJustEnded = false;
    // One stack per distinct recipe input, in recipe order: what is buffered.
    std::vector<ItemStack> m_inputs;
    unsigned m_id;
    nlohmann::json* m_mutableJson;

protected:
    BatchMachine(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {}

    // Reads "producing", "nb_frame_left" and "inputs" for a machine whose recipe is known.
    void loadCraft(const nlohmann::json& record, const AbstractRecipe& recipe, const Where& where);
    // Fills stacks (already zeroed, in recipe order) from a saved array of stacks; unknown items are dropped.
    static void loadCounts(const nlohmann::json& record, const char* key, std::vector<ItemStack>& stacks,
                           const Where& where);
    // One more item of an input while its stack holds less than one craft's need.
    bool receiveInput(const ItemTypeMetaData& itmd);
    bool inputsReady() const;
    void consumeInputs();
    // Writes "producing", "nb_frame_left" (one more while a craft is counting) and "inputs".
    void saveCraft(nlohmann::json& record);
    // The craft's phase: countdown, flags, buffered inputs and queues.
    void hashCraft(PhaseHash& hash) const;
    bool sameCraft(const BatchMachine& other) const;
    // What the land writes for a machine without a recipe: its loader sets the countdown to 0.
    static void saveIdle(nlohmann::json& record);

    // The recipe's inputs in merged form, matched with m_inputs by index.
    std::vector<ItemStack> m_recipeInputs;
};

} // namespace offlineComp
