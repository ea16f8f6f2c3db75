// Each construct of the language subset, run for real; the put file shows what it computed.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// Compared whole with putText, so trailing blanks and the final newline count. An expected ""
// matches an empty o.txt and also one never written, since putText returns "" for a missing file.
struct ConstructCase {
  const char* name;
  const char* body;      // runs after the prelude below
  const char* expected;  // what it writes to o.txt
};

// A five-point set, a scalar v, and the put file o.txt selected.
const char* kPrelude = "Set j 'points'\n/ 1 * 5 /;\nScalar v;\nFile o / 'o.txt' /;\nput o;\n";

class ConstructTest : public testing::TestWithParam<ConstructCase> {};

TEST_P(ConstructTest, Computes) {
  const ConstructCase& c = GetParam();
  // The prelude comes first, so every case can use j, v and bare put statements. v starts at 0, as
  // any scalar without data does (see b in ScalarDataAndDefaults).
  EngineResult result = runText(std::string(kPrelude) + c.body);
  // ASSERT stops the test on a failed run, so the put text is never compared; result.error says
  // why the run failed.
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // SetsOfTuples traced: both holds a.x, a.y, a.z and b.z, and extra is left with a.y, so v = 4 +
  // 10·1 + 100·(1+2+3+3) = 914. In SubsetsAndTheUniverseAsADomain, v = 2 + 4 = 6, then p becomes
  // 1, 20, 3, 40 (sum 64), w('zz') reads 0, and the hi column gives 5 + 7.
  EXPECT_EQ(putText(result, "o.txt"), c.expected);
}

// Some results traced. In ParameterDataAcrossLines, "5 .5" sets p('5') = 0.5 and p('4') stays 0,
// so 1.5 - 2.5 + 10 + 0.5 = 9.50. DollarOnValue adds 2 only at the second point: 5·10 + 2 = 52.
// ComparisonsAndLogic has nine true terms among its fourteen. In WhileRepeatAndFor, v goes 1.5, 3,
// 4.5; acc goes 1+3+5+7+9 = 25, then 253, 2532 and 25321; repeat lowers v to -0.5.
const ConstructCase kConstructs[] = {
    {"CardOfRange", "v = card(j);\nput v:0:0 /;", "5\n"},
    {"ElementListWithTextsAndLineEnds",
     "Set i 'mixed' / a 'first one', b\n'c d'\n e /;\nv = card(i);\nput v:0:0 /;", "4\n"},
    {"LabelRangeWithPrefixAndZeros", "Set k / p08 * p11 /;\nloop(k, put k.tl:0 ' ';);\nput /;",
     "p08 p09 p10 p11 \n"},
    {"AliasOrdAndSum", "Alias (j, jj);\nv = sum(jj, ord(jj));\nput v:0:0 /;", "15\n"},
    {"ParameterDataAcrossLines",
     "Parameter p(j) 'data'\n/\n1   1.50000000000000E+0000\n2  -2.50000000000000E+0000\n"
     "3   1e1, 5 .5\n/;\nv = sum(j, p(j));\nput v:0:2 /;",
     "9.50\n"},
    {"ScalarDataAndDefaults", "Scalars a / -1.5E2 /, b;\nput a:0:1 ' ' b:0:1 /;", "-150.0 0.0\n"},
    {"IndexedAssignmentWithTargetCondition",
     "Parameter p(j);\np(j)$(ord(j) > 3) = 1;\nv = sum(j, p(j));\nput v:0:0 /;", "2\n"},
    {"DollarOnValue",
     "Parameter p(j);\np(j) = 10 + 2$(ord(j) = 2);\nv = sum(j, p(j));\nput v:0:0 /;", "52\n"},
    {"FixedLabelIndex", "Parameter p(j) / 3 7 /;\nv = p('3') + p(\"4\");\nput v:0:0 /;", "7\n"},
    {"ProdWithCondition", "v = prod(j$(ord(j) <= 4), ord(j));\nput v:0:0 /;", "24\n"},
    {"SminSmax", "put smin(j, sqr(ord(j) - 3)):0:0 ' ' smax(j, -ord(j)):0:0 /;", "0 -1\n"},
    {"ArithmeticPrecedence",
     "put (2*3-4/2):0:0 ' ' (2-3-4):0:0 ' ' (-2**2):0:0 ' ' (12/2/3):0:0 /;", "4 -5 -4 2\n"},
    {"Functions",
     "put sqr(3):0:0 ' ' sqrt(16):0:0 ' ' abs(-2):0:0 ' ' exp(0):0:0 ' ' log(exp(2)):0:0 ' '"
     " log10(1000):0:0 ' ' power(-2, 3):0:0 ' ' (2**10):0:0 ' ' min(3, 1, 2):0:0 ' '"
     " max(3, 1, 2):0:0 ' ' sin(pi/2):0:0 ' ' cos(pi):0:0 /;",
     "9 4 2 1 2 3 -8 1024 1 3 1 -1\n"},
    {"ComparisonsAndLogic",
     "v = (1 < 2) + (2 <= 2) + (3 > 4) + (1 ge 1) + (1 eq 1) + (1 ne 1) + (1 <> 2)"
     " + (not 0) + (1 and 0) + (1 or 0) + (1 xor 1) + (2 = 2) + (1 lt 0) + (5 gt 4);\n"
     "put v:0:0 /;",
     "9\n"},
    {"Infinity", "put inf:0 ' ' (-inf):0 ' ' (inf + 1):6 /;", "+INF -INF   +INF\n"},
    {"VariableAttributes",
     "Variable x;\nPositive Variable y;\nx.lo = 1; x.up = 3; x.l = 2;\n"
     "put (x.lo + x.up + x.l):0:0 ' ' y.lo:0:0 ' ' y.up:0 /;\nx.fx = 5;\n"
     "put x.lo:0:0 ' ' x.l:0:0 ' ' x.up:0:0 /;",
     "6 0 +INF\n5 5 5\n"},
    {"IndexedVariableLevels", "Variable x(j);\nx.l(j) = ord(j);\nput sum(j, x.l(j)):0:0 /;",
     "15\n"},
    {"LoopsNestedAndConditional",
     "Alias (j, k);\nloop(j$(ord(j) > 3), loop(k, v = v + 1;););\nput v:0:0 /;", "10\n"},
    {"LoopBodyLastStatementWithoutSemicolon", "loop(j, v = v + ord(j));\nput v:0:0 /;", "15\n"},
    {"CommentsAndTextBlocks",
     "$title a title\n* v = 100;\n$ontext\nv = 200;\n$offtext\n$onText\n$offText\nv = 1;\nput "
     "v:0:0 /;",
     "1\n"},
    {"CaseInsensitive", "SCALAR Big / 2 /;\nbig = BIG * 2;\nPUT O BiG:0:0 /;", "4\n"},
    {"CrLfLineEnds", "Scalar w\r\n/ 3 /;\r\nv = w\r\n  * 2;\r\nput v:0:0 /;\r\n", "6\n"},
    {"SettingsOnTheirOwnLines",
     "Variable c1;\nc1.lo =\n-1E4\n;\nc1.up =\n.5\n;\nc1.l =\n1.5e2\n;\n"
     "put c1.lo:0:0 ' ' c1.up:0:1 ' ' c1.l:0:0 /;",
     "-10000 0.5 150\n"},
    {"HarmlessOptions",
     "option limrow = 0, limcol = 0;\noption solprint = off;\noption decimals = 8;\noption nlp = "
     "minos;\n"
     "put 'ok' /;",
     "ok\n"},
    {"FileAttributesReadBack", "o.nd = 4;\nput o.nd:0:0 ' ' o.nw:0:0 /;", "4 12\n"},
    {"BracketsAndBracesAsParentheses", "v = [2 + {3 * (1 + 1)}] / [2];\nput v:0:0 /;", "4\n"},
    {"SetNamesAreSubstituted",
     "$set n 4\n$setGlobal w 'two words'\nv = %n% * 2;\nput v:0:0 ' %w% %unknown%' /;",
     "8 two words %unknown%\n"},
    {"IfSetAndIfiComparisons",
     "$if not set n $set n 3\n$if set n v = %n%;\n$ifi %n% == 3 v = v + 1;\n"
     "$if a == A v = 100;\n$if not 'x y' == 'x y' v = 200;\nput v:0:0 /;",
     "4\n"},
    {"IfThenBlocks",
     "$set mode fit\n$ifThen %mode% == plot\nv = 1;\n$elseIf %mode% == fit\nv = 2;\n$else\n"
     "v = 3;\n$endIf\nput v:0:0 /;",
     "2\n"},
    {"EndOfLineComments",
     "$eolCom #\nv = 2; # v = 5;\nput v:0:0 ' #kept' /;\n$offEolCom\n$onEolCom\nv = 3; !! v = 6;\n"
     "put v:0:0 /;",
     "2 #kept\n3\n"},
    {"StatusConstants",
     "v = %modelStat.locallyOptimal% + 10 * %solveStat.normalCompletion%;\n"
     "put v:0:0 /;",
     "12\n"},
    {"RoundingAndRemainders",
     "put round(2.5):0:0 ' ' round(-2.5):0:0 ' ' round(3.14159, 2):0:2 ' ' round(1234, -2):0:0 "
     "' ' floor(-1.5):0:0 ' ' ceil(1.2):0:0 ' ' sign(-3):0:0 ' ' sign(0):0:0 ' ' mod(7, 3):0:0 "
     "' ' mod(-7, 3):0:0 ' ' trunc(-1.7):0:0 /;",
     "3 -3 3.14 1200 -2 2 -1 0 1 -1 -1\n"},
    {"TranscendentalFunctions",
     "put (4 * arctan(1)):0:5 ' ' tanh(0):0:1 ' ' errorf(0):0:2 ' ' errorf(1.96):0:4 ' ' "
     "gamma(5):0:0 ' ' logGamma(1):0:1 ' ' rPower(2, 0.5):0:5 ' ' signPower(-2, 2):0:0 ' ' "
     "cvPower(2, 3):0:0 ' ' ifThen(v > 0, 1, 2):0:0 ' ' log2(8):0:0 ' ' arctan2(1, 1):0:4 /;",
     "3.14159 0.0 0.50 0.9750 24 0.0 1.41421 -4 8 2 3 0.7854\n"},
    {"SameAsOverSetsAndLabels",
     "Set k / a, b, c /;\nAlias (k, kk);\nloop(k, put sameas(k, 'b'):0:0;);\n"
     "v = sum((k), sum(kk$sameas(k, kk), 1)) + sum(k$sameas(k, 'zz'), 10);\nput ' ' v:0:0 /;",
     "010 3\n"},
    {"IfElseIfElse",
     "v = 5;\nif (v > 10, put 'big';\nelseif v > 3, put 'mid'; v = 0;\nelse put 'small';\n);\n"
     "if (v = 0, put ' zero';);\nput /;",
     "mid zero\n"},
    {"WhileRepeatAndFor",
     "while (v < 4, v = v + 1.5;);\nput v:0:1 ' ';\nScalar k, acc;\n"
     "for (k = 1 to 9 by 2, acc = acc + k;);\nfor (k = 3 downto 1, acc = acc * 10 + k;);\n"
     "repeat (v = v - 1; until v < 0;);\nput acc:0:0 ' ' v:0:1 /;",
     "4.5 25321 -0.5\n"},
    {"ColonEqualsAssigns", "v := 3;\nput v:0:0 /;", "3\n"},
    {"LabelsWithDashesDigitsAndLetterRanges",
     "Set t / 1990-01, 2a, x-y, b1 * b3, c * e /;\nParameter p(t) / 1990-01 1, 2a 2, x-y -3 /;\n"
     "loop(t, put t.tl:0 ' ';);\nv = sum(t, p(t)) + p('x-y');\nput v:0:0 /;",
     "1990-01 2a x-y b1 b2 b3 c d e -3\n"},
    {"LeadsAndLags",
     "Set t / t1 * t4 /;\nParameter p(t), q(t);\np(t) = ord(t);\n"
     "q(t) = p(t-1) + 10 * p(t++1);\nq(t+1)$(ord(t) = 4) = 99;\nq(t--2)$(ord(t) = 1) = q(t--2) + "
     "0.5;\n"
     "loop(t, put q(t):0:1 ' ';);\nput /;",
     "20.0 31.0 42.5 13.0 \n"},
    {"SymbolsOverTwoSetsTablesAndTupleSums",
     "Set r / a, b /, c / x, y, z /;\nAlias (c, cc);\nParameter p(r,c) / a.x 1, b.z 3 /, q(r,c);\n"
     "Table t(r,c) 'with a continuation block'\n      x     y\n  a   10\n  b         20\n"
     "  +   z\n  a   30 ;\nq(r,c)$(t(r,c) > 15) = p(r,c) + t(r,c) + sum(cc, t(r,cc));\n"
     "v = sum((r,c), q(r,c)) + sum(r, p(r,'z'));\nloop((r,c)$t(r,c), put r.tl:0 '.' c.tl:0 ' ';);\n"
     "put v:0:0 /;",
     "a.x a.z b.y 113\n"},
    {"ThreeDimensionalDataAndTable",
     "Set r / a, b /, c / x, y /, k / 1, 2 /;\nParameter p(r,c,k) / a.x.1 1, b.y.2 2 /;\n"
     "Table t(r,c,k)\n        1    2\n  a.x   5\n  b.y        7 ;\n"
     "v = sum((r,c,k), p(r,c,k) * t(r,c,k));\nput v:0:0 /;",
     "19\n"},
    {"SubsetsAndTheUniverseAsADomain",
     "Set i / a, b, c, d /;\nSet k(i) 'a subset' / b, d /;\n"
     "Parameter p(i), w(*) / x 2, y 3 /;\nTable t(i,*)\n    lo  hi\n  a  1   5\n  d  2   7 ;\n"
     "p(i) = ord(i);\nv = sum(k, p(k));\np(k) = 10 * p(k);\n"
     "put v:0:0 ' ' sum(i, p(i)):0:0 ' ' (w('y') + w('zz')):0:0 ' ' sum(i, t(i,'hi')):0:0 /;",
     "6 64 3 12\n"},
    {"HarmlessDirectives", "$onEmpty\n$offListing\n$title A title\nSet e / /;\n$exit\nv = 1;", ""},
    {"SolveDirectionAsPublishedModelsSpellIt",
     "Variable x, z, y;\nEquation e, f;\ne.. z =e= sqr(x - 2) + 1;\nf.. y =e= -sqr(x - 3);\n"
     "Model m / e /, n / f /;\nsolve m using nlp minimaze z;\nput z.l:0:2;\n"
     "solve m minimazing z using nlp;\nput ' ' z.l:0:2;\nsolve n using nlp maximazing y;\n"
     "put ' ' x.l:0:2;\nsolve m using nlp min z;\nput ' ' x.l:0:2 /;",
     "1.00 1.00 3.00 2.00\n"},
    {"StatementsEndAtADeclarationOrTheEndOfTheFile",
     "Scalar a / 1 /\nParameter p(j)\nTable t(j,j)\n    1  2\n1   3  4\nScalar b / 2 /;\n"
     "v = a + b\nScalar c / 5 /;\nv = v + c + sum(j, t(j,'2'));\nput v:0:0 /",
     "12\n"},
    {"SetDeclaredAgainWithItsElements",
     "Set i;\nSet i / a, b /;\nSet s(i);\nSet s(i) / b /;\nput card(i):0:0 ' ' card(s):0:0 /;",
     "2 1\n"},
    {"SetsReadAsConditions",
     "Set i / a, b, c, d /, s(i) / b, d /;\nParameter p(i);\np(i)$s(i) = ord(i);\n"
     "v = sum(i$(not s(i)), 10*ord(i)) + sum(i$s(i+1), 100) + s('b') + s('c') + "
     "sum(s(i), 1000);\nput v:0:0 ' ' sum(i, p(i)):0:0 /;",
     "2241 6\n"},
    {"SetsOfTuples",
     "Set i / a, b /, k / x, y, z /;\nSet arc(i,k) / a.x, b.z 'text' /, extra(i,k), both(i,k);\n"
     "extra(i,k) = yes$(ord(i) = 1 and ord(k) > 1);\nboth(i,k) = arc(i,k) + extra(i,k);\n"
     "extra('a','z') = no;\nloop(both(i,k), put i.tl:0 '.' k.tl:0 ' ';);\n"
     "v = card(both) + 10*card(extra) + 100*sum(both(i,k), ord(k));\nput v:0:0 /;",
     "a.x a.y a.z b.z 914\n"},
    {"GroupedLabelsInDataLists",
     "Set i / a, b, c /, k / x, y /;\nSet arc(i,k) / a.(x,y), (b,c).y /;\n"
     "Parameter p(i,k) / (a,c).x 2, b.(x,y) 5 /;\nloop(arc(i,k), put i.tl:0 k.tl:0 ' ';);\n"
     "put sum((i,k), p(i,k)):0:0 /;",
     "ax ay by cy 14\n"},
    {"LabelledDataWithoutADomain",
     "Parameter c / x 2, y 3 /, d / a.p 1 /, s / 4 /, n / -1 /;\nSet i / x, y, z /;\n"
     "put sum(i, c(i)):0:0 ' ' s:0:0 ' ' n:0:0 ' ' d('a','p'):0:0 /;",
     "5 4 -1 1\n"},
    {"EquationOverTheMembersOfASetOfTuples",
     "Set i / a, b /, k / x, y /;\nSet arc(i,k) / a.x, b.y /;\nPositive Variable w(i,k);\n"
     "Variable z;\nEquation need(i,k), cost;\nneed(arc(i,k)).. w(i,k) =g= ord(i);\n"
     "cost.. z =e= sum((i,k), w(i,k));\nModel m / all /;\nsolve m using lp minimizing z;\n"
     "put z.l:0:2 /;",
     "3.00\n"},
    {"DotLMakesVariablesTheirLevels",
     "Variable x;\nx.l = 3;\n$onDotL\nv = x * 2;\nx = v + 1;\n$offDotL\nput v:0:0 ' ' x.l:0:0 /;",
     "6 7\n"},
    {"DynamicSubsets",
     "Set i / a, b, c, d, e /;\nSet s(i), t(i) / b /;\nParameter p(i);\np(i) = ord(i);\n"
     "s(i)$(p(i) > 2) = yes;\ns('a') = yes;\nt(i) = s(i) and not sameas(i, 'd');\n"
     "s(i)$(ord(i) = 4) = no;\nloop(s, put s.tl:0 ' ';);\n"
     "put card(s):0:0 ' ' card(t):0:0 ' ' sum(t, p(t)):0:0 /;\n"
     "loop(i, s(i) = yes$(ord(i) < 3););\nloop(s, put s.tl:0;);\nput /;",
     "a c e 3 3 9\nab\n"},
    {"SetOfTuplesRunOverWhereItsFirstSetIsControlled",
     "Set i / a, b /, k / x, y /;\nSet arc(i,k) / a.x, a.y, b.y /;\n"
     "loop(i, put i.tl:0 sum(arc(i,k), ord(k)):2:0 ' '; loop(arc(i,k), put k.tl:0;); put ' ';);\n"
     "put prod(arc(i,k), 2):2:0 /;\nParameter q(k);\n"
     "q(k) = prod(arc(i,k), 2) + smax(arc(i,k), ord(i)) + smin(arc(i,k), 10 * ord(i));\n"
     "put q('x'):0:0 ' ' q('y'):0:0 /;",
     "a 3 xy b 2 y  8\n13 16\n"},
};

// LeadsAndLags traced, with p = 1..4. q(t1) = 0 + 10·2 = 20, as t1-1 lies outside t and reads 0.
// q(t4) = 3 + 10·p(t1) = 13, as ++ wraps round. q(t+1) at t4 falls off the end and assigns
// nothing, while t--2 of t1 wraps to t3, adding 0.5 to 42. SetsReadAsConditions gives 10·(1+3) +
// 100·2 + 1 + 0 + 1000·2 = 2241.
INSTANTIATE_TEST_SUITE_P(Cases, ConstructTest, testing::ValuesIn(kConstructs),
                         [](const testing::TestParamInfo<ConstructCase>& info) {
                           return std::string(info.param.name);
                         });

// Constructs of the classic library models: each refused before, each with what it computes.
const ConstructCase kLibraryConstructs[] = {
    {"DimensionFromFirstUse",
     "Parameter report 'summary';\nreport('x1','a') = 1;\nreport('x2','b') = 2;\n"
     "report('x1','c') = report('x1','a') + report('x2','b');\n"
     "put report('x1','c'):0:0 ' ' report('x2','a'):0:0 ' ' report('x9','z'):0:0 /;",
     "3 0 0\n"},
    {"AssignmentAddsLabelsOverStar",
     "Parameter r(j,*) / 1.a 5, 3.b 7 /;\nr(j,'c') = ord(j);\nr('2','b') = 1;\n"
     "put sum(j, r(j,'c')):0:0 ' ' r('1','a'):0:0 ' ' r('3','b'):0:0 ' ' r('2','b'):0:0 /;",
     "15 5 7 1\n"},
    {"UnquotedTextStartingWithTheOwnName",
     "Scalar global global optimum / 4 /\n  gap    gap - relative to global;\n"
     "Parameter p(j) p of j by point;\np(j) = 1;\ngap = global / 2 + sum(j, p(j));\n"
     "put global:0:0 ' ' gap:0:0 /;",
     "4 7\n"},
    {"EquationOverAShiftedDomain",
     "Parameter d(j);\nd(j) = ord(j);\nVariable x(j), z;\nEquation step(j), start, obj;\n"
     "step(j+1).. x(j+1) =e= x(j) + d(j);\n"
     "start.. x('1') =e= 1;\nobj.. z =e= sum(j, x(j));\nModel m / all /;\n"
     "solve m using nlp minimizing z;\nput z.l:0:0 ' ' x.l('5'):0:0 ' ' m.numequ:0:0 /;",
     "25 11 6\n"},
    {"EquationOverASubsetOfItsDomain",
     "Set s(j) / 2, 4 /;\nVariable x(j), z;\nEquation cap(j), obj;\ncap(s).. x(s) =l= 0.5;\n"
     "obj.. z =e= sum(j, x(j));\nx.up(j) = 1;\nModel m / all /;\n"
     "solve m using lp maximizing z;\nput z.l:0:0 ' ' m.numequ:0:0 /;",
     "4 3\n"},
    {"SumOverAShiftedMember", "Alias (j, i);\nv = sum(j(i+1), ord(i));\nput v:0:0 /;", "10\n"},
    {"Macros",
     "$macro sq(a) ((a)*(a))\n$macro hyp(a, b) sqrt(sq(a) + sq(b))\n$macro two 2\n"
     "v = hyp(3, 4) + sq(two) + card(j);\n"
     "$if set nothing v = 0;\n"
     "$if not set nothing v = v + sq(3);\n"
     "put v:0:0 ' sq(2)' /;",
     "23 sq(2)\n"},
    {"TableValueLeftOfItsHeading",
     "Set i / a, b /;\nTable t(i,j)\n      1    2\n  a  .5  .7\n  b   1;\n"
     "put t('a','1'):0:1 ' ' t('a','2'):0:1 ' ' t('b','1'):0:1 ' ' t('b','2'):0:1 /;",
     "0.5 0.7 1.0 0.0\n"},
    {"ExternalInputAnnotations",
     "$onExternalInput\nScalar w / 7 /;\n$offExternalInput\nput w:0:0 /;", "7\n"},
};

// The library cases run under the same test body with the prefix LibraryCases. In
// EquationOverAShiftedDomain, step exists for j 2..5 only, so m has 4 + 1 + 1 = 6 equations; x
// runs 1, 2, 4, 7, 11, summing to 25. In Macros, hyp(3, 4) + sq(two) + card(j) = 5 + 4 + 5, plus
// sq(3) makes 23, while sq(2) in quotes stays text.
INSTANTIATE_TEST_SUITE_P(LibraryCases, ConstructTest, testing::ValuesIn(kLibraryConstructs),
                         [](const testing::TestParamInfo<ConstructCase>& info) {
                           return std::string(info.param.name);
                         });

// The name between the slashes need not be quoted, and the put file is keyed by exactly that text.
TEST(Constructs, UnquotedFileNameIsUsedAsWritten) {
  EngineResult result = runText("File p / results.txt /;\nput p 'x' /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(putText(result, "results.txt"), "x\n");
}

// display writes to the listing, not to a put file. Each block header carries the source line of
// the display statement, 6 here; the variable's header is checked without it.
TEST(Constructs, DisplayWritesToTheListing) {
  EngineResult result = runText(
      "Set j / a, b /;\nParameter p(j) / a 1.5 /;\nScalar s / 2 /;\nVariable x;\nx.l = 3;\n"
      "display 'values', s, p, j, x.l;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_NE(result.listing.find("---- 6 values\n"), std::string::npos) << result.listing;
  EXPECT_NE(result.listing.find("---- 6 PARAMETER s = 2\n"), std::string::npos);
  EXPECT_NE(result.listing.find("---- 6 PARAMETER p\n    a 1.5\n"), std::string::npos);
  EXPECT_NE(result.listing.find("---- 6 SET j = a b\n"), std::string::npos);
  EXPECT_NE(result.listing.find("---- VAR x"), std::string::npos);
}

// Members are listed one per line, a.x before b.y, although the data gives them the other way
// round.
TEST(Constructs, SetsOfTuplesDisplayTheirMembers) {
  EngineResult result =
      runText("Set i / a, b /, k / x, y /;\nSet arc(i,k) / b.y, a.x /;\ndisplay arc;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_NE(result.listing.find("---- 3 SET arc\n    a.x\n    b.y\n"), std::string::npos)
      << result.listing;
}

// lineWith cuts out the whole listing line that holds the text. If the text is missing, it records
// a failure and returns "", so substr is never given npos. Equal lengths mean the long labels did
// not push the row past the heading's MARGINAL column.
TEST(Constructs, ListingColumnsStayAlignedUnderLongNames) {
  EngineResult result = runText(
      "Set i / a_long_label_one /, k / another_long_label /;\nVariable x(i,k);\n"
      "x.l(i,k) = 1;\ndisplay x;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  auto lineWith = [&](const std::string& text) {
    std::size_t at = result.listing.find(text);
    EXPECT_NE(at, std::string::npos) << text << "\n" << result.listing;
    if (at == std::string::npos) return std::string();
    std::size_t start = result.listing.rfind('\n', at) + 1;
    return result.listing.substr(start, result.listing.find('\n', at) - start);
  };
  // The row ends with the MARGINAL column, as the heading does.
  EXPECT_EQ(lineWith("---- VAR x('a_long_label_one','another_long_label')").size(),
            lineWith("MARGINAL").size());
}

// The three leading bytes are the UTF-8 byte order mark. The compiler must skip them rather than
// read them as part of Scalar.
TEST(Constructs, ByteOrderMarkIsSkipped) {
  EngineResult result =
      runText("\xEF\xBB\xBFScalar a / 2 /;\nFile o / 'o.txt' /;\nput o a:0:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(putText(result, "o.txt"), "2\n");
}

// CRLF source lines appear in the listing with LF only.
TEST(Constructs, ListingNumbersTheSource) {
  EngineResult result = runText("Scalar a;\r\na = 1;\r\n");
  ASSERT_EQ(result.exitCode, kExitNormal);
  EXPECT_NE(result.listing.find("     1  Scalar a;\n     2  a = 1;\n"), std::string::npos)
      << result.listing;
}

// %SEED% is a marker in this text. run() replaces its six characters before the engine sees the
// text, so run("") uses the engine's default seeding.
TEST(Constructs, UniformAndNormalDrawFromTheEnginesSeededGenerator) {
  const std::string model =
      "Set k / 1 * 200 /;\nParameter u(k), n(k);\n%SEED%u(k) = uniform(2, 3);\n"
      "n(k) = normal(10, 2);\nScalar lo, hi, mean;\nlo = smin(k, u(k));\nhi = smax(k, u(k));\n"
      "mean = sum(k, n(k)) / card(k);\nFile o / 'o.txt' /;\nput o lo:0:6 ' ' hi:0:6 ' ' "
      "mean:0:6 ' ' u('1'):0:12 /;\n";
  auto run = [&](const std::string& seed) {
    std::string text = model;
    text.replace(text.find("%SEED%"), 6, seed);
    return runText(text);
  };
  EngineResult first = run("");
  ASSERT_EQ(first.exitCode, kExitNormal) << first.error;
  std::vector<double> v = numbers(putText(first, "o.txt"));
  // The four numbers are lo, hi, mean and u('1'), in that order.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_GE(v[0], 2);
  EXPECT_LE(v[1], 3);
  // With a standard deviation of 2 over 200 draws, the mean's standard error is 2/√200 ≈ 0.14.
  EXPECT_NEAR(v[2], 10, 0.6);  // 4 standard errors of the mean
  EXPECT_NE(first.listing.find("the numbers differ from GAMS's sequence"), std::string::npos);
  // Two runs without a seed give identical text, and option seed = 77 changes it. The draws
  // therefore repeat from run to run and follow the seed option.
  EXPECT_EQ(putText(run(""), "o.txt"), putText(first, "o.txt"));
  EXPECT_NE(putText(run("option seed = 77;\n"), "o.txt"), putText(first, "o.txt"));
}

}  // namespace
}  // namespace tarvelin::engine::test

namespace tarvelin::engine::test {
namespace {

// Include paths resolve against the folder of the file that holds the $include. sub/part.gms asks
// for more, which is found as sub/more.gms with .gms added, and it sees the %k% set in main.gms. v
// = 2·10 = 20; the $exit ends only more.gms, since main.gms still writes the put file.
TEST(Constructs, IncludesAreReadFromTheIncludingFilesFolder) {
  TempDir dir;
  dir.write("main.gms",
            "$set k 2\nScalar v;\n$include sub/part.gms\nFile o / 'o.txt' /;\n"
            "put o v:0:0 /;\n");
  std::filesystem::create_directories(dir.path() / "sub");
  dir.write("sub/part.gms", "v = %k%;\n$include more\n");
  dir.write("sub/more.gms", "v = v * 10;\n$exit\nv = 0;\n");
  EngineOptions options;
  options.writeFiles = false;
  options.printSolverLog = false;
  std::ostringstream log;
  // Unlike runText, runModelFile reads the model from disk. With writeFiles false, put output
  // still lands in result.putFiles.
  EngineResult result = runModelFile((dir.path() / "main.gms").string(), options, log);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(putText(result, "o.txt"), "20\n");
}

// An error inside an included file names that file by its full path and by its own line, 2, not by
// the line of the $include in main.gms.
TEST(Constructs, ErrorsInAnIncludedFileNameThatFileAndLine) {
  TempDir dir;
  dir.write("main.gms", "Scalar v;\n$include part.gms\n");
  dir.write("part.gms", "v = 1;\nv = nothing;\n");
  dir.write("self.gms", "$include self.gms\n");
  EngineOptions options;
  options.writeFiles = false;
  options.printSolverLog = false;
  std::ostringstream log;
  EngineResult result = runModelFile((dir.path() / "main.gms").string(), options, log);
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  EXPECT_EQ(
      result.error.rfind(
          (dir.path() / "part.gms").string() + ":2: unknown symbol 'nothing'\nv = nothing;", 0),
      0u)
      << result.error;
  // The same options and log are reused for this run. self.gms includes itself until the nesting
  // limit of 40 stops it with a compilation error.
  result = runModelFile((dir.path() / "self.gms").string(), options, log);
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  EXPECT_NE(result.error.find("includes nest deeper than 40 files"), std::string::npos)
      << result.error;
}

}  // namespace
}  // namespace tarvelin::engine::test
