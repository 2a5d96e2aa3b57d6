/*
 * Simulates an assembling machine: loads its craft from the entity's save record, takes inputs,
 * hands out outputs one at a time and writes the state back. changeState moves a finished craft
 * into the output stacks and starts the next one when the inputs are there. Without a known recipe
 * m_recipe stays null and the machine neither accepts nor makes anything. hashPhase and samePhase
 * describe the state for comparing two moments of the simulation.
 */
#include "AssemblingMachine.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/Recipe.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace offlineComp {

AssemblingMachine::AssemblingMachine(unsigned id, nlohmann::json& entity)
    : AssemblingMachine(id, entity, resolveKind(entity, Where{"entity", id})) {}

AssemblingMachine::AssemblingMachine(unsigned id, nlohmann::json& entity, const EntityKind& kind)
    : BatchMachine(id, entity) {
    const Where where{"entity", id};
    const auto& record = requireObject(entity, "c_recipe_processing", where);
    if (!record.contains("recipe"))
        return;
    try {
        m_recipe = DataLoader::getRecipe(record.at("recipe").get<RecipeEnum>());
    } catch (const std::invalid_argument& e) {
        // An unknown recipe is logged and then treated like a missing one, so loading the land
        // goes on.
        LOG_ERROR(logger, "{}", e.what());
        return;
    }
    const auto info = kind.type ? kind.type->getRecipeProcessingInfo() : nullptr;
    if (!info)
        failKey(where, "itmd_built_from", "names no kind that runs recipes");
    loadCraft(record, *m_recipe, where);
    // m_itemOutputs keeps the recipe's items in the recipe's order with counts of 0, and
    // loadCounts then fills in the saved amounts. changeState matches the two lists by index, so
    // neither may be reordered.
    m_recipeOutputs = m_recipe->getOutputs().getItemsWithoutConstraint();
    m_itemOutputs = m_recipeOutputs;
    for (auto& stack : m_itemOutputs)
        stack.setNb(0);
    loadCounts(record, "outputs", m_itemOutputs, where);
    m_nbFrameProduction = m_recipe->getNbFrame(info->getFactorSpeed(kind.quality));
}

std::optional<ItemTypeMetaData> AssemblingMachine::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                                            unsigned&) {
    // Without a requested item the first stack that is not empty serves. A stack that reaches 0
    // keeps its place.
    for (auto& stack : m_itemOutputs) {
        if (stack.getNb() > 0 && (!itmdAsked || *itmdAsked == stack.getITMD())) {
            stack.setNb(stack.getNb() - 1);
            return stack.getITMD();
        }
    }
    return std::nullopt;
}

bool AssemblingMachine::receiveItem(const ItemTypeMetaData& itmd, unsigned&) {
    if (!m_recipe)
        return false;
    return receiveInput(itmd);
}

bool AssemblingMachine::changeState() {
    if (!m_recipe)
        return false;
    bool changed = false;
    if (m_producing && m_nbFrameLeft == 0) {
        bool outputsEmpty = true;
        for (const auto& stack : m_itemOutputs)
            outputsEmpty = outputsEmpty && stack.getNb() == 0;
        // A finished craft waits with its countdown at 0 until each output stack is empty: if 1 of
        // 2 items is left, nothing is added.
        if (outputsEmpty) {
            QM_ASSERT(m_recipeOutputs.size() == m_itemOutputs.size());
            for (std::size_t i = 0; i < m_itemOutputs.size(); ++i) {
                QM_ASSERT(m_itemOutputs[i].isStackableWith(m_recipeOutputs[i]));
                m_itemOutputs[i].setNb(m_recipeOutputs[i].getNb());
            }
            m_nbFrameLeft = m_nbFrameProduction;
            m_producing = false;
            changed = true;
        }
    }
    // Runs after the hand-over above, so one call can finish a craft and start the next.
    if (!m_producing && inputsReady()) {
        consumeInputs();
        m_producing = true;
        changed = true;
    }
    return changed;
}

void AssemblingMachine::saveToJson() {
    QM_ASSERT(m_mutableJson);
    auto& record = m_mutableJson->at("c_recipe_processing");
    if (!m_recipe) {
        saveIdle(record);
        record["outputs"] = nlohmann::json::array();
        return;
    }
    saveCraft(record);
    record["outputs"] = m_itemOutputs;
}

// A new field changes the size: give it to the phase (or to the accumulators), then update the size.
static_assert(sizeof(AssemblingMachine) == 200, "a field is missing from the phase");

void AssemblingMachine::hashPhase(PhaseHash& hash) const {
    hashCraft(hash);
    hash.add(m_recipe.get());
    hash.add(m_itemOutputs);
}

// Has to compare the same state that hashPhase adds, so that equal phases also have equal hashes.
bool AssemblingMachine::samePhase(const AssemblingMachine& other) const {
    return sameCraft(other) && m_recipe == other.m_recipe && sameStacks(m_itemOutputs, other.m_itemOutputs);
}

} // namespace offlineComp
