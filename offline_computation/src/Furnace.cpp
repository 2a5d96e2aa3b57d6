/*
 * Runs a furnace that turns ingredients and fuel energy into the outputs of its recipe. Items come
 * in through receiveItem, changeState ends a finished craft and starts the next, and giveItem
 * hands the outputs out one at a time. Without a recipe the furnace refuses items and does not
 * change state.
 */
#include "Furnace.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace offlineComp {

Furnace::Furnace(unsigned id, nlohmann::json& entity) : Furnace(id, entity, resolveKind(entity, Where{"entity", id})) {}

Furnace::Furnace(unsigned id, nlohmann::json& entity, const EntityKind& kind) : BatchMachine(id, entity) {
    const Where where{"entity", id};
    const auto& record = requireObject(entity, "c_furnace", where);
    m_energy = readU32(record, "energy", where);
    if (!record.contains("recipe"))
        return;
    // An unknown recipe that raises invalid_argument is logged and leaves the furnace without a
    // recipe; other exceptions go on to the caller.
    try {
        m_recipe = DataLoader::getFurnaceRecipe(record.at("recipe").get<FurnaceRecipeEnum>());
    } catch (const std::invalid_argument& e) {
        LOG_ERROR(logger, "{}", e.what());
        return;
    }
    // Looked up only once there is a recipe, so a furnace without one loads even if its kind is
    // unknown.
    const auto info = kind.type ? kind.type->getFurnaceInfo() : nullptr;
    if (!info)
        failKey(where, "itmd_built_from", "names no furnace kind");
    loadCraft(record, *m_recipe, where);
    // m_outputs takes the stacks of the recipe in the same order, with counts of 0 before the
    // saved ones are read. changeState pairs the two lists by index, so neither may be reordered
    // or lose an emptied stack.
    m_recipeOutputs = m_recipe->getOutputs().getItemsWithoutConstraint();
    m_outputs = m_recipeOutputs;
    for (auto& stack : m_outputs)
        stack.setNb(0);
    loadCounts(record, "outputs", m_outputs, where);
    m_nbFrameProduction = m_recipe->getNbFrame(info->getFactorSpeed(kind.quality));
}

std::optional<ItemTypeMetaData> Furnace::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked, unsigned&) {
    for (auto& stack : m_outputs) {
        if (stack.getNb() > 0 && (!itmdAsked || *itmdAsked == stack.getITMD())) {
            stack.setNb(stack.getNb() - 1);
            return stack.getITMD();
        }
    }
    return std::nullopt;
}

bool Furnace::receiveItem(const ItemTypeMetaData& itmd, unsigned&) {
    if (!m_recipe)
        return false;
    // Ingredients come before fuel: an item that is both is burnt only when receiveInput refuses
    // it.
    if (receiveInput(itmd))
        return true;
    const auto& type = itmd.getIT();
    // Fuel is taken only while the energy is short of one craft: if a craft costs 100, a furnace
    // at 99 takes fuel and one at 100 refuses it.
    if (m_energy < m_recipe->getConsumedEnergy() && type->isFuel()) {
        const float sum = static_cast<float>(m_energy) + *type->getEnergy();
        // Converting a float at or above 2^32 to unsigned is undefined: saturate there.
        m_energy = sum >= 4294967296.0f ? 4294967295u : static_cast<std::uint32_t>(sum);
        return true;
    }
    return false;
}

bool Furnace::changeState() {
    if (!m_recipe)
        return false;
    bool changed = false;
    if (m_producing && m_nbFrameLeft == 0) {
        bool outputsEmpty = true;
        for (const auto& stack : m_outputs)
            outputsEmpty = outputsEmpty && stack.getNb() == 0;
        // The whole output must be gone before the craft can end. Until then the furnace stays
        // producing with 0 frames left, and this test is made again on the next call.
        if (outputsEmpty) {
            QM_ASSERT(m_recipeOutputs.size() == m_outputs.size());
            for (std::size_t i = 0; i < m_outputs.size(); ++i) {
                QM_ASSERT(m_outputs[i].isStackableWith(m_recipeOutputs[i]));
                m_outputs[i].setNb(m_recipeOutputs[i].getNb());
            }
            m_nbFrameLeft = m_nbFrameProduction;
            m_producing = false;
            changed = true;
        }
    }
    // Tested after the end of the previous craft, so one call can finish a craft and start
    // another. The energy test also keeps the subtraction below from wrapping under 0.
    if (!m_producing && m_energy >= m_recipe->getConsumedEnergy() && inputsReady()) {
        m_energy -= m_recipe->getConsumedEnergy();
        consumeInputs();
        m_producing = true;
        changed = true;
    }
    return changed;
}

void Furnace::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& record = m_mutableJson->at("c_furnace");
    record["energy"] = m_energy;
    if (!m_recipe) {
        saveIdle(record);
        record["outputs"] = nlohmann::json::array();
        return;
    }
    saveCraft(record);
    record["outputs"] = m_outputs;
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(Furnace) == 208, "a field is missing from the phase");

void Furnace::hashPhase(PhaseHash& hash) const {
    hashCraft(hash);
    // The recipe counts by address, as in samePhase. m_recipeOutputs is left out because it
    // follows from the recipe.
    hash.add(m_recipe.get());
    hash.add(m_energy);
    hash.add(m_outputs);
}

bool Furnace::samePhase(const Furnace& other) const {
    return sameCraft(other) && m_recipe == other.m_recipe && m_energy == other.m_energy &&
           sameStacks(m_outputs, other.m_outputs);
}

} // namespace offlineComp
