/*
 * Checks Settings' lookup tables: template letters to a coefficient and value kind and back again,
 * the coefficients each variant uses, the short names used on the command line and their joined
 * lists, and the defaults a fresh SettingsValues starts from.
 */
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(TemplateLetters, MapBothWaysAndStopAtX) {
  const struct {
    char letter;
    Coefficient coefficient;
    ValueKind kind;
  } cases[] = {
      {'A', Coefficient::c1, ValueKind::Initial}, {'D', Coefficient::c4, ValueKind::Initial},
      {'H', Coefficient::k4, ValueKind::Initial}, {'I', Coefficient::c1, ValueKind::Lower},
      {'M', Coefficient::k1, ValueKind::Lower},   {'Q', Coefficient::c1, ValueKind::Upper},
      {'X', Coefficient::k4, ValueKind::Upper}};
  for (const auto& c : cases) {
    Coefficient coefficient;
    ValueKind kind;
    ASSERT_TRUE(settingForLetter(c.letter, coefficient, kind)) << c.letter;
    EXPECT_EQ(coefficient, c.coefficient) << c.letter;
    EXPECT_EQ(kind, c.kind) << c.letter;
    EXPECT_EQ(letterFor(c.coefficient, c.kind), c.letter);
  }
  Coefficient coefficient;
  ValueKind kind;
  // Letters after X, lowercase letters and other characters map to no setting.
  for (char letter : {'Y', 'Z', 'a', 'x', '@', '0'}) {
    EXPECT_FALSE(settingForLetter(letter, coefficient, kind)) << letter;
  }
}

TEST(Variants, CoefficientsInUse) {
  EXPECT_FALSE(usesCoefficient(VariantId::Maxwell3, Coefficient::c4));
  EXPECT_TRUE(usesCoefficient(VariantId::Maxwell4, Coefficient::k4));
  EXPECT_TRUE(usesCoefficient(VariantId::Maxwell3Spring, Coefficient::c4));
  EXPECT_FALSE(usesCoefficient(VariantId::Maxwell3Spring, Coefficient::k4));
  EXPECT_FALSE(usesCoefficient(VariantId::Kelvin3, Coefficient::k4));
  EXPECT_TRUE(usesCoefficient(VariantId::Kelvin3, Coefficient::k3));
}

// The short names of the command line find their own row, and nothing else does.
TEST(ShortNames, FindTheirRowAndNoOther) {
  for (const auto& variant : kVariants) {
    EXPECT_EQ(variantNamed(variant.shortName), variant.id) << variant.shortName;
  }
  for (const auto& solver : kSolvers) {
    EXPECT_EQ(solverNamed(solver.shortName), solver.id) << solver.shortName;
  }
  // Matching is exact: no case folding and no trimming, and the display names "Maxwell3" and
  // "CONOPT" are not short names.
  for (const char* unknown : {"", "Maxwell3", "maxwell", "maxwell3 ", "CONOPT", "ipopt"}) {
    EXPECT_FALSE(variantNamed(unknown)) << unknown;
    EXPECT_FALSE(solverNamed(unknown)) << unknown;
  }
  // The short names are joined with '|' in table order.
  EXPECT_EQ(variantShortNames(), "maxwell3|maxwell4|maxwell3spring|kelvin3");
  EXPECT_EQ(solverShortNames(), "conopt|emp|knitro|minos|snop");
}

TEST(SettingsValues, StartFromTheWindowDefaults) {
  const SettingsValues settings;
  EXPECT_EQ(settings.variant, VariantId::Maxwell3);
  EXPECT_EQ(settings.solver, SolverId::Conopt);
  EXPECT_EQ(settings.coefficientText(Coefficient::c2, ValueKind::Initial), "-1E4");
  EXPECT_EQ(settings.coefficientText(Coefficient::k3, ValueKind::Initial), "1.5E2");
  EXPECT_EQ(settings.coefficientText(Coefficient::c4, ValueKind::Upper), "1E19");
  EXPECT_EQ(settings.coefficientText(Coefficient::k4, ValueKind::Lower), "-1E6");
  EXPECT_EQ(selectedVariant(settings), VariantId::Maxwell3);
}

}  // namespace
}  // namespace tarvelin
