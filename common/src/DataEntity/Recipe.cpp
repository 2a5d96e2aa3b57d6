/*
 * Adds a recipe type to the inputs, outputs and frame count handed to AbstractRecipe.
 */
#include "DataEntity/Recipe.hpp"

Recipe::Recipe(RecipeEnum typeEnum, const Inventory& inputs, const Inventory& outputs, unsigned int nbFrame)
    : AbstractRecipe(inputs, outputs, nbFrame), m_typeEnum(typeEnum) {}
