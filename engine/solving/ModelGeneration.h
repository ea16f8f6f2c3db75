#pragma once
// The steps of generating a model instance that its files share: binding an equation's sets,
// and eliminating the objective variable where one row defines it.
#include "engine/solving/ModelInstance.h"

namespace tarvelin::engine {

// Binds the sets of an equation's definition to the element at flat position `flat`
// (flat < 0: unbinds them).
void bindElement(const Stmt& def, const Symbol& equation, long flat, Env& env);

// Whether e is the objective variable's level itself.
bool isObjectiveRef(const Expr& e, const Symbol* objective);

// The coefficient of the scalar variable z in e when e is a nonzero constant times z plus terms
// without z; NaN when z appears otherwise (in a product with a variable, under a function).
double linearCoefficient(const Expr& e, const Symbol* z, Env& env);

// "z =e= f(x)" with z nowhere else and free: minimise f itself (ModelInstance's
// objectiveEliminated).
void eliminateObjective(ModelInstance& m, Env& env, ColumnIndex& index);

}  // namespace tarvelin::engine
