// Properties of the headless calculator on seeded random key sequences, and of every one of
// the 65536 key codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "U_principal.h"
#include "headless_calculator.h"
#include "rtl/arithmetic.h"
#include "rtl/float_to_str.h"
#include "rtl/str_to_float.h"
#include "rtl/text.h"

namespace {

std::string shown(std::u16string_view text) {
    return text.size() > 80 ? rtl::to_utf8(text.substr(0, 60)) + "..." : rtl::to_utf8(text);
}

// The last keys of a sequence, where a failure's cause lies.
std::string latest(std::u16string_view keys) {
    return keys.size() > 120 ? "..." + rtl::to_utf8(keys.substr(keys.size() - 120))
                             : rtl::to_utf8(keys);
}

// Everything a key can change: the display and its selection, the three fields, the boxes
// shown and the clipboard.
struct State {
    std::u16string display;
    forms::Selection selection;
    std::u16string operador;
    std::uint64_t numero_bits = 0;
    bool concatenar = true;
    std::size_t boxes = 0;
    std::optional<std::u16string> clipboard;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "display '" << shown(s.display) << "', selection " << s.selection.start << "+"
              << s.selection.length << ", operador '" << shown(s.operador) << "', numero "
              << std::bit_cast<double>(s.numero_bits) << ", concatenar " << s.concatenar << ", "
              << s.boxes << " boxes, clipboard "
              << (s.clipboard ? "'" + shown(*s.clipboard) + "'" : "without text");
}

struct Calculator : script::HeadlessCalculator {
    State state() const {
        return {display(),
                form().edtvalor->selection(),
                form().estado_operador(),
                std::bit_cast<std::uint64_t>(form().estado_numero()),
                form().estado_concatenar(),
                boxes().size(),
                clipboard().content};
    }
};

std::size_t messages(const Calculator& calc) {
    std::size_t count = 0;
    for (const script::Box& box : calc.boxes()) {
        count += box.kind == script::Box::Kind::message ? 1 : 0;
    }
    return count;
}

bool is_operator_key(char16_t c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'=' || c == 13;
}

std::u16string operator_of(char16_t c) {
    return c == u'=' || c == 13 ? std::u16string() : std::u16string(1, c);
}

// What the random sequences type: keys of the table, now and then another code, a click on
// "C", or a text pasted into the display.
class Typist {
  public:
    explicit Typist(std::uint64_t seed) : random_(seed) {}

    struct Action {
        enum class Kind { key, clear, paste } kind;
        char16_t code = 0;
        std::u16string text;
    };

    Action next() {
        static constexpr char16_t keys[] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                            u'8', u'9', u'9', u'0', u'1', u',', u'+', u'-',
                                            u'*', u'/', u'=', 13,   8,    27,   u'*', u'/'};
        static const std::u16string pastes[] = {u"",
                                                u"abc",
                                                u" 12 ",
                                                u"1,5e3",
                                                u"-0",
                                                u"1E300",
                                                u"1E-300",
                                                u"9E307",
                                                u"1E4000",
                                                u"1E-4000",
                                                u"1E-320",
                                                u",",
                                                u"0,1",
                                                u"123456789012345678",
                                                u"1.5",
                                                u"3E-4950",
                                                u"1E4931",
                                                u"-2,5E-310",
                                                u"99999999999999949"};
        const std::uint64_t pick = random_() % 100;
        if (pick < 2) {
            return {Action::Kind::clear, 0, {}};
        }
        if (pick < 6) {
            return {Action::Kind::paste, 0, pastes[random_() % std::size(pastes)]};
        }
        if (pick < 8) {
            return {Action::Kind::key, static_cast<char16_t>(random_() % 0x10000), {}};
        }
        return {Action::Kind::key, keys[random_() % std::size(keys)], {}};
    }

  private:
    std::mt19937_64 random_;
};

// After every operator or "=" that completes, the state is as the operator routine leaves
// it; a result that the calculator wrote reads back as a value that it writes as the same
// text; a failing one leaves numero and concatenar alone.
TEST(RandomKeySequences, OperatorsLeaveTheStateTheRoutineGives) {
    constexpr int sequences = 1500;
    constexpr int length = 200;
    int completed = 0;
    int results_written = 0;
    for (int s = 0; s < sequences; ++s) {
        Calculator calc;
        Typist typist(0x5EED0000u + static_cast<std::uint64_t>(s));
        std::u16string history; // for the failure report
        for (int step = 0; step < length && !::testing::Test::HasFailure(); ++step) {
            const Typist::Action action = typist.next();
            const State before = calc.state();
            const std::size_t messages_before = messages(calc);
            switch (action.kind) {
            case Typist::Action::Kind::clear:
                calc.form().click_event(*calc.form().Sbtc);
                history += u"{C}";
                continue;
            case Typist::Action::Kind::paste:
                calc.form().edtvalor->set_text(action.text);
                history += u"{text:" + action.text + u"}";
                continue;
            case Typist::Action::Kind::key:
                break;
            }
            const char16_t code = action.code;
            history += code >= 0x20 && code < 0x7F
                           ? std::u16string(1, code)
                           : u"{" + rtl::from_utf8(std::to_string(code)).value() + u"}";
            ASSERT_EQ(calc.key(code), 0) << "the key handler left a character behind";
            if (!is_operator_key(code)) {
                continue;
            }
            const State after = calc.state();
            const bool failed = calc.boxes().size() > before.boxes &&
                                calc.boxes().back().kind == script::Box::Kind::error;
            SCOPED_TRACE("keys " + latest(history) +
                         "\nbefore: " + ::testing::PrintToString(before) +
                         "\nafter: " + ::testing::PrintToString(after));
            if (failed) {
                EXPECT_EQ(after.numero_bits, before.numero_bits);
                EXPECT_EQ(after.concatenar, before.concatenar);
                // Either step 1 failed (nothing changed) or step 3 did (the operator is set).
                if (after.operador != operator_of(code)) {
                    EXPECT_EQ(after.operador, before.operador);
                    EXPECT_EQ(after.display, before.display);
                }
                continue;
            }
            ++completed;
            EXPECT_FALSE(after.concatenar);
            EXPECT_EQ(after.operador, operator_of(code));
            const auto value = rtl::try_str_to_float(after.display, u',');
            ASSERT_TRUE(value) << "a completed operator left a display that is not a number";
            EXPECT_EQ(after.numero_bits, std::bit_cast<std::uint64_t>(rtl::to_double(*value)));

            const std::size_t messages_after = messages(calc);
            const bool wrote_result = !before.operador.empty() && messages_after == messages_before;
            // The one exception: a text just above the smallest normal value reads back below
            // it, which writes as "0".
            const bool normal = value->bits().exponent() != 0;
            if (wrote_result && normal) {
                ++results_written;
                EXPECT_EQ(shown(rtl::FloatToStr(*value)), shown(after.display))
                    << "a written result does not read back as itself";
            }
        }
    }
    // The sequences must reach the properties they test.
    EXPECT_GT(completed, sequences * 10);
    EXPECT_GT(results_written, sequences * 5);
}

// The key table: the codes that act and what each does.
struct Mapped {
    char16_t code;
    const char* action; // a button's name, a digit for setar_editvalor, or a display operation
};
constexpr Mapped key_table[] = {
    {u'0', "0"},           {u'1', "1"},
    {u'2', "2"},           {u'3', "3"},
    {u'4', "4"},           {u'5', "5"},
    {u'6', "6"},           {u'7', "7"},
    {u'8', "8"},           {u'9', "9"},
    {8, "Sbtbackspace"},   {u'+', "Sbtsomar"},
    {u'-', "Sbtsubtrair"}, {u'*', "Sbtmultiplicar"},
    {u'/', "Sbtdividir"},  {u',', "Sbtvirgula"},
    {13, "Sbtigual"},      {u'=', "Sbtigual"},
    {27, "Sbtce"},         {3, "copy"},
    {22, "paste"},         {24, "cut"},
};

// Display states to try every code on, each built from a fresh calculator.
struct DisplayState {
    const char* name;
    void (*build)(Calculator&);
};
const DisplayState setups[] = {
    {"fresh", [](Calculator&) {}},
    {"typing after an operator", [](Calculator& c) { c.keys(u"12,5+3"); }},
    {"a result", [](Calculator& c) { c.keys(u"7/2="); }},
    {"empty", [](Calculator& c) { c.keys(u"5\b"); }},
    {"pasted text, product pending",
     [](Calculator& c) {
         c.keys(u"4*");
         c.form().edtvalor->set_text(u"abc");
     }},
    {"beyond the double range", [](Calculator& c) { c.form().edtvalor->set_text(u"1E400"); }},
    {"a selection, text on the clipboard",
     [](Calculator& c) {
         c.keys(u"123");
         c.form().edtvalor->select(1, 1);
         c.clipboard().set_text(u"9");
     }},
};

void act_as_mapped(Calculator& c, const char* action) {
    if (action[1] == '\0') {
        c.form().setar_editvalor(std::u16string(1, static_cast<char16_t>(action[0])));
        return;
    }
    forms::Edit& display = *c.form().edtvalor;
    if (std::string_view(action) == "copy") {
        display.copy();
        return;
    }
    if (std::string_view(action) == "paste") {
        display.paste();
        return;
    }
    if (std::string_view(action) == "cut") {
        display.cut();
        return;
    }
    const std::u16string name = rtl::from_utf8(action).value();
    for (const auto& control : c.form().controls()) {
        if (control->name() == name) {
            c.form().click_event(dynamic_cast<forms::SpeedButton&>(*control));
            return;
        }
    }
    FAIL() << "no button " << action;
}

TEST(EveryKeyCode, OnlyTheKeyTableActs) {
    for (const DisplayState& setup : setups) {
        SCOPED_TRACE(setup.name);
        // One calculator takes every code that should do nothing; it is built again only
        // after a code did something.
        std::optional<Calculator> calc;
        calc.emplace();
        setup.build(*calc);
        const State start = calc->state();
        int acted = 0;
        for (unsigned code = 0; code <= 0xFFFF && acted < 10; ++code) {
            const auto key = static_cast<char16_t>(code);
            const Mapped* mapped = nullptr;
            for (const Mapped& m : key_table) {
                mapped = m.code == key ? &m : mapped;
            }
            if (mapped) {
                Calculator by_key;
                Calculator by_button;
                setup.build(by_key);
                setup.build(by_button);
                EXPECT_EQ(by_key.key(key), 0) << "code " << code;
                act_as_mapped(by_button, mapped->action);
                EXPECT_EQ(by_key.state(), by_button.state()) << "code " << code;
                EXPECT_EQ(by_key.boxes(), by_button.boxes()) << "code " << code;
                continue;
            }
            const char16_t left = calc->key(key);
            const State now = calc->state();
            if (left != 0 || now != start) {
                ADD_FAILURE() << "code " << code << " acted: left " << unsigned{left} << ", "
                              << now;
                ++acted;
                calc.emplace();
                setup.build(*calc);
            }
        }
    }
}

} // namespace

namespace {

// FormKeyPress reads its buttons' characters from the program's keypad table, the one from
// which the layout and the tool's names are made too: that table must name exactly the
// codes of the key table above, written here on their own, to which the sweep holds
// FormKeyPress (a key dropped from or added to the table shows here by its name).
TEST(EveryKeyCode, TheKeypadTableNamesTheKeysThatFormKeyPressTakes) {
    const auto keypad = TQuantora::keypad();
    for (const Mapped& m : key_table) {
        std::string want = m.action;
        if (want.size() == 1) {
            want = "Sbt" + want; // a digit acts as its button does
        } else if (want == "copy" || want == "paste" || want == "cut") {
            want.clear(); // the display's own, no button's
        }
        std::string found;
        for (const KeypadKey& key : keypad) {
            if (key.keys.find(m.code) != std::u16string_view::npos) {
                found += (found.empty() ? "" : " ") + rtl::to_utf8(key.name);
            }
        }
        EXPECT_EQ(found, want) << "code " << unsigned{m.code};
    }
    for (const KeypadKey& key : keypad) {
        for (const char16_t code : key.keys) {
            EXPECT_TRUE(std::any_of(std::begin(key_table), std::end(key_table),
                                    [code](const Mapped& m) { return m.code == code; }))
                << rtl::to_utf8(key.name) << " code " << unsigned{code};
        }
    }
}

} // namespace
