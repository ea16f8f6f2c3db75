/*
 * Holds the fixed tables of variants, solvers and coefficients, and the lookups over them. Lookups
 * by enum value index the arrays directly, and lookups by short name search them in order.
 * Coefficient settings map to and from the 24 template letters. SettingsValues keeps its
 * coefficient texts in an array indexed by template letter, so its reads and writes go through
 * letterFor. selectedVariant asks any SettingsView about the radios in table order.
 */
#include "model/Settings.h"

namespace tarvelin {

// Each table's rows must stay in the order of its enum, because variantInfo, solverInfo and
// coefficientInfo index the array by the enum's value.
const std::array<ModelVariant, 4> kVariants = {{
    {VariantId::Maxwell3, "rb3", "3 Maxwell elements", "Maxwell3.gms", "schema3.bmp", false, false,
     "maxwell3"},
    {VariantId::Maxwell4, "rb4", "4 Maxwell elements", "Maxwell4.gms", "schema4.bmp", true, true,
     "maxwell4"},
    {VariantId::Maxwell3Spring, "rbMax3Spring", "3 Maxwell elements + spring in parallel order",
     "Maxwell3Spring.gms", "schema3Spring.bmp", true, false, "maxwell3spring"},
    {VariantId::Kelvin3, "rb3Kelvin", "3 Kelvin elements in serial order", "Maxwell3Kelvin.gms",
     "schema3Kelvin.bmp", false, false, "kelvin3"},
}};

const std::array<SolverChoice, 5> kSolvers = {{
    {SolverId::Conopt, "rbSolverConopt", "CONOPT", "option nlp=conopt;",
     "Optimization solver CONOPT chosen.", "conopt"},
    {SolverId::Emp, "rbSolverEmp", "EMP", "option nlp=emp;", "Optimization solver EMP chosen.",
     "emp"},
    {SolverId::Knitro, "rbSolverKnitro", "KNITRO", "option nlp=knitro;",
     "Optimization solver KNITRO chosen.", "knitro"},
    {SolverId::Minos, "rbSolverMinos", "MINOS", "option nlp=minos;",
     "Optimization solver MINOS chosen.", "minos"},
    {SolverId::Snop, "rbSolverSnop", "SNOP", "option nlp=snop;", "Optimization solver SNOP chosen.",
     "snop"},
}};

const std::array<CoefficientInfo, 8> kCoefficients = {{
    {Coefficient::c1, "c1", " Nm/rad", {"c1in", "c1d", "c1u"}, {"1E7", "-1E9", "1E19"}},
    {Coefficient::c2, "c2", " Nm/rad", {"c2in", "c2d", "c2u"}, {"-1E4", "-1E9", "1E19"}},
    {Coefficient::c3, "c3", " Nm/rad", {"c3in", "c3d", "c3u"}, {"1E4", "-1E9", "1E19"}},
    {Coefficient::c4, "c4", " Nm/rad", {"c4in", "c4d", "c4u"}, {"1E2", "-1E9", "1E19"}},
    {Coefficient::k1, "k1", " Nms/rad", {"k1in", "k1d", "k1u"}, {"1E2", "-1E6", "1E6"}},
    {Coefficient::k2, "k2", " Nms/rad", {"k2in", "k2d", "k2u"}, {"5E2", "-1E6", "1E6"}},
    {Coefficient::k3, "k3", " Nms/rad", {"k3in", "k3d", "k3u"}, {"1.5E2", "-1E6", "1E6"}},
    {Coefficient::k4, "k4", " Nms/rad", {"k4in", "k4d", "k4u"}, {"1E2", "-1E6", "1E6"}},
}};

// Direct index by enum value: Maxwell3Spring, value 2, gives the third row.
const ModelVariant& variantInfo(VariantId id) {
  return kVariants[static_cast<std::size_t>(id)];
}
const SolverChoice& solverInfo(SolverId id) {
  return kSolvers[static_cast<std::size_t>(id)];
}
const CoefficientInfo& coefficientInfo(Coefficient id) {
  return kCoefficients[static_cast<std::size_t>(id)];
}

namespace {

// Linear search with an exact, case-sensitive match, where the first row with the name wins. The
// return type follows the row's id field, so one template serves both the variant and the solver
// table.
template <typename Row, std::size_t N>
auto idNamed(const std::array<Row, N>& rows, std::string_view shortName)
    -> std::optional<decltype(rows[0].id)> {
  for (const Row& row : rows) {
    if (row.shortName == shortName) return row.id;
  }
  return std::nullopt;
}

template <typename Row, std::size_t N>
std::string joinedShortNames(const std::array<Row, N>& rows) {
  std::string names;
  for (const Row& row : rows) {
    // The bar goes before every name but the first, so there is none at either end.
    if (!names.empty()) names += '|';
    names += row.shortName;
  }
  return names;
}

}  // namespace

std::optional<VariantId> variantNamed(std::string_view shortName) {
  return idNamed(kVariants, shortName);
}
std::optional<SolverId> solverNamed(std::string_view shortName) {
  return idNamed(kSolvers, shortName);
}
std::string variantShortNames() {
  return joinedShortNames(kVariants);
}
std::string solverShortNames() {
  return joinedShortNames(kSolvers);
}

bool usesCoefficient(VariantId variant, Coefficient c) {
  // Only c4 and k4 depend on the variant; the other six coefficients count as used for every
  // variant.
  if (c == Coefficient::c4) return variantInfo(variant).usesC4;
  if (c == Coefficient::k4) return variantInfo(variant).usesK4;
  return true;
}

bool settingForLetter(char letter, Coefficient& coefficient, ValueKind& kind) {
  // A character outside A..X leaves both out-parameters unchanged.
  if (letter < 'A' || letter > 'X') return false;
  const int index = letter - 'A';
  // Eight letters per run: 'J' is index 9, so kind 9 / 8 = 1 (Lower) and coefficient 9 % 8 = 1
  // (c2).
  kind = static_cast<ValueKind>(index / 8);
  coefficient = static_cast<Coefficient>(index % 8);
  return true;
}

char letterFor(Coefficient coefficient, ValueKind kind) {
  // Inverse of settingForLetter: Upper (2) and k1 (4) give 'A' + 16 + 4 = 'U'.
  return static_cast<char>('A' + static_cast<int>(kind) * 8 + static_cast<int>(coefficient));
}

SettingsValues::SettingsValues() {
  // Fills all 24 texts, three kinds for each of the eight coefficients, from the table's defaults.
  for (const auto& info : kCoefficients) {
    for (int k = 0; k < 3; ++k) {
      setText(info.id, static_cast<ValueKind>(k), std::string(info.defaultText[k]));
    }
  }
}

std::string SettingsValues::coefficientText(Coefficient c, ValueKind kind) const {
  // The letter's offset from 'A' is the slot in texts_, 0..23.
  return texts_[static_cast<std::size_t>(letterFor(c, kind) - 'A')];
}

void SettingsValues::setText(Coefficient c, ValueKind kind, std::string text) {
  texts_[static_cast<std::size_t>(letterFor(c, kind) - 'A')] = std::move(text);
}

VariantId selectedVariant(const SettingsView& view) {
  // Asks in table order, so if a view reports more than one variant selected, the earliest row
  // wins.
  for (const auto& variant : kVariants) {
    if (view.isVariantSelected(variant.id)) return variant.id;
  }
  return VariantId::Maxwell3;  // the radios always hold one selection
}

}  // namespace tarvelin
