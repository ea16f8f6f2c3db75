#pragma once
// The language's functions of one argument with a derivative, said once. Only the front end's
// columns (the function and its name) are read here; the formulas are expanded where
// evaluation includes this list, in evaluation/Operations.h.

// The differentiable functions of one argument, one row each: the function (its name in
// Function and in Operation), its name in the language and in messages, its domain and the rule
// broken outside it, its value, and its first and second derivatives. In the expressions x is
// the argument and v the value. A new function is one row here: the front end takes from the row
// the function's name and that a variable may be its argument, evaluation/Operations.h its
// meaning (for the interpreter, the compiled assignments, the tapes and the set programs).
// clang-format off
#define TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(ROW) \
  ROW(Sqr, "sqr", true, nullptr, x * x, 2 * x, 2) \
  ROW(Sqrt, "sqrt", x >= 0, "argument is negative", std::sqrt(x), 0.5 / v, -0.25 / (v * x)) \
  ROW(Abs, "abs", true, nullptr, std::fabs(x), x > 0 ? 1 : (x < 0 ? -1 : 0), 0) \
  ROW(Exp, "exp", true, nullptr, std::exp(x), v, v) \
  ROW(Log, "log", x > 0, "argument is not positive", std::log(x), 1 / x, -1 / (x * x)) \
  ROW(Log10, "log10", x > 0, "argument is not positive", std::log10(x), 1 / (x * kLog10), -1 / (x * x * kLog10)) \
  ROW(Log2, "log2", x > 0, "argument is not positive", std::log2(x), 1 / (x * kLog2), -1 / (x * x * kLog2)) \
  ROW(Sin, "sin", true, nullptr, std::sin(x), std::cos(x), -v) \
  ROW(Cos, "cos", true, nullptr, std::cos(x), -std::sin(x), -v) \
  ROW(Tan, "tan", true, nullptr, std::tan(x), 1 + v * v, 2 * v * (1 + v * v)) \
  ROW(ArcSin, "arcsin", x >= -1 && x <= 1, "argument is outside [-1, 1]", std::asin(x), 1 / std::sqrt(1 - x * x), x / std::pow(1 - x * x, 1.5)) \
  ROW(ArcCos, "arccos", x >= -1 && x <= 1, "argument is outside [-1, 1]", std::acos(x), -1 / std::sqrt(1 - x * x), -x / std::pow(1 - x * x, 1.5)) \
  ROW(ArcTan, "arctan", true, nullptr, std::atan(x), 1 / (1 + x * x), -2 * x * (1 / (1 + x * x)) * (1 / (1 + x * x))) \
  ROW(Sinh, "sinh", true, nullptr, std::sinh(x), std::cosh(x), v) \
  ROW(Cosh, "cosh", true, nullptr, std::cosh(x), std::sinh(x), v) \
  ROW(Tanh, "tanh", true, nullptr, std::tanh(x), 1 - v * v, -2 * v * (1 - v * v)) \
  ROW(Errorf, "errorf", true, nullptr, 0.5 * std::erfc(-x / std::sqrt(2.0)), normalDensity(x), -x * normalDensity(x)) \
  ROW(Gamma, "gamma", x > 0 || x != std::floor(x), "argument is zero or a negative whole number", std::tgamma(x), v * digamma(x), v * (digamma(x) * digamma(x) + trigamma(x))) \
  ROW(LogGamma, "logGamma", x > 0, "argument is not positive", std::lgamma(x), digamma(x), trigamma(x))
// clang-format on

namespace tarvelin::engine {

// The functions of the language; those of the rows first.
enum class Function {
#define TARVELIN_FUNCTION(function, ...) function,
  TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_FUNCTION)
#undef TARVELIN_FUNCTION
      Power,
  Min,
  Max,
  ArcTan2,
  Mod,
  Round,
  Trunc,
  Floor,
  Ceil,
  Sign,
  RPower,
  CvPower,
  VcPower,
  SignPower,
  Uniform,
  Normal,
  IfThen,
  Div,
};

// Whether f is a row of the table: a function of one argument that a variable may be given to.
inline bool isDifferentiableFunctionOfOne(Function f) {
  switch (f) {
#define TARVELIN_FUNCTION(function, ...) \
  case Function::function:               \
    return true;
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_FUNCTION)
#undef TARVELIN_FUNCTION
    default:
      return false;
  }
}

// The rows' functions with their names as the language writes them ("logGamma").
struct NamedFunction {
  Function function;
  const char* name;
};
inline constexpr NamedFunction kFunctionsOfOneArgumentByName[] = {
#define TARVELIN_FUNCTION(function, name, ...) {Function::function, name},
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_FUNCTION)
#undef TARVELIN_FUNCTION
};

}  // namespace tarvelin::engine
