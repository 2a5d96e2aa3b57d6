/*
 * Adds a furnace recipe's kind and consumed energy to the stacks and duration that AbstractRecipe
 * holds.
 */
#include "DataEntity/FurnaceRecipe.hpp"

FurnaceRecipe::FurnaceRecipe(FurnaceRecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs,
                             unsigned int nbFrame, unsigned int consumedEnergy)
    : AbstractRecipe(inputs, outputs, nbFrame), m_typeEnum(typeEnum), m_consumedEnergy(consumedEnergy) {}
