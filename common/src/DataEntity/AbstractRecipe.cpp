/*
 * Holds a recipe's stacks and base duration, and shortens or stretches that duration by a speed
 * factor.
 */
#include "DataEntity/AbstractRecipe.hpp"

AbstractRecipe::AbstractRecipe(const Inventory& inputs, const Inventory& outputs, unsigned int nbFrame)
    : m_inputs(inputs), m_outputs(outputs), m_nbFrame(nbFrame) {}

// The factor must be above zero; the fraction is dropped, and 180000 frames at factor 2 become
// 90000.
unsigned int AbstractRecipe::getNbFrame(float factorSpeed) const {
    return static_cast<unsigned int>(static_cast<float>(m_nbFrame) / factorSpeed);
}
