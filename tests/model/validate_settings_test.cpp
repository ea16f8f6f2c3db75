/*
 * Checks ValidateSettings on settings that start at the window's defaults, with chosen coefficient
 * texts set to "abc". Validation goes through the variant's rows from validationRowsFor in order,
 * records exactly one message through the dialogs for the first text that is no number and returns
 * false; with no failure it returns true and records nothing. The table cases fix that order:
 * within the rows common to all variants and within the variant's own rows, initial values come
 * before limits, and every common row comes before the variant's own. Only the coefficients a
 * variant fits are checked.
 */
#include "model/ValidateSettings.h"

#include <gtest/gtest.h>

#include "model/Errors.h"
#include "tests/support/Recorders.h"

namespace tarvelin {
namespace {

using testsupport::RecordingDialogs;
using C = Coefficient;
using K = ValueKind;

// One text to spoil: the coefficient and which of its three texts.
struct Bad {
  C coefficient;
  K kind;
};

struct ValidationCase {
  const char* name;
  VariantId variant;
  std::vector<Bad> bad;  // texts set to something that is no number
  const char* message;   // nullptr: the settings pass
};

std::ostream& operator<<(std::ostream& os, const ValidationCase& c) {
  return os << c.name;
}

class ValidateSettingsTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidateSettingsTest, FirstFailingRowGivesItsMessage) {
  const ValidationCase& c = GetParam();
  SettingsValues settings;
  settings.variant = c.variant;
  // Every listed text gets the same unparsable value, so only the row order decides which message
  // appears.
  for (const Bad& bad : c.bad) settings.setText(bad.coefficient, bad.kind, "abc");
  RecordingDialogs dialogs;
  const bool passed = ValidateSettings(settings, dialogs);
  if (c.message == nullptr) {
    EXPECT_TRUE(passed);
    EXPECT_TRUE(dialogs.messages.empty());
  } else {
    EXPECT_FALSE(passed);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
  }
  // Validation by itself never asks for the data file.
  EXPECT_EQ(dialogs.dataFileAsked, 0);
}

// The C4Unchecked and K4Unchecked cases show that texts of coefficients a variant does not fit may
// hold anything; for Maxwell3Spring c4 is checked while k4 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidateSettingsTest,
    ::testing::Values(ValidationCase{"DefaultsPassMaxwell3", VariantId::Maxwell3, {}, nullptr},
                      ValidationCase{"DefaultsPassMaxwell4", VariantId::Maxwell4, {}, nullptr},
                      ValidationCase{"DefaultsPassSpring", VariantId::Maxwell3Spring, {}, nullptr},
                      ValidationCase{"DefaultsPassKelvin", VariantId::Kelvin3, {}, nullptr},
                      ValidationCase{"C4UncheckedForMaxwell3",
                                     VariantId::Maxwell3,
                                     {{C::c4, K::Initial}, {C::k4, K::Upper}},
                                     nullptr},
                      ValidationCase{
                          "C4UncheckedForKelvin", VariantId::Kelvin3, {{C::c4, K::Lower}}, nullptr},
                      ValidationCase{"C4CheckedForMaxwell4",
                                     VariantId::Maxwell4,
                                     {{C::c4, K::Initial}},
                                     "Incorrect input for initial value of c4!"},
                      ValidationCase{"K4UncheckedForSpring",
                                     VariantId::Maxwell3Spring,
                                     {{C::k4, K::Initial}, {C::k4, K::Lower}, {C::k4, K::Upper}},
                                     nullptr},
                      ValidationCase{"SpringC4UpperHasItsOwnMessage",
                                     VariantId::Maxwell3Spring,
                                     {{C::c4, K::Upper}},
                                     "Incorrect input for upper limit of c4!"},
                      ValidationCase{"SpringC4Lower",
                                     VariantId::Maxwell3Spring,
                                     {{C::c4, K::Lower}},
                                     "Incorrect input for lower limit of c4!"},
                      ValidationCase{"Maxwell4GoesByCoefficientAfterInitials",
                                     VariantId::Maxwell4,
                                     {{C::c4, K::Upper}, {C::k4, K::Lower}},
                                     "Incorrect input for upper limit of c4!"},
                      ValidationCase{"Maxwell4InitialK4BeforeLowerC4",
                                     VariantId::Maxwell4,
                                     {{C::k4, K::Initial}, {C::c4, K::Lower}},
                                     "Incorrect input for initial value of k4!"},
                      ValidationCase{"InitialK1BeforeUpperC3",
                                     VariantId::Maxwell3,
                                     {{C::c3, K::Upper}, {C::k1, K::Initial}},
                                     "Incorrect input for initial value of k1!"},
                      ValidationCase{"CommonRowsBeforeVariantRows",
                                     VariantId::Maxwell4,
                                     {{C::c4, K::Initial}, {C::k3, K::Upper}},
                                     "Incorrect input for upper limit of k3!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counts are three texts per checked coefficient: 6 coefficients give 18, Maxwell4's 8 give
// 24, and the spring variant's 7, c4 without k4, give 21.
TEST(ValidationRows, EachVariantChecksItsTextsInOrder) {
  EXPECT_EQ(validationRowsFor(VariantId::Maxwell3).size(), 18u);
  EXPECT_EQ(validationRowsFor(VariantId::Kelvin3).size(), 18u);
  EXPECT_EQ(validationRowsFor(VariantId::Maxwell4).size(), 24u);
  EXPECT_EQ(validationRowsFor(VariantId::Maxwell3Spring).size(), 21u);
  // Every row's message names its own coefficient and kind.
  const char* kindWords[] = {"initial value of ", "lower limit of ", "upper limit of "};
  // kindWords is indexed by the kind's integer value, which matches only while ValueKind lists
  // Initial, Lower and Upper in that order.
  for (const auto& row : validationRowsFor(VariantId::Maxwell4)) {
    const std::string expected = std::string("Incorrect input for ") +
                                 kindWords[static_cast<int>(row.kind)] +
                                 std::string(coefficientInfo(row.coefficient).name) + "!";
    EXPECT_EQ(row.message, expected);
  }
}

TEST(ValidateSettings, EachRowFailsForTheTextsTheCheckRefuses) {
  // Empty, blank, trailing-blank, comma-decimal and digitless-exponent texts are all refused, each
  // with the row's own message.
  for (const char* text : {"", "   ", "1 ", "1,5", "1E"}) {
    SettingsValues settings;
    settings.setText(C::k2, K::Lower, text);
    RecordingDialogs dialogs;
    EXPECT_FALSE(ValidateSettings(settings, dialogs)) << '"' << text << '"';
    EXPECT_EQ(dialogs.messages.at(0), "Incorrect input for lower limit of k2!");
  }
  // Leading blanks and a sign are accepted, and no check compares a lower limit with the upper
  // limit or with the initial value.
  SettingsValues settings;
  settings.setText(C::k2, K::Lower, "  -5");
  settings.setText(C::c1, K::Lower, "1E9");  // above the upper limit and the initial value
  RecordingDialogs dialogs;
  EXPECT_TRUE(ValidateSettings(settings, dialogs));
}

// A number too large for the format throws OverflowError out of ValidateSettings instead of
// yielding a message, and the bad k3 text set alongside it gets no message either.
TEST(ValidateSettings, ATextBeyondTheNumberFormatIsTheOverflowError) {
  SettingsValues settings;
  settings.setText(C::c2, K::Upper, "1E5000");
  settings.setText(C::k3, K::Upper, "abc");
  RecordingDialogs dialogs;
  EXPECT_THROW(ValidateSettings(settings, dialogs), OverflowError);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace tarvelin
