#pragma once

// A furnace recipe: also burns fuel energy for each craft.

#include "DataEntity/AbstractRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"

class FurnaceRecipe : public AbstractRecipe {
public:
    FurnaceRecipe(FurnaceRecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs, unsigned int nbFrame,
                  unsigned int consumedEnergy);

    FurnaceRecipeEnum getTypeEnum() const { return m_typeEnum; }
    // In the unit of the fuel energy of item types.
    unsigned int getConsumedEnergy() const { return m_consumedEnergy; }

private:
    FurnaceRecipeEnum m_typeEnum;
    unsigned int m_consumedEnergy;
};
