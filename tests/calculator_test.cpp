// The operators, "=" and "C": key scripts from a fresh calculator and the state they leave.
#include <cmath>
#include <optional>
#include <vector>

#include "support.h"

namespace {

using script::Box;
using test::error;
using test::message;

struct Case {
    const char* script;
    const char* display;
    const char* operador;
    std::optional<double> numero;
    std::vector<Box> boxes;
    std::optional<bool> concatenar = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }

const char* const overflow = "Floating point overflow.";
const char* const divisao = "Não é possível fazer Divisões por zero!";

const Case cases[] = {
    // Left to right, no precedence.
    {"12+3=", "15", "", 15, {}, false},
    {"1+2*3=", "9", "", 9, {}},
    {"3-5*2=", "-4", "", -4, {}},
    {"7/2=", "3,5", "", 3.5, {}},
    {"{click:Sbt7}{click:Sbtdividir}{click:Sbt2}{click:Sbtigual}", "3,5", "", 3.5, {}},
    // The stored operand is what the display shows.
    {"1/3=", "0,333333333333333", "", 0.333333333333333, {}},
    {"2/3=", "0,666666666666667", "", 0.666666666666667, {}},
    {"1/3*3=", "0,999999999999999", "", 0.999999999999999, {}},
    {"2/3*3=", "2", "", 2, {}},
    {"1/3+1/3=", "0,444444444444443", "", 0.444444444444443, {}},
    // An operator right after an operator applies the pending one to the display.
    {"2*=", "4", "", 4, {}},
    {"9/=", "1", "", 1, {}},
    {"5++", "10", "+", 10, {}, false},
    {"5+-3=", "7", "", 7, {}},
    {"3==", "3", "", 3, {}},
    {"2+3=*4=", "20", "", 20, {}},
    {"2+3==", "5", "", 5, {}},
    // Nothing pending: the display keeps the text as typed.
    {"5,+", "5,", "+", 5, {}, false},
    {"5,+3=", "8", "", 8, {}},
    {"1234567890123456=", "1234567890123456", "", 1234567890123456, {}},
    {"1234567890123456+0=", "1,23456789012346E15", "", 1234567890123460, {}},
    // Display form thresholds and signs.
    {"1000000*1000000000=", "1E15", "", 1e15, {}},
    {"100000*1000000000=", "100000000000000", "", 1e14, {}},
    {"1/10000=", "0,0001", "", 0.0001, {}},
    {"1/100000=", "1E-5", "", 1e-5, {}},
    {"0-5*0=", "0", "", 0, {}},
    {"5+{click:Sbtc}3=", "3", "", 3, {}},
    // A failing division shows the message and goes on with steps 2 to 4.
    {"7/0=", "0", "", 0, {message(divisao)}, false},
    {"0/0=", "0", "", 0, {message(divisao)}},
    {"5/0+", "0", "+", 0, {message(divisao)}},
    {"5/0+2=", "2", "", 2, {message(divisao)}},
    {"{text:1E300}/{text:1E-4700}=", "1E-4700", "", 0, {message(divisao)}},
    {"5/{key:8}=", "", "", 5, {message(divisao), error("'' is not a valid floating point value.")},
     false},
    // Not a number: "+", "-", "*" leave everything as it was.
    {"5+{text:abc}=", "abc", "+", 5, {error("'abc' is not a valid floating point value.")}},
    {"5-{text:1.5}=", "1.5", "-", 5, {error("'1.5' is not a valid floating point value.")}},
    {"5*{text:1 000}=", "1 000", "*", 5, {error("'1 000' is not a valid floating point value.")}},
    // In step 3 the new operator is already set.
    {"{key:8}+", "", "+", 0, {error("'' is not a valid floating point value.")}, true},
    {"{text:x}*", "x", "*", 0, {error("'x' is not a valid floating point value.")}, true},
    // Beyond the double range: shown, never stored.
    {"100000000000000000000*=*=*=", "1E160", "", 1e160, {}},
    {"100000000000000000000*=*=*=*=", "1E320", "", 1e160, {error(overflow)}, false},
    {"100000000000000000000*=*=*=*=*", "1E320", "*", 1e160, {error(overflow), error(overflow)}},
    // A division can bring the display back into the double range.
    {"100000000000000000000*=*=*=*/=", "1E-160", "", 1e-160, {error(overflow)}},
    {"{text:1E300}*{text:1E4700}=", "1E4700", "*", 1e300, {error(overflow)}, false},
    // Text edited in the box is read unchanged.
    {"{text: 12 }+1=", "13", "", 13, {}},
    {"{text:1,5e3}+0=", "1500", "", 1500, {}},
    {"{text:,}+1=", "1", "", 1, {}},
    // With "." as the separator, results use it and a comma entry is no number.
    {"{sep:.}7/2=", "3.5", "", 3.5, {}},
    {"{sep:.}0,5+", "0,5", "+", 0, {error("'0,5' is not a valid floating point value.")}},
};

class Operators : public testing::TestWithParam<Case> {};

TEST_P(Operators, DisplayStateAndBoxes) {
    const Case& c = GetParam();
    const script::Outcome out = test::run(c.script);
    EXPECT_EQ(out.display, test::u16(c.display));
    EXPECT_EQ(out.operador, test::u16(c.operador));
    if (c.numero) {
        EXPECT_EQ(out.numero, *c.numero);
    }
    EXPECT_EQ(out.boxes, c.boxes);
    if (c.concatenar) {
        EXPECT_EQ(out.concatenar, *c.concatenar);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Operators, testing::ValuesIn(cases));

TEST(Operators, StartStateAndClear) {
    const script::Outcome start = test::run("");
    EXPECT_EQ(start.display, u"0");
    EXPECT_EQ(start.operador, u"");
    EXPECT_EQ(start.numero, 0);
    EXPECT_TRUE(start.concatenar);

    // "C" resets the operator and the operand but leaves concatenar as it was.
    const script::Outcome cleared = test::run("-5*{click:Sbtc}");
    EXPECT_EQ(cleared.display, u"0");
    EXPECT_EQ(cleared.operador, u"");
    EXPECT_EQ(cleared.numero, 0);
    EXPECT_FALSE(std::signbit(cleared.numero));
    EXPECT_FALSE(cleared.concatenar);
}

} // namespace
