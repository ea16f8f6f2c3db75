// Compilation errors: each names the file and line, shows the source line and points at the
// place, and the run ends with exit code 2.
#include <gtest/gtest.h>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// One compilation error: the source given to runText, the 1-based line the message names, the
// column of the caret and the message text.
struct ErrorCase {
  const char* name;
  const char* source;
  int line;
  // The number of spaces before the caret, which is a 0-based index into the shown source line; 0
  // puts the caret under the line's first character.
  int column;
  const char* message;
};

// Text of a 1-based source line, which must exist in the source. It skips line-1 newlines, cuts at
// the next one or the end, and drops a trailing CR so CRLF sources give the same text;
// lineOf("a\r\nbc", 1) gives "a".
std::string lineOf(const std::string& source, int line) {
  std::size_t start = 0;
  for (int n = 1; n < line; ++n) start = source.find('\n', start) + 1;
  std::size_t end = source.find('\n', start);
  // On the last line there is no newline, and npos as the length makes substr run to the end.
  std::string text =
      source.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

class CompileErrorTest : public testing::TestWithParam<ErrorCase> {};

// The error must be exactly three lines with no final newline. For UnknownSymbol these are
// "test.gms:2: unknown symbol 'b'", then "a = b + 1;", then four spaces and "^ near here", with
// the caret under the b at index 4.
TEST_P(CompileErrorTest, NamesLineAndPlace) {
  const ErrorCase& c = GetParam();
  EngineResult result = runText(c.source);
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  std::string expected = "test.gms:" + std::to_string(c.line) + ": " + c.message + "\n" +
                         lineOf(c.source, c.line) + "\n" + std::string(c.column, ' ') +
                         "^ near here";
  EXPECT_EQ(result.error, expected);
  // A compilation error leaves no solve recorded.
  EXPECT_TRUE(result.solves.empty());
}

const ErrorCase kErrorCases[] = {
    {"UnknownSymbol", "Scalar a;\na = b + 1;", 2, 4, "unknown symbol 'b'"},
    {"RedeclaredName", "Scalar a\na = 1;", 2, 0, "'a' is already declared as a parameter (line 1)"},
    {"UnclosedParenthesis", "Scalar a;\na = (1 + 2;", 2, 10, "expected ')', found ';'"},
    {"UnfinishedStatementAtEnd", "Scalar a;\na = 1 +", 2, 7,
     "expected an expression, found end of file"},
    {"MissingSemicolonBeforeAStatement", "Scalar a;\na = 1\na = 2;", 3, 0,
     "expected ';', found 'a'"},
    {"UnknownSolveDirection",
     "Variable z;\nEquation e;\ne.. z =e= 1;\nModel m / all /;\nsolve m using nlp optimizing z;", 5,
     18, "expected 'minimizing' or 'maximizing', found 'optimizing'"},
    {"SetGivenItsElementsAfterUse", "Set i;\nParameter p(i);\nSet i / a /;", 3, 4,
     "'i' is already used by 'p' (line 2); its elements must be given before that"},
    {"SetDeclaredAgainOverAnotherDomain", "Set i / a /, k / b /;\nSet s(i);\nSet s(k) / b /;", 3, 5,
     "'s' is already declared as a set over another domain (line 2)"},
    {"SetOfTuplesRunOverWithoutItsSets",
     "Set i / a /, k / x /;\nSet arc(i,k);\nScalar s;\ns = sum(arc, 1);", 4, 8,
     "set of tuples 'arc' is run over with its sets named, as in arc(i,j)"},
    {"SetOfTuplesRunOverWithALabel",
     "Set i / a /, k / x /;\nSet arc(i,k);\nScalar s;\ns = sum(arc(i,'x'), 1);", 4, 14,
     "a set to run over is a set name"},
    {"SetOfTuplesAsADomain", "Set i / a /, k / x /;\nSet arc(i,k);\nParameter p(arc);", 3, 12,
     "'arc' is a set of tuples; as a domain it is not supported by this engine"},
    {"VariableWithoutAttributeAfterOffDotL",
     "Variable x;\nScalar v;\n$onDotL\nv = x;\n$offDotL\nv = x;", 6, 4,
     "variable 'x' needs an attribute here (.l, .lo, .up or .fx)"},
    {"GroupedLabelOutsideItsSet", "Set i / a /, k / x /;\nParameter p(i,k) / a.(x,z) 1 /;", 2, 24,
     "'z' is not an element of set 'k' (domain of 'p')"},
    {"GroupedLabelsRepeated", "Set i / a /, k / x /;\nParameter p(i,k) / a.(x,x) 1 /;", 2, 19,
     "duplicate entry 'a.x' for 'p'"},
    {"TupleOutsideItsDomain", "Set i / a /, k / x /;\nSet arc(i,k) / a.y /;", 2, 17,
     "'y' is not an element of set 'k' (domain of 'arc')"},
    {"MembershipOverAnotherSet", "Set i / a /, j / x /, s(i) / a /;\nScalar v;\nv = sum(j, s(j));",
     3, 13, "set 'j' is not the domain of 's' (declared over set 'i')"},
    {"UnsupportedStatement", "Set j / 1 * 3 /;\nAcronym t;", 2, 0,
     "'Acronym' is not supported by this engine"},
    {"TableOverOneSet", "Set j / 1 * 3 /;\nTable t(j);", 2, 6, "a table needs two or more sets"},
    {"TableValueUnderNoHeading",
     "Set i / a /, j / x, y /;\nTable t(i,j)\n   x   y\na  1         2;", 4, 13,
     "this value of table 't' is under no column heading"},
    {"TwoDimensionalLabelOutsideItsSet", "Set i / a /, j / x /;\nParameter p(i,j) / a.y 1 /;", 2,
     21, "'y' is not an element of set 'j' (domain of 'p')"},
    {"TooFewIndices", "Set i / a /, j / x /;\nParameter p(i,j);\nScalar s;\ns = sum(i, p(i));", 4,
     13, "'p' is indexed over sets 'i', 'j' and needs 2 indices"},
    {"UncontrolledSet", "Set j / 1 * 3 /;\nParameter p(j);\nScalar s;\ns = p(j);", 4, 6,
     "set 'j' is not controlled here (use sum, loop or an indexed assignment)"},
    {"SetControlledTwice",
     "Set j / 1 * 3 /;\nParameter p(j);\nScalar s;\ns = sum(j, sum(j, p(j)));", 4, 15,
     "set 'j' is already controlled here"},
    {"WrongDomain", "Set j / 1 * 3 /, i / a, b /;\nParameter p(j);\nScalar s;\ns = sum(i, p(i));",
     4, 13, "set 'i' is not the domain of 'p' (declared over set 'j')"},
    {"DataOutsideDomain", "Set j / 1 * 3 /;\nParameter p(j)\n/\n1   1.5\n4   2.5\n/;", 5, 0,
     "'4' is not an element of set 'j' (domain of 'p')"},
    {"DuplicateData", "Set j / 1 * 3 /;\nParameter p(j) / 1 1.5, 1 2.5 /;", 2, 24,
     "duplicate entry '1' for 'p'"},
    {"LabelRangeBackwards", "Set j / 5 * 1 /;", 1, 8, "label range '5 * 1' runs backwards"},
    {"LabelRangeMixedPrefix", "Set j / a1 * b3 /;", 1, 8,
     "label range 'a1 * b3' needs two labels that differ only in their trailing number"},
    {"VariableWithoutAttribute", "Variable x;\nScalar s;\ns = x + 1;", 3, 4,
     "variable 'x' needs an attribute here (.l, .lo, .up or .fx)"},
    {"ReadingFx", "Variable x;\nScalar s;\ns = x.fx;", 3, 6, "'.fx' can only be assigned"},
    {"UnknownVariableAttribute", "Variable x;\nx.prior = 2;", 2, 2,
     "variable attribute '.prior' is not supported by this engine"},
    {"AssigningModelStatus",
     "Variable z;\nEquation e;\ne.. z =e= 1;\nModel m / all /;\nm.modelstat = 1;", 5, 2,
     "model attribute '.modelstat' is set by the solve and cannot be assigned"},
    {"UnclosedQuote", "Scalar s 'abc;", 1, 9, "text in quotes is not closed on its line"},
    {"UnsupportedDollarControl", "Scalar s;\n$eval n 1+1", 2, 0,
     "dollar control option '$eval' is not supported by this engine"},
    {"MissingIncludeFile", "Scalar s;\n$include nothere.gms", 2, 0,
     "cannot open the include file 'nothere.gms'"},
    {"DollarAbort", "$set a 1\n$if %a% == 1 $abort a is one", 2, 0, "$abort: a is one"},
    {"IfThenNotClosed", "$ifThen a == a\nScalar s;", 2, 0, "$ifThen without $endIf"},
    {"BracketsOfTwoKinds", "Scalar s;\ns = (1 + [2)];", 2, 11, "')' closes '['"},
    {"OntextWithoutOfftext", "Scalar s;\n$ontext\ncomment", 2, 0, "$ontext without $offtext"},
    {"UnknownFunction", "Scalar s;\ns = rounded(1.5);", 2, 4,
     "unknown symbol or function 'rounded'"},
    {"FunctionOfAVariableWithoutDerivative", "Variable x, z;\nEquation e;\ne.. z =e= round(x);", 3,
     10, "function 'round' of a variable is not supported by this engine"},
    {"SignPowerOfAVariableExponent", "Variable x, z;\nEquation e;\ne.. z =e= signPower(2, x);", 3,
     23, "the exponent of signpower() must not depend on a variable"},
    {"WrongArgumentCount", "Scalar s;\ns = power(2);", 2, 4,
     "wrong number of arguments for 'power'"},
    {"UnsupportedModelType",
     "Variable z;\nEquation e;\ne.. z =e= 1;\nModel m / all /;\nsolve m using cns minimizing z;", 5,
     14, "model type 'cns' is not supported by this engine"},
    {"MissingUsing", "Variable z;\nEquation e;\ne.. z =e= 1;\nModel m / all /;\nsolve m fast;", 5,
     8, "expected 'using', found 'fast'"},
    {"UnknownSolver", "option nlp = baron;", 1, 13, "solver 'baron' is not known to this engine"},
    {"UnsupportedOption", "option strictSingleton = 0;", 1, 7,
     "option 'strictSingleton' is not supported by this engine"},
    {"UnsupportedRelation", "Variable x, z;\nEquation e;\ne.. z =n= x;", 3, 6,
     "equation type '=n=' is not supported by this engine (use =e=, =l= or =g=)"},
    {"ComparisonOfVariables", "Variable x, z;\nEquation e;\ne.. z =e= (x > 1);", 3, 13,
     "comparisons and logical operators of variables are not allowed in an NLP"},
    {"ConditionOnVariable", "Variable x, z;\nEquation e;\ne.. z =e= x$(x);", 3, 13,
     "a condition cannot depend on a variable (use its level .l)"},
    {"EquationDefinedTwice", "Variable z;\nEquation e;\ne.. z =e= 1;\ne.. z =e= 2;", 4, 0,
     "equation 'e' is already defined (line 3)"},
    {"EquationWithoutItsDomain", "Set j / 1 * 2 /;\nVariable z;\nEquation e(j);\ne.. z =e= 1;", 4,
     0, "equation 'e' is declared over set 'j' and must be defined over it"},
    {"ReservedWordAsName", "Scalar sum;", 1, 7,
     "'sum' is a reserved word and cannot name a symbol"},
    {"NumberRunsIntoName", "Scalar s / 1.5abc /;", 1, 14, "a number runs into a name: '1.5a'"},
    {"LagByAName", "Set t / 1 * 3 /;\nParameter p(t);\nScalar n / 1 /;\np(t) = p(t-n);", 4, 11,
     "a lead or lag must be a whole number (such as i+1); 'n' as a lead or lag is not supported "
     "by this engine"},
    {"SetReadAsAValue", "Set i / a /;\nScalar s;\ns = i;", 3, 4,
     "set 'i' cannot be used as a value"},
    {"DynamicSetUsedAsADomain", "Set i / a /;\nSet s(i);\ns(i) = yes;\nParameter p(s);", 4, 12,
     "'s' is assigned to (a dynamic set) and cannot be a domain"},
    {"DomainAssignedTo", "Set i / a /;\nSet s(i);\nParameter p(s);\ns(i) = yes;", 4, 0,
     "set 's' is the domain of 'p' (line 3) and cannot be assigned to"},
    {"SetChangedWhileRunOver", "Set i / a, b /;\nSet s(i) / a /;\nloop(s, s(i) = yes;);", 3, 8,
     "set 's' cannot change while it is run over"},
    {"SetWithoutDomainAssigned", "Set i / a, b /;\ni('a') = no;", 2, 0,
     "set 'i' has no domain; only a subset, such as s(i), can be assigned to"},
    {"MacroArgumentCount", "$macro sq(a) a*a\nScalar s;\ns = sq(1, 2);", 3, 0,
     "macro 'sq' takes 1 argument, not 2"},
    {"UniverseAssignedThroughASet", "Set i / a /;\nParameter w(*) / x 1 /;\nw(i) = 2;", 3, 2,
     "assigning to 'w' over its '*' domain through a set is not supported by this engine"},
    {"ForCountsWithAScalar", "Set j / 1 /;\nParameter p(j);\nfor (p = 1 to 2, p(j) = 1;);", 3, 5,
     "a for statement counts with a scalar parameter"},
    {"IfNotClosed", "Scalar s;\nif (s > 1, s = 2;", 2, 17,
     "expected ')' closing the statement, found end of file"},
    {"NumberOutOfRange", "Scalar s / 1E+1000 /;", 1, 11, "number '1E+1000' is out of range"},
    {"DeclarationInsideLoop", "Set j / 1 * 2 /;\nloop(j,\n  Scalar t;\n);", 3, 2,
     "declarations are not allowed inside a loop"},
    {"LoopNotClosed", "Set j / 1 * 2 /;\nScalar s;\nloop(j, s = s + 1;", 3, 18,
     "expected ')' closing the loop, found end of file"},
    {"SubsetElementOutsideItsSet", "Set j / 1 * 2 /;\nSet k(j) / 1, 3 /;", 2, 4,
     "'3' is not an element of set 'j' (the domain of subset 'k')"},
    {"PutWidthNotWhole", "File f / 'x.txt' /;\nput f 1:2.5 /;", 2, 8,
     "a width or number of decimals must be a whole number from 0 to 255"},
    {"PutUtilityOtherKeyword", "put_utility 'title' / 'x';", 1, 12,
     "expected 'log' (the only put_utility keyword this engine supports), found 'title' (quoted "
     "text)"},
    {"PutUtilityTwoLines", "put_utility 'log' / 'a' / 'b';", 1, 24,
     "put_utility writes one line: no '/'"},
    {"CrLfLineNumbers", "Scalar a;\r\n* comment\r\na = zz;\r\n", 3, 4, "unknown symbol 'zz'"},
};

// Each case name becomes the test name, so names must stay unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CompileErrorTest, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

// The compiler goes on after the first error, so both faulty lines are listed, and the listing
// ends with the count.
TEST(CompileErrors, AllErrorsAreListedAtTheirLines) {
  EngineResult result = runText("Scalar a;\na = b;\n* fine\na = c;\n");
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  // In the listing, each source line sits under its number, right-aligned in six characters and
  // followed by two spaces. A **** line with the caret and the message comes after it.
  EXPECT_NE(result.listing.find("     2  a = b;\n****      ^ unknown symbol 'b'\n"),
            std::string::npos)
      << result.listing;
  EXPECT_NE(result.listing.find("     4  a = c;\n****      ^ unknown symbol 'c'\n"),
            std::string::npos)
      << result.listing;
  EXPECT_NE(result.listing.find("**** 2 ERROR(S)"), std::string::npos);
}

TEST(CompileErrors, AFailedEquationDefinitionLeavesTheEquationUndefined) {
  EngineResult result = runText("Variables x, z;\nEquation e;\ne.. z =e= x x;\ne.. z =e= x;\n");
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  EXPECT_EQ(result.error,
            "test.gms:3: expected ';', found 'x'\ne.. z =e= x x;\n            ^ near here");
  EXPECT_NE(result.listing.find("**** 1 ERROR(S)"), std::string::npos) << result.listing;
}

// The put statement comes before the faulty line, yet nothing is written: a compilation error
// stops the run before any statement runs.
TEST(CompileErrors, NothingRunsAfterACompilationError) {
  EngineResult result =
      runText("File f / 'out.txt' /;\nput f 'written' /;\nScalar a;\na = undefined;\n");
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  EXPECT_TRUE(result.putFiles.empty());
}

}  // namespace
}  // namespace tarvelin::engine::test
