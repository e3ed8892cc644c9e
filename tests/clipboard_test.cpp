// Copy, cut and paste of the display: the keys that run them, the Edit's selection and the
// clipboard, and what a paste takes of the clipboard's text.
#include <optional>
#include <stdexcept>
#include <string>

#include "U_principal.h"
#include "support.h"

namespace {

struct Case {
    const char* script;
    const char* display;
    const char* clipboard; // nullptr: the clipboard holds no text
};

const Case cases[] = {
    // Ctrl+C takes the whole display when nothing is selected, else the selection; an empty
    // display copies nothing.
    {"12,5*3={copy}", "37,5", "37,5"},
    {"12,5*3={key:3}", "37,5", "37,5"},
    {"123{select:1,1}{copy}", "123", "2"},
    {"{key:8}{copy}", "", nullptr},
    {"{paste:9}{key:8}{copy}", "", "9"},
    // Ctrl+X moves the selection to the clipboard; without one it does nothing.
    {"123{select:1,1}{cut}", "13", "2"},
    {"123{select:0,3}{key:24}", "", "123"},
    {"123{cut}", "123", nullptr},
    {"{paste:5}{cut}", "5", "5"},
    // Ctrl+V replaces the selection, or the whole display; the caret then follows the
    // pasted text, so a second paste replaces everything again.
    {"{paste:42}", "42", "42"},
    {"123{select:1,1}{paste:45}", "1453", "45"},
    {"123{select:1,1}{paste:45}{paste:6}", "6", "6"},
    {"123{select:3,0}{paste:4}", "4", "4"},
    {"7{copy}{click:Sbtc}{paste}", "7", "7"},
    {"{paste}", "0", nullptr},
    {"{key:22}", "0", nullptr},
    // Nothing to paste: the display keeps its text.
    {"5{paste:}", "5", ""},
    {"123{select:1,1}{paste:}", "123", ""},
    // The selection is cut back to the text, and every write of the calculator clears it.
    {"12{select:99,99}{paste:8}", "8", "8"},
    {"12{select:1,99}{cut}", "1", "2"},
    {"12{select:0,1}3{cut}", "123", nullptr},
    {"12{select:0,1}{key:8}{cut}", "1", nullptr},
};

TEST(Clipboard, KeysActOnTheDisplayAndItsSelection) {
    for (const Case& c : cases) {
        const script::Outcome out = test::run(c.script);
        EXPECT_EQ(out.display, test::u16(c.display)) << c.script;
        if (c.clipboard) {
            EXPECT_EQ(out.clipboard, std::optional(test::u16(c.clipboard))) << c.script;
        } else {
            EXPECT_EQ(out.clipboard, std::nullopt) << c.script;
        }
        EXPECT_TRUE(out.boxes.empty()) << c.script;
    }
}

TEST(Clipboard, APastedTextIsReadByTheNextOperatorAsItStands) {
    EXPECT_EQ(test::run("12,5*3={copy}{paste:42}+1=").display, u"43");
    EXPECT_EQ(test::run("5+{paste:2}=").display, u"7");
    EXPECT_EQ(test::run("{paste:1,5E3}+1=").display, u"1501");
    // A paste is the user's own editing: the state stays, so a digit after a result still
    // starts a new number, and one typed into a pasted entry joins it.
    const script::Outcome after_result = test::run("2={paste:3}4");
    EXPECT_EQ(after_result.display, u"4");
    EXPECT_EQ(test::run("2{paste:3}4").display, u"34");
    // Invalid text is pasted unchanged; the next operator reports it and keeps it.
    const script::Outcome invalid = test::run("4*{paste:abc}=");
    EXPECT_EQ(invalid.display, u"abc");
    EXPECT_EQ(invalid.boxes,
              (std::vector{test::error("'abc' is not a valid floating point value.")}));
    EXPECT_EQ(invalid.operador, u"*");
}

TEST(Clipboard, APasteTakesTheFirstLineOnly) {
    struct Line {
        std::u16string clipboard;
        const char16_t* display;
    };
    const Line lines[] = {
        {u"7\r\n8", u"7"},
        {u"7\n8", u"7"},
        {u"7\r8", u"7"},
        {u"12\r\n", u"12"},
        {u"\r\n8", u"5"}, // an empty first line: nothing to paste
        {std::u16string(u"12\0"
                        u"3",
                        4),
         u"12"},
        {u"1 2\t3", u"1 2\t3"},
        {u"1\u20282", u"1\u20282"},
        {u"😀", u"😀"},
    };
    for (const Line& line : lines) {
        script::HeadlessCalculator calc;
        calc.keys(u"5");
        calc.clipboard().set_text(line.clipboard);
        EXPECT_EQ(calc.key(22), 0);
        EXPECT_EQ(calc.display(), line.display) << rtl::to_utf8(line.clipboard);
        // The clipboard keeps the whole text.
        EXPECT_EQ(calc.clipboard().content, line.clipboard);
    }
    // A huge first line is taken whole, as the display has no length limit.
    script::HeadlessCalculator calc;
    std::u16string huge(1'000'000, u'9');
    calc.clipboard().set_text(huge + u"\n1");
    calc.key(22);
    EXPECT_EQ(calc.display().size(), huge.size());
    EXPECT_TRUE(calc.display() == huge);
}

TEST(Clipboard, InsertWithCtrlCopiesAndWithShiftPastes) {
    using forms::ShiftState;
    constexpr forms::KeyCode insert = forms::keys::insert;
    script::HeadlessCalculator calc;
    calc.keys(u"12");
    EXPECT_EQ(calc.key_down(insert, ShiftState{.control = true}), 0);
    EXPECT_EQ(calc.clipboard().content, u"12");
    calc.clipboard().set_text(u"7");
    EXPECT_EQ(calc.key_down(insert, ShiftState{.shift = true}), 0);
    EXPECT_EQ(calc.display(), u"7");
    calc.clipboard().set_text(u"8");
    EXPECT_EQ(calc.key_down(insert, ShiftState{.shift = true, .control = true}), 0);
    EXPECT_EQ(calc.display(), u"8");

    // Every other key, Insert alone and combinations with Alt go on to the display.
    calc.clipboard().set_text(u"9");
    const struct {
        forms::KeyCode key;
        ShiftState shift;
    } others[] = {
        {insert, {}},
        {insert, {.control = true, .alt = true}},
        {insert, {.shift = true, .alt = true}},
        {'C', {.control = true}},
        {'V', {.control = true}},
        {0x2E, {.shift = true}}, // Delete
        {0x09, {}},              // Tab
        {0x2D00, {.shift = true}},
    };
    for (const auto& other : others) {
        EXPECT_EQ(calc.key_down(other.key, other.shift), other.key) << other.key;
    }
    EXPECT_EQ(calc.display(), u"8");
    EXPECT_EQ(calc.clipboard().content, u"9");
    EXPECT_TRUE(calc.boxes().empty());
}

// Stands for a clipboard that another program holds open.
class BusyClipboard : public forms::Clipboard {
  public:
    std::optional<std::u16string> text() override {
        throw std::runtime_error("The clipboard could not be opened");
    }
    void set_text(std::u16string_view) override {
        throw std::runtime_error("The clipboard could not be opened");
    }
};

TEST(Clipboard, AFailingClipboardShowsTheErrorBoxAndLosesNothing) {
    script::RecordingDialogs dialogs;
    BusyClipboard clipboard;
    forms::Application application(u"Quantora", dialogs, clipboard);
    TQuantora& form = application.CreateForm<TQuantora>();
    form.edtvalor->set_text(u"123");
    form.edtvalor->select(1, 1);
    for (const char16_t key : {char16_t{24}, char16_t{22}, char16_t{3}}) {
        EXPECT_EQ(form.key_press_event(key), 0);
        EXPECT_EQ(form.edtvalor->text(), u"123") << unsigned{key};
        EXPECT_EQ(form.edtvalor->selection(), (forms::Selection{1, 1})) << unsigned{key};
    }
    EXPECT_EQ(form.key_down_event(forms::keys::insert, {.shift = true}), 0);
    EXPECT_EQ(form.edtvalor->text(), u"123");
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    for (const script::Box& box : dialogs.boxes) {
        EXPECT_EQ(box, test::error("The clipboard could not be opened."));
    }
}

} // namespace
