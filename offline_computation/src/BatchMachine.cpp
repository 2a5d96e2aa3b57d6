/*
 * Holds the part of a machine's state that concerns one craft: the inputs gathered so far, the
 * producing flag and the countdown. loadCraft() must come first, since it builds m_inputs as a
 * copy of the recipe's stacks with zero counts, and the other input methods pair the two lists by
 * index. Inputs then arrive one at a time through receiveInput(), and consumeInputs() takes one
 * craft's worth once inputsReady() agrees.
 */
#include "BatchMachine.hpp"

#include "DataEntity/AbstractRecipe.hpp"
#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

namespace offlineComp {

void BatchMachine::loadCraft(const nlohmann::json& record, const AbstractRecipe& recipe, const Where& where) {
    m_producing = readBool(record, "producing", where);
    m_nbFrameLeft = readU32(record, "nb_frame_left", where);
    // Must be read before the decrement below. A saved 1 becomes 0 with this flag set, while a
    // saved 0 stays 0 without it; saveCraft() needs the flag to tell the two apart.
    m_countdownJustEnded = m_producing && m_nbFrameLeft == 1;
    if (m_producing && m_nbFrameLeft != 0)
        --m_nbFrameLeft;
    m_recipeInputs = recipe.getInputs().getItemsWithoutConstraint();
    m_inputs = m_recipeInputs;
    for (auto& stack : m_inputs)
        stack.setNb(0);
    loadCounts(record, "inputs", m_inputs, where);
}

void BatchMachine::loadCounts(const nlohmann::json& record, const char* key, std::vector<ItemStack>& stacks,
                              const Where& where) {
    for (const auto& element : requireArray(record, key, where)) {
        if (!element.is_object())
            failKey(where, key, std::string("holds a ") + element.type_name() + ", not a stack");
        const auto saved = element.get<ItemStack>();
        // A saved stack that matches no recipe input is dropped, and a repeated one overwrites the
        // earlier count.
        for (auto& stack : stacks) {
            if (stack.isStackableWith(saved)) {
                stack.setNb(saved.getNb());
                break;
            }
        }
    }
}

bool BatchMachine::receiveInput(const ItemTypeMetaData& itmd) {
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        auto& stack = m_inputs[i];
        QM_ASSERT(stack.isStackableWith(m_recipeInputs[i]));
        // The first stack with this item decides. With 3 needed and 2 held the item is taken; the
        // next one is refused.
        if (stack.getITMD() == itmd) {
            if (stack.getNb() < m_recipeInputs[i].getNb()) {
                stack.setNb(stack.getNb() + 1);
                return true;
            }
            return false;
        }
    }
    return false;
}

bool BatchMachine::inputsReady() const {
    QM_ASSERT(m_recipeInputs.size() == m_inputs.size());
    for (std::size_t i = 0; i < m_inputs.size(); ++i)
        if (m_inputs[i].getNb() < m_recipeInputs[i].getNb())
            return false;
    return true;
}

// Call only when inputsReady() holds, as the subtraction does not check that enough is there.
void BatchMachine::consumeInputs() {
    QM_ASSERT(m_recipeInputs.size() == m_inputs.size());
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        QM_ASSERT(m_inputs[i].isStackableWith(m_recipeInputs[i]));
        m_inputs[i].setNb(m_inputs[i].getNb() - m_recipeInputs[i].getNb());
    }
}

void BatchMachine::saveCraft(nlohmann::json& record) {
    // Undoes the decrement of loadCraft(): a loaded 5 is held as 4 and written as 5. The member
    // itself changes, so a second call would write a higher count.
    if (m_producing && (m_nbFrameLeft != 0 || m_countdownJustEnded))
        ++m_nbFrameLeft;
    record["producing"] = m_producing;
    record["nb_frame_left"] = m_nbFrameLeft;
    record["inputs"] = m_inputs;
}

void BatchMachine::saveIdle(nlohmann::json& record) {
    record["producing"] = false;
    record["nb_frame_left"] = 0;
    record["inputs"] = nlohmann::json::array();
}

void BatchMachine::hashCraft(PhaseHash& hash) const {
    hashQueues(hash);
    hash.add(m_nbFrameProduction);
    hash.add(m_producing);
    hash.add(m_nbFrameLeft);
    hash.add(m_countdownJustEnded);
    hash.add(m_inputs);
}

bool BatchMachine::sameCraft(const BatchMachine& other) const {
    return sameQueues(other) && m_nbFrameProduction == other.m_nbFrameProduction && m_producing == other.m_producing &&
           m_nbFrameLeft == other.m_nbFrameLeft && m_countdownJustEnded == other.m_countdownJustEnded &&
           sameStacks(m_inputs, other.m_inputs);
}

} // namespace offlineComp
