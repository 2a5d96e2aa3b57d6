#pragma once

// What one craft consumes and produces, and how many simulation steps it takes at speed factor 1.

#include "Item/Inventory.hpp"

class AbstractRecipe {
public:
    AbstractRecipe(const Inventory& inputs, const Inventory& outputs, unsigned int nbFrame);

    const Inventory& getInputs() const { return m_inputs; }
    const Inventory& getOutputs() const { return m_outputs; }
    // Steps of one craft on a machine of that speed factor: divided in single precision, truncated.
    unsigned int getNbFrame(float factorSpeed) const;

protected:
    Inventory m_inputs;
    Inventory m_outputs;
    unsigned int m_nbFrame;
};
