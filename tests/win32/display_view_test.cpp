// What the display draws after the calculator's writes: exactly what a fresh box with the
// same text and the caret at its end draws, so the number is seen from its first character
// whenever it fits, and a text too long for the box is seen by its end.
#include "gui_support.h"
#include "rtl/decimal_separator.h"

namespace gui {
namespace {

using DisplayView = Window;

// A fresh box like the display: same styles, size and font, on a window of its own away
// from the main one.
class FreshBox {
  public:
    // The rectangle is in screen coordinates, so only its width and height are used. The host is a
    // popup without a border, which leaves its client area exactly the size of the box.
    FreshBox(HWND like, HFONT font) {
        RECT outer{};
        GetWindowRect(like, &outer);
        const int width = outer.right - outer.left;
        const int height = outer.bottom - outer.top;
        // The host must not take the activation from the window under test, whose focus receives
        // the typed keys; being topmost keeps ordinary windows from covering it.
        host_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"STATIC", L"",
                                WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        edit_ = CreateWindowExW(static_cast<DWORD>(GetWindowLongW(like, GWL_EXSTYLE)), L"EDIT", L"",
                                static_cast<DWORD>(GetWindowLongW(like, GWL_STYLE)), 0, 0, width,
                                height, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The box only borrows the font, so the caller's font must outlive it. No repaint is asked
        // for here, since draw() does its own.
        SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    }
    // Destroying the host also destroys the edit box, its child. Copying is deleted because a
    // second owner would destroy the same window again.
    ~FreshBox() { DestroyWindow(host_); }
    FreshBox(const FreshBox&) = delete;
    FreshBox& operator=(const FreshBox&) = delete;

    // The order matters: setting the selection does not scroll by itself, so the caret is scrolled
    // into view afterwards, and the box is painted at once so that the pixels read are those of
    // this text.
    std::vector<DWORD> draw(const std::u16string& text) {
        SetWindowTextW(edit_, reinterpret_cast<const wchar_t*>(text.c_str()));
        const auto end = static_cast<WPARAM>(text.size());
        SendMessageW(edit_, EM_SETSEL, end, static_cast<LPARAM>(end));
        SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
        RedrawWindow(edit_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return client_pixels(edit_);
    }

  private:
    HWND host_ = nullptr;
    HWND edit_ = nullptr;
};

class Shown : public DisplayView {
  protected:
    // The expected texts are written with a comma, so the separator is fixed for the test, and the
    // earlier one is put back in TearDown for the tests that follow.
    void SetUp() override {
        DisplayView::SetUp();
        saved_separator_ = rtl::decimal_separator();
        rtl::set_decimal_separator(u',');
    }
    void TearDown() override {
        rtl::set_decimal_separator(saved_separator_);
        DisplayView::TearDown();
    }

    // The display's first visible character (0: drawn from its start) and its pixels against
    // a fresh box's.
    void expect_drawn_as_fresh(const std::u16string& text, bool fits = true) {
        settle();
        // A failed assertion leaves only this helper: the picture is not compared, but the calling
        // test goes on.
        ASSERT_EQ(display_text(), text);
        if (fits) {
            // For a single-line edit box this message gives the index of the first visible
            // character, not a line.
            EXPECT_EQ(SendMessageW(display(), EM_GETFIRSTVISIBLELINE, 0, 0), 0)
                << "the display does not start at its first character";
        }
        FreshBox fresh(display(), main->font());
        const std::vector<DWORD> want = fresh.draw(text);
        RedrawWindow(display(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::string difference = first_difference(client_pixels(display()), want);
        EXPECT_EQ(difference, "") << "the display draws another picture than a fresh box";
    }

  private:
    char16_t saved_separator_ = u'.';
};

// The 33-digit factor doubled is about 2,469E32, shown in 19 characters. The box scrolled along
// while the factor was typed and has to come back to its start for the shorter result.
TEST_F(Shown, AResultAfterALongEntryFromItsFirstCharacter) {
    real_type(u"2*123456789012345678901234567890123\r");
    expect_drawn_as_fresh(u"2,46913578024691E32");
    real_type(u"2*12345678901234567890123456789012\r");
    expect_drawn_as_fresh(u"2,46913578024691E31");
}

TEST_F(Shown, AQuotientAfterALongDivisorFromItsFirstCharacter) {
    real_type(u"0-1,234567890123456=");
    expect_drawn_as_fresh(u"-1,23456789012346");
    real_type(u"/1" + std::u16string(100, u'0'));
    // The divisor is 10 to the power 100, 101 characters long, so only the picture is compared and
    // not the first visible character.
    expect_drawn_as_fresh(u"1" + std::u16string(100, u'0'), false);
    real_type(u"=");
    expect_drawn_as_fresh(u"-1,23456789012346E-100");
}

TEST_F(Shown, ClearAndClearEntryAfterALongDisplay) {
    const std::u16string long_text(5'000, u'x');
    struct Case {
        const char* name;
        std::function<void()> act;
        std::u16string shown;
    };
    const Case cases[] = {
        {"C, then 42",
         [&] {
             real_move_to(centre(*Quantora->Sbtc));
             real_button(MOUSEEVENTF_LEFTDOWN);
             real_button(MOUSEEVENTF_LEFTUP);
             // The zero is awaited so that the clear has taken effect before 42 is typed. A
             // failure here ends only the lambda.
             ASSERT_TRUE(wait_for([&] { return display_text() == u"0"; }));
             real_type(u"42");
         },
         u"42"},
        {"Escape", [&] { real_type(u"\x1b"); }, u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is put straight into the box, past the calculator; the 5 typed next must land
        // after its 5,000 characters.
        SetWindowTextW(display(), reinterpret_cast<const wchar_t*>(long_text.c_str()));
        real_type(u"5");
        expect_drawn_as_fresh(long_text + u"5", false);
        c.act();
        expect_drawn_as_fresh(c.shown);
    }
}

TEST_F(Shown, ALongEntryByItsEndAsTypedAndAsWritten) {
    real_type(u"1234567890123456789012345678901234567890");
    expect_drawn_as_fresh(u"1234567890123456789012345678901234567890", false);
    // The helper skips its scroll check for texts that do not fit, so this one makes sure that the
    // start is really out of view.
    EXPECT_GT(SendMessageW(display(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Thirty backspaces take the 40 digits down to ten, which fit again, so the box must now start
    // at its first character.
    real_type(u"\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b");
    expect_drawn_as_fresh(u"1234567890");
}

} // namespace
} // namespace gui
