#pragma once

// An assembling recipe, run by the assembling machines, the painter and the farming buildings.

#include "DataEntity/AbstractRecipe.hpp"
#include "DataEntity/RecipeEnum.hpp"

class Recipe : public AbstractRecipe {
public:
    Recipe(RecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs, unsigned int nbFrame);

    RecipeEnum getTypeEnum() const { return m_typeEnum; }

private:
    RecipeEnum m_typeEnum;
};
