// The GTK shell's translations that need no display: GDK key values into the component
// model's key numbers and characters, the locale's decimal point into the run time's
// separator, the program file's name into the application title.
#include <gdk/gdkkeysyms.h>

#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "forms/gtk/application.h"
#include "forms/gtk/key_codes.h"
#include "forms/gtk/regional_settings.h"
#include "rtl/text.h"

namespace {

using forms::ShiftState;
using forms::gtk::control_character;
using forms::gtk::virtual_key;

// Letters give one number in either case, while the keypad's digits keep numbers apart from the
// main row's: 0 is 0x30, KP_0 is 0x60. The keypad's navigation keys share the numbers of the
// ordinary ones. Function keys run on from F1, so F12 is 0x70 + 11 = 0x7B. The last two rows hold
// the function to answering 0 for values at both ends of the unsigned range.
TEST(LinuxShell, KeyValuesBecomeTheWin32KeyNumbers) {
    const struct {
        unsigned keyval;
        forms::KeyCode key;
    } cases[] = {
        {GDK_KEY_a, 0x41},
        {GDK_KEY_A, 0x41},
        {GDK_KEY_z, 0x5A},
        {GDK_KEY_Z, 0x5A},
        {GDK_KEY_0, 0x30},
        {GDK_KEY_9, 0x39},
        {GDK_KEY_KP_0, 0x60},
        {GDK_KEY_KP_9, 0x69},
        {GDK_KEY_F1, 0x70},
        {GDK_KEY_F12, 0x7B},
        {GDK_KEY_Insert, 0x2D},
        {GDK_KEY_KP_Insert, 0x2D},
        {GDK_KEY_Delete, 0x2E},
        {GDK_KEY_KP_Delete, 0x2E},
        {GDK_KEY_Tab, 0x09},
        {GDK_KEY_ISO_Left_Tab, 0x09},
        {GDK_KEY_Return, 0x0D},
        {GDK_KEY_KP_Enter, 0x0D},
        {GDK_KEY_BackSpace, 0x08},
        {GDK_KEY_Escape, 0x1B},
        {GDK_KEY_space, 0x20},
        {GDK_KEY_Left, 0x25},
        {GDK_KEY_Up, 0x26},
        {GDK_KEY_Right, 0x27},
        {GDK_KEY_Down, 0x28},
        {GDK_KEY_KP_Left, 0x25},
        {GDK_KEY_Home, 0x24},
        {GDK_KEY_End, 0x23},
        {GDK_KEY_Shift_L, 0x10},
        {GDK_KEY_Control_R, 0x11},
        {GDK_KEY_Alt_L, 0x12},
        {GDK_KEY_KP_Add, 0x6B},
        {GDK_KEY_KP_Subtract, 0x6D},
        {GDK_KEY_KP_Multiply, 0x6A},
        {GDK_KEY_KP_Divide, 0x6F},
        {GDK_KEY_KP_Decimal, 0x6E},
        {GDK_KEY_KP_Separator, 0x6C},
        {GDK_KEY_comma, 0xBC},
        {GDK_KEY_minus, 0xBD},
        {GDK_KEY_period, 0xBE},
        {GDK_KEY_plus, 0xBB},
        {GDK_KEY_Num_Lock, 0x90},
        // Keys without a number of their own.
        {GDK_KEY_dead_acute, 0},
        {GDK_KEY_eacute, 0},
        {GDK_KEY_Cyrillic_a, 0},
        {GDK_KEY_VoidSymbol, 0},
        {0, 0},
        {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtual_key(c.keyval), c.key) << "key value 0x" << std::hex << c.keyval;
    }
}

// With Ctrl, a letter or one of the three punctuation keys makes the low five bits of its ASCII
// code: c is 0x63 and gives 3, the left bracket is 0x5B and gives 27. The rule stops there, as
// Ctrl with a digit is expected to make nothing. Shift changes no result here, but Ctrl turns
// Return from 13 into 10 and BackSpace from 8 into 127.
TEST(LinuxShell, KeysWithoutCommittedTextMakeTheWin32ControlCharacters) {
    const ShiftState none{};
    // The flags are given by position: shift, control, alt.
    const ShiftState shift{true, false, false};
    const ShiftState ctrl{false, true, false};
    const ShiftState ctrl_shift{true, true, false};
    const ShiftState alt{false, false, true};
    const ShiftState ctrl_alt{false, true, true};
    const struct {
        unsigned keyval;
        ShiftState held;
        // Zero stands for no character made.
        char16_t made;
    } cases[] = {
        {GDK_KEY_Return, none, 13},
        {GDK_KEY_KP_Enter, none, 13},
        {GDK_KEY_Return, shift, 13},
        {GDK_KEY_Return, ctrl, 10},
        {GDK_KEY_BackSpace, none, 8},
        {GDK_KEY_BackSpace, ctrl, 127},
        {GDK_KEY_Escape, none, 27},
        {GDK_KEY_Escape, shift, 27},
        {GDK_KEY_c, ctrl, 3},
        {GDK_KEY_C, ctrl_shift, 3},
        {GDK_KEY_v, ctrl, 22},
        {GDK_KEY_x, ctrl, 24},
        {GDK_KEY_a, ctrl, 1},
        {GDK_KEY_z, ctrl, 26},
        {GDK_KEY_bracketleft, ctrl, 27},
        {GDK_KEY_backslash, ctrl, 28},
        {GDK_KEY_bracketright, ctrl, 29},
        // Alt never makes a character, nor do keys that the input method commits text for.
        {GDK_KEY_Return, alt, 0},
        {GDK_KEY_c, ctrl_alt, 0},
        {GDK_KEY_BackSpace, alt, 0},
        {GDK_KEY_c, none, 0},
        {GDK_KEY_1, ctrl, 0},
        {GDK_KEY_KP_1, ctrl, 0},
        {GDK_KEY_Tab, none, 0},
        {GDK_KEY_Insert, ctrl, 0},
        {GDK_KEY_Delete, none, 0},
        {GDK_KEY_Cyrillic_es, ctrl, 0},
    };
    for (const auto& c : cases) {
        // Both sides are widened to unsigned so that they compare as plain numbers; the braces
        // would reject a narrowing conversion.
        EXPECT_EQ(unsigned{control_character(c.keyval, c.held)}, unsigned{c.made})
            << "key value 0x" << std::hex << c.keyval << " shift " << c.held.shift << " ctrl "
            << c.held.control << " alt " << c.held.alt;
    }
}

// Reads multibyte text as a UTF-8 locale does, for as long as it lives.
class Utf8Ctype {
  public:
    // The name is copied into a string at once, because setlocale returns a pointer to storage
    // that the next call may overwrite.
    Utf8Ctype() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        // On failure setlocale leaves the locale as it was, so the destructor's restoring is
        // harmless in that case too.
        usable_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    }
    // LC_CTYPE belongs to the whole process; without this, tests run later would inherit the UTF-8
    // locale.
    ~Utf8Ctype() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    // A copy would put the saved locale back a second time, at the end of its own life.
    Utf8Ctype(const Utf8Ctype&) = delete;
    Utf8Ctype& operator=(const Utf8Ctype&) = delete;
    bool usable() const noexcept { return usable_; }

  private:
    std::string saved_;
    bool usable_ = false;
};

// A text is accepted only if it is exactly one character, fits one UTF-16 unit and cannot be
// mistaken for part of a number. Thus the two bytes d9 ab give 0x066B, whereas the four bytes of
// U+1D7CE would need two units and give the fallback. A digit, the minus sign, the exponent's e
// and a plain space are refused although each is a single unit.
TEST(LinuxShell, TheLocalesDecimalPointIsTheSeparatorWhenItIsOneUsableUnit) {
    // Must live until the loop is done, since the multibyte rows are decoded under its locale.
    const Utf8Ctype utf8;
    ASSERT_TRUE(utf8.usable()) << "C.UTF-8 is part of every glibc";
    // No row expects this character as a separator of its own, so a result of it can only mean
    // that the text was refused.
    const char16_t fallback = u'#';
    const struct {
        const char* text;
        char16_t separator;
    } cases[] = {
        {",", u','},
        {".", u'.'},
        {"\xd9\xab", 0x066B},           // Arabic decimal separator, two bytes
        {"\xe2\x80\xa4", 0x2024},       // one dot leader, three bytes
        {"\xef\xbf\xbf", 0xFFFF},       // the last unit of the first plane
        {"", fallback},                 // none
        {nullptr, fallback},            //
        {",,", fallback},               // two characters
        {",\xd9\xab", fallback},        //
        {"\xf0\x9d\x9f\x8e", fallback}, // beyond U+FFFF: two units
        {"\xff", fallback},             // no UTF-8
        {"\xd9", fallback},             // cut short
        {"\xed\xa0\x80", fallback},     // a surrogate, encoded
        {"5", fallback},                // collides with the number grammar
        {"-", fallback},                //
        {"e", fallback},                //
        {" ", fallback},                //
        {"\xc2\xa0", 0x00A0},           // a no-break space is no blank of the grammar's
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unsigned{forms::gtk::separator_from_locale_text(c.text, fallback)},
                  unsigned{c.separator})
            << (c.text ? c.text : "(null)");
    }
}

// The name starts after the last slash and ends at a dot within it, so tool.new gives "Tool" while
// the dot in dir.d cuts nothing. The first letter is raised and the rest lowered, as QUANTORA
// shows; a leading digit stays, and so does the two-byte letter in the row after it. A path that
// ends in a slash, or a name that begins with its dot, leaves an empty title.
TEST(LinuxShell, TheTitleIsTheProgramFilesNameCapitalised) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/usr/bin/quantora", "Quantora"},
        {"/home/user/build/linux/src/quantora", "Quantora"},
        {"quantora", "Quantora"},
        {"/opt/QUANTORA", "Quantora"},
        {"/opt/tool.new", "Tool"},
        {"/opt/dir.d/sample", "Sample"},
        {"/opt/1calc", "1calc"},
        {"/opt/\xc3\xa9lan", "\xc3\xa9lan"},
        {"/opt/.hidden", ""},
        {"/opt/", ""},
    };
    for (const auto& c : cases) {
        // The path is decoded before the call and the title encoded after it, so the table can
        // stay in UTF-8. The value is taken unchecked by the test, which requires each path in the
        // table to be valid UTF-8. The shell's title_case is passed in as the rule for letters.
        EXPECT_EQ(rtl::to_utf8(forms::title_from_module_path(rtl::from_utf8(c.path).value(),
                                                             forms::gtk::title_case)),
                  c.title)
            << c.path;
    }
}

} // namespace
