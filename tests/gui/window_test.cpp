// The real window at the system's resolution of 96 pixels per inch: layout, frame, centring,
// focus, key preview, the speed buttons' mouse rules, the boxes and the settings re-read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <vsstyle.h>

#include "forms/win32/button_painter.h"
#include "forms/win32/dll_search.h"
#include "forms/win32/regional_settings.h"
#include "gui_support.h"
#include "rtl/decimal_separator.h"

namespace gui {
namespace {

using State = forms::win32::ButtonPainter::State;

// One row of the layout test. The caption is compared for speed buttons alone; the display's text
// is read from its window instead.
struct Placed {
    const char16_t* name;
    int left, top, width, height;
    const char16_t* caption;
};

// The window's controls at 96 pixels per inch, in creation order.
const Placed expected_controls[] = {
    {u"Sbt1", 8, 35, 37, 22, u"1"},          {u"Sbt2", 48, 35, 37, 22, u"2"},
    {u"Sbt3", 89, 35, 37, 22, u"3"},         {u"Sbtsomar", 128, 35, 37, 22, u"+"},
    {u"Sbtigual", 169, 35, 37, 22, u"="},    {u"Sbt4", 8, 65, 37, 22, u"4"},
    {u"Sbt5", 48, 65, 37, 22, u"5"},         {u"Sbt6", 89, 65, 37, 22, u"6"},
    {u"Sbtsubtrair", 128, 65, 37, 22, u"-"}, {u"Sbtbackspace", 169, 65, 37, 22, u"<--"},
    {u"Sbt7", 8, 93, 37, 22, u"7"},          {u"Sbt8", 48, 93, 37, 22, u"8"},
    {u"Sbt9", 89, 93, 37, 22, u"9"},         {u"Sbtmultiplicar", 128, 93, 37, 22, u"*"},
    {u"Sbtce", 169, 93, 37, 22, u"CE"},      {u"Sbt0", 8, 121, 77, 22, u"0"},
    {u"Sbtvirgula", 89, 121, 37, 22, u","},  {u"Sbtdividir", 128, 121, 37, 22, u"/"},
    {u"Sbtc", 169, 121, 37, 22, u"C"},       {u"edtvalor", 8, 8, 200, 21, u"0"},
};

// Screen coordinates turned into the parent's client coordinates. The RECT is passed as two
// POINTs, its corners, hence the count of 2.
RECT child_rect(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The boxes take their title from the program file's name, which here is the test program's. The
// environment variable replaces it when the file has another name; its characters are widened one
// by one, so it has to be ASCII.
std::u16string expected_title() {
    const char* title = std::getenv("QUANTORA_EXPECTED_TITLE");
    return title ? std::u16string(title, title + std::char_traits<char>::length(title))
                 : u"quantora_gui_tests";
}

// Another top-level window, to take the activation away from the calculator.
struct OtherWindow {
    // Owned: destroyed with the struct, so a test ends the scope to get rid of the window.
    HWND handle;
    OtherWindow() {
        handle = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 120, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OtherWindow() { DestroyWindow(handle); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
};

// Changes the user's decimal separator for this process and puts it back afterwards.
struct SeparatorChange {
    wchar_t saved[8] = {};
    // The old separator is read before the new one is written. The program is not told of the
    // change: a test sends the notice itself and can look at the state before it.
    explicit SeparatorChange(const wchar_t* separator) {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8);
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    // Putting the setting back sends no notice either, so the program's own copy is read again
    // here. Without that the next test would start with this one's separator.
    ~SeparatorChange() {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
        forms::win32::read_regional_settings();
    }
    SeparatorChange(const SeparatorChange&) = delete;
    SeparatorChange& operator=(const SeparatorChange&) = delete;
};

// Sent, not posted: when it returns, the program's windows have handled the message and the test
// can check the effect at once. A hung window of another process is given up instead of stopping
// the test.
void broadcast(UINT message, LPARAM lparam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, message, 0, lparam, SMTO_ABORTIFHUNG, 3000, &result);
}

// A bitmap like the one the window paints into: compatible with the screen, filled with a
// background brush.
class Canvas {
  public:
    // The bitmap is made compatible with the screen's DC, not with the new memory DC: that one
    // starts with a monochrome bitmap, and a bitmap made to match it would lose the colours.
    Canvas(int width, int height, HBRUSH background) : width_(width), height_(height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, background);
    }
    // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the DC
    // first gets back the one it came with.
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }

    // The colours of a rectangle as 0xRRGGBB, row by row.
    std::vector<DWORD> colours(const RECT& r) const { return rect_pixels(dc_, r); }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

TEST_F(Window, HasTheLayoutAndFrameAt96PixelsPerInch) {
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96) << "this process runs at another resolution";
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(main->text_height(), 13);

    wchar_t caption[32] = {};
    GetWindowTextW(form(), caption, 32);
    EXPECT_STREQ(caption, L"Quantora");
    RECT client{};
    GetClientRect(form(), &client);
    EXPECT_EQ(client.right, 218);
    EXPECT_EQ(client.bottom, 153);

    const LONG_PTR style = GetWindowLongPtrW(form(), GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(form(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(ex_style & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(form(), GW_OWNER), nullptr);
    // The handles can be compared because the system keeps one brush for each system colour and
    // hands out the same one each time.
    EXPECT_EQ(GetClassLongPtrW(form(), GCLP_HBRBACKGROUND),
              reinterpret_cast<ULONG_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_NE(GetClassLongPtrW(form(), GCLP_HICON), 0u) << "the class carries MAINICON";

    LOGFONTW font{};
    GetObjectW(main->font(), sizeof font, &font);
    // A negative height is that of the characters without the internal leading, so this is 11
    // pixels of character height, not of line height.
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfWeight, FW_NORMAL);

    const auto controls = Quantora->controls();
    // This has to stop the test when it fails, since the loop uses the same index for both lists.
    ASSERT_EQ(controls.size(), std::size(expected_controls));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Placed& want = expected_controls[i];
        const auto& control = *controls[i];
        const forms::Bounds& b = control.bounds();
        EXPECT_EQ(control.name(), want.name) << i;
        EXPECT_EQ(b.left, want.left) << i;
        EXPECT_EQ(b.top, want.top) << i;
        EXPECT_EQ(b.width, want.width) << i;
        EXPECT_EQ(b.height, want.height) << i;
        // The display is no speed button: the cast gives nullptr for it and its caption is passed
        // over.
        if (const auto* button = dynamic_cast<const forms::SpeedButton*>(&control)) {
            EXPECT_EQ(button->caption, want.caption) << i;
        }
    }

    // The display is the one child window; the buttons have none of their own.
    const HWND edit = display();
    ASSERT_NE(edit, nullptr);
    // No sibling after it and none before it: the display is the window's sole child.
    EXPECT_EQ(GetWindow(edit, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(edit, GW_HWNDPREV), nullptr);
    const RECT r = child_rect(form(), edit);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 21);
    const LONG_PTR edit_style = GetWindowLongPtrW(edit, GWL_STYLE);
    // Without WS_TABSTOP here the Tab key has nowhere to go, which the focus test counts on.
    EXPECT_FALSE(edit_style & (WS_TABSTOP | ES_READONLY | ES_MULTILINE | ES_CENTER | ES_RIGHT));
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Compared as unsigned, so that a limit with the top bit set counts as a very large one and
    // not as a negative one.
    EXPECT_GE(static_cast<unsigned long long>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)),
              0x7FFFFFFEull);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), main->font());
    wchar_t text[8] = {};
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"0");
}

TEST_F(Window, IsCentredOnTheVirtualDesktopAtFirstShow) {
    RECT r{};
    GetWindowRect(form(), &r);
    const int dl = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int dt = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int dw = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int dh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Both halves are rounded down on their own, so the sum must be written this way. A desktop
    // 1366 wide and a window 225 wide give 683 - 112 = 571, while half of the difference, 1141 /
    // 2, would be 570. The desktop's left edge is negative when a screen lies to the left of the
    // primary one.
    EXPECT_EQ(r.left, dw / 2 + dl - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, dh / 2 + dt - (r.bottom - r.top) / 2);

    // Centred once only: shown again after a move, it stays where it was moved.
    SetWindowPos(form(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(form(), SW_HIDE);
    // Shown by the window's own method and not by ShowWindow, so that the code that centres it has
    // the chance to run a second time.
    main->show();
    GetWindowRect(form(), &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
}

TEST_F(Window, KeepsTheFocusOnItselfUntilTheDisplayIsClicked) {
    // Right after start a typed digit reaches the key handler.
    post_key(form(), '7');
    settle();
    EXPECT_EQ(display_text(), u"7");

    // Tab and Shift+Tab find no tab stop.
    post_key(form(), VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), form());
    EXPECT_EQ(display_text(), u"7");

    // Activated again, the window takes the focus itself.
    {
        // It belongs to the same thread as the calculator, so activating it also takes the focus
        // from the calculator's window, and GetFocus can see both sides of the change.
        OtherWindow other;
        SetForegroundWindow(other.handle);
        // The test goes on only when the change of foreground has been seen; otherwise the switch
        // back could come before there was anything to switch back from.
        ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == other.handle; }));
        SetForegroundWindow(form());
        ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == form(); }));
        EXPECT_EQ(GetFocus(), form());
    }

    // A click into the display gives it the focus; a click on a button does not move it.
    const HWND edit = display();
    PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    settle();
    EXPECT_EQ(GetFocus(), edit);
    post_click(*Quantora->Sbt8);
    settle();
    // The 8 goes behind the 7 typed at the start: the click into the display has neither cleared
    // the number nor started another.
    EXPECT_EQ(display_text(), u"78");
    EXPECT_EQ(GetFocus(), edit);
    post_key(edit, VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), edit);

    // The next activation gives the focus back to the display.
    {
        OtherWindow other;
        SetForegroundWindow(other.handle);
        ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == other.handle; }));
        // Makes sure that the focus has really left, so that finding it on the display below means
        // it was given back.
        EXPECT_NE(GetFocus(), edit);
        SetForegroundWindow(form());
        ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == form(); }));
        EXPECT_EQ(GetFocus(), edit);
    }
}

TEST_F(Window, RightClickGivesTheDisplayTheFocus) {
    const HWND edit = display();
    // No release is posted. WM_RBUTTONUP would lead to WM_CONTEXTMENU, and the display's menu
    // would run a loop of its own in the middle of the test.
    PostMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    settle();
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(Window, PreviewsEveryCharacterForTheFocusedDisplay) {
    const HWND edit = display();
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // The caret at the start: characters that reached the EDIT would land there.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    // Enter works as the equals button here: 12 + 3 gives 15. Digits that also got into the EDIT
    // would stand in front of that.
    post_chars(edit, u"12+3\r");
    settle();
    EXPECT_EQ(display_text(), u"15");

    SendMessageW(edit, EM_SETSEL, 0, 0);
    // Characters the calculator has no use for, among them Ctrl+A (1) and Ctrl+Z (26), which an
    // EDIT could take as commands of its own.
    post_chars(edit, u"ab .\t\x01\x1a\x7f");
    settle();
    EXPECT_EQ(display_text(), u"15");

    // Backspace is the "<--" button's, wherever the caret is.
    SendMessageW(edit, EM_SETSEL, 0, 0);
    // With the caret at the start an EDIT's own Backspace would remove nothing and leave "15". The
    // "1" shows that the key handler did the work.
    post_chars(edit, u"\b");
    settle();
    EXPECT_EQ(display_text(), u"1");

    // Keys turned into characters by the message loop take the same road.
    post_key(edit, VK_ESCAPE);
    settle();
    EXPECT_EQ(display_text(), u"0");
    EXPECT_TRUE(catcher->boxes.empty());
}

TEST_F(Window, AltCombinationsNeverReachTheKeyHandler) {
    // A WM_SYSKEYDOWN is translated into WM_SYSCHAR and not WM_CHAR, so the preview of characters
    // never sees this 5. The plain key afterwards shows that the same digit does work without Alt.
    post_key(form(), '5', WM_SYSKEYDOWN);
    settle();
    EXPECT_EQ(display_text(), u"0");
    post_key(form(), '5');
    settle();
    EXPECT_EQ(display_text(), u"5");
}

TEST_F(Window, RunsAClickOnlyWhenReleasedOverTheSameButton) {
    const POINT five = centre(*Quantora->Sbt5);
    const POINT six = centre(*Quantora->Sbt6);
    real_move_to(five);
    // Real mouse input arrives some time after it is sent, so each step waits for the state it
    // leads to before the next one starts.
    ASSERT_TRUE(wait_for([&] { return main->button_state(*Quantora->Sbt5) == State::hot; }));
    real_button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(wait_for([&] { return main->button_state(*Quantora->Sbt5) == State::pressed; }));
    real_move_to(six);
    // The button still has the mouse captured, but it looks released while the pointer is off it.
    // Sbt6 must not turn hot under the pointer during that time.
    ASSERT_TRUE(wait_for([&] { return main->button_state(*Quantora->Sbt5) == State::normal; }));
    EXPECT_EQ(main->button_state(*Quantora->Sbt6), State::normal) << "only the pressed one";
    real_button(MOUSEEVENTF_LEFTUP);
    // The capture ends with the release. Only after that does an unchanged "0" prove that neither
    // button was clicked.
    ASSERT_TRUE(wait_for([&] { return GetCapture() == nullptr; }));
    settle();
    EXPECT_EQ(display_text(), u"0");

    real_move_to(five);
    real_button(MOUSEEVENTF_LEFTDOWN);
    real_button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"5"; }));

    // A double-click is two clicks.
    real_button(MOUSEEVENTF_LEFTDOWN);
    real_button(MOUSEEVENTF_LEFTUP);
    real_button(MOUSEEVENTF_LEFTDOWN);
    real_button(MOUSEEVENTF_LEFTUP);
    // One 5 was there already, so two more make "555". The second press can arrive as a
    // double-click message instead of a button-down, and it must count like the first.
    ASSERT_TRUE(wait_for([&] { return display_text() == u"555"; }));

    // The right and middle buttons do nothing.
    real_button(MOUSEEVENTF_RIGHTDOWN);
    real_button(MOUSEEVENTF_RIGHTUP);
    real_button(MOUSEEVENTF_MIDDLEDOWN);
    real_button(MOUSEEVENTF_MIDDLEUP);
    real_move_to(six);
    // Input is handled in the order it was sent: once Sbt6 is hot, the right and middle clicks
    // before the move have been dealt with, and the text can be read.
    ASSERT_TRUE(wait_for([&] { return main->button_state(*Quantora->Sbt6) == State::hot; }));
    settle();
    EXPECT_EQ(display_text(), u"555");
    EXPECT_EQ(GetFocus(), form()) << "a click never moves the focus";
}

TEST_F(Window, ShowsTheDivisionMessageWithTheTitleAndBlocksInputWhileUp) {
    post_chars(form(), u"1/0=");
    // Both halves are needed: the box is recorded while it is still up, and the window takes input
    // again only after it has gone.
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    const CaughtBox& box = catcher->boxes[0];
    EXPECT_EQ(box.caption, expected_title());
    EXPECT_EQ(box.text, u"Não é possível fazer Divisões por zero!");
    EXPECT_EQ(box.owner, form());
    // The owner was disabled while the box was up; the last line of the test checks that it is
    // enabled again afterwards.
    EXPECT_FALSE(box.owner_enabled);
    EXPECT_FALSE(box.any_icon);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.ok_button);
    settle();
    EXPECT_EQ(display_text(), u"0");
    EXPECT_TRUE(IsWindowEnabled(form()));
}

TEST_F(Window, ShowsAFailureInTheErrorBoxAndGoesOn) {
    // Backspace takes the only digit, the "0", from the display; the plus then tries to read a
    // number from no text at all, and that conversion fails with the message checked below.
    post_chars(form(), u"\b+");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    const CaughtBox& box = catcher->boxes[0];
    EXPECT_EQ(box.caption, expected_title());
    EXPECT_EQ(box.text, u"'' is not a valid floating point value.");
    EXPECT_TRUE(box.error_icon);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.ok_button);
    EXPECT_FALSE(box.owner_enabled);
    // The loop goes on with the state as the failed handler left it.
    post_chars(form(), u"4");
    settle();
    EXPECT_EQ(display_text(), u"4");
    EXPECT_EQ(GetForegroundWindow(), form());
    EXPECT_EQ(GetFocus(), form());
}

TEST_F(Window, TakesNoInputWhileABoxIsUp) {
    // Posted input reaches the window even while the box's loop runs; it must not act.
    catcher->while_open = [&](HWND) {
        // Three ways in, each with its own digit: a character to the window, one to the display
        // and a click. Any of them that acted would show up in the text.
        post_chars(form(), u"7");
        post_chars(display(), u"8");
        post_click(*Quantora->Sbt9);
    };
    post_chars(form(), u"1/0=");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    // Lets input that was merely held back come through before the display is read, so that it
    // must have been dropped and not just delayed.
    settle();
    EXPECT_EQ(display_text(), u"0");
    EXPECT_EQ(catcher->boxes.size(), 1u);
}

TEST_F(Window, ReReadsTheDecimalSeparatorWhenTheSettingsChange) {
    const char16_t before = rtl::decimal_separator();
    {
        SeparatorChange change(L",");
        EXPECT_EQ(rtl::decimal_separator(), before) << "read only when announced";
        broadcast(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(rtl::decimal_separator(), u',');
        // Typed with the comma, computed and shown with it: 1,5 + 1 is 2,5. Reading and writing of
        // numbers both follow the new separator.
        post_chars(form(), u"1,5+1=");
        settle();
        EXPECT_EQ(display_text(), u"2,5");

        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"::");
        // This time the notice names no section, and the settings are read again all the same.
        broadcast(WM_SETTINGCHANGE, 0);
        EXPECT_EQ(rtl::decimal_separator(), u':') << "the first character";

        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"'");
        // The same text gives the same message number in every process, so this is the number that
        // the task bar's own notice has.
        broadcast(RegisterWindowMessageW(L"TaskbarCreated"), 0);
        EXPECT_EQ(rtl::decimal_separator(), u'\'') << "read again when the task bar comes back";
    }
    // The scope's end has put the setting back and read it again, with no notice sent.
    EXPECT_EQ(rtl::decimal_separator(), before);
}

TEST_F(Window, ClosesAtOnceAndEndsTheLoop) {
    PostMessageW(form(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(wait_for([&] { return quit; }));
    EXPECT_FALSE(IsWindow(form()));
    EXPECT_TRUE(catcher->boxes.empty());
}

TEST_F(Window, CopiedButtonFacesMatchFacesDrawnInPlace) {
    forms::win32::ButtonPainter painter;
    painter.open(form(), false);
    if (!painter.themed()) {
        GTEST_SKIP() << "no visual style: every face is drawn in place";
    }
    // The style's own drawing, for comparison; uxtheme is loaded from the system folder.
    using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
    using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
    using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
    // The painter has loaded the library already, so the handle is just looked up; it adds no
    // reference and must not be freed.
    const HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    // The step through void (*)() keeps compilers from warning about a cast between two unlike
    // function types.
    const auto open_theme = reinterpret_cast<OpenThemeDataFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(uxtheme, "OpenThemeData")));
    const auto close_theme = reinterpret_cast<CloseThemeDataFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(uxtheme, "CloseThemeData")));
    const auto draw_background = reinterpret_cast<DrawThemeBackgroundFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(uxtheme, "DrawThemeBackground")));
    ASSERT_TRUE(open_theme && close_theme && draw_background);
    const HTHEME theme = open_theme(form(), L"BUTTON");
    ASSERT_NE(theme, nullptr);

    // Pairs the painter's state with the style's own number for it, so that both drawings show the
    // same face.
    struct Case {
        State state;
        int part_state;
    };
    const Case states[] = {
        {State::normal, PBS_NORMAL}, {State::hot, PBS_HOT}, {State::pressed, PBS_PRESSED}};
    const auto check = [&](int colour, SIZE size) {
        const HBRUSH background = GetSysColorBrush(colour);
        for (const Case& c : states) {
            // The first is drawn onto a kept face and copied, the second copied again.
            const RECT first{3, 5, 3 + size.cx, 5 + size.cy};
            // Far enough from the first not to overlap it at any size used here: 77 wide ends at
            // 80 and 30 high ends at 35, while this one starts at 90, 40. It stays inside the
            // canvas too, up to 167 and 70.
            const RECT second{90, 40, 90 + size.cx, 40 + size.cy};
            Canvas copied(200, 80, background);
            painter.draw(copied.dc(), first, c.state, u"", background);
            painter.draw(copied.dc(), second, c.state, u"", background);
            Canvas in_place(200, 80, background);
            // Drawn straight by the style at both places, with no kept face between: the picture
            // that the copies have to match pixel for pixel.
            draw_background(theme, in_place.dc(), BP_PUSHBUTTON, c.part_state, &first, nullptr);
            draw_background(theme, in_place.dc(), BP_PUSHBUTTON, c.part_state, &second, nullptr);
            for (const RECT& r : {first, second}) {
                EXPECT_EQ(first_difference(copied.colours(r), in_place.colours(r)), "")
                    << size.cx << "x" << size.cy << " state " << c.part_state << " colour "
                    << colour << " at " << r.left << "," << r.top;
            }
        }
    };
    // The layout's two sizes on both backgrounds: a face is kept for each state and background.
    for (const int colour : {COLOR_BTNFACE, COLOR_WINDOW}) {
        // A face with transparent corners carries the background it was drawn on, so one kept for
        // the first colour and used on the second would show here. 77 is the width of Sbt0, 37
        // that of the other buttons.
        check(colour, {37, 22});
        check(colour, {77, 22});
    }
    // More sizes than faces are kept for: the rest are drawn in place.
    for (int width = 20; width < 30; ++width) {
        check(COLOR_BTNFACE, {width, 30});
    }
    close_theme(theme);
}

// A system colour as the canvas reports colours: 0xRRGGBB.
DWORD system_rgb(int index) {
    // A COLORREF has red in its lowest byte, so red and blue change places: RGB(255, 255, 0) is
    // 0x00FFFF as a number and comes out as 0xFFFF00.
    const COLORREF c = GetSysColor(index);
    return (DWORD{GetRValue(c)} << 16) | (DWORD{GetGValue(c)} << 8) | GetBValue(c);
}

// Sets system colours for the session and puts them back afterwards.
struct SystemColours {
    // Runs in step with the saved colours: the same position in both belongs to one system colour.
    std::vector<int> which;
    std::vector<COLORREF> saved;
    SystemColours(std::initializer_list<std::pair<int, COLORREF>> colours) {
        std::vector<COLORREF> wanted;
        for (const auto& [index, colour] : colours) {
            which.push_back(index);
            // The old colours are all read before the first new one is set, so that the destructor
            // puts back what was there at the start.
            saved.push_back(GetSysColor(index));
            wanted.push_back(colour);
        }
        // One call for the whole set. The system itself tells the top-level windows with
        // WM_SYSCOLORCHANGE, so the tests need not send it.
        SetSysColors(static_cast<int>(which.size()), which.data(), wanted.data());
    }
    ~SystemColours() { SetSysColors(static_cast<int>(which.size()), which.data(), saved.data()); }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;
};

TEST_F(Window, DrawsButtonsInSystemColoursOnlyWithHighContrast) {
    // Colours of the kind a high-contrast scheme sets, so that no style can match them.
    const SystemColours scheme{
        {COLOR_BTNFACE, RGB(0, 0, 0)},         {COLOR_BTNTEXT, RGB(255, 255, 0)},
        {COLOR_3DHILIGHT, RGB(255, 255, 255)}, {COLOR_3DLIGHT, RGB(192, 192, 192)},
        {COLOR_3DSHADOW, RGB(128, 128, 128)},  {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
        {COLOR_HIGHLIGHT, RGB(0, 255, 255)},   {COLOR_WINDOWFRAME, RGB(255, 0, 255)}};
    std::set<DWORD> system;
    for (const int index : scheme.which) {
        // Read back from the system and not taken from the list above, in the byte order in which
        // the canvas reports its pixels.
        system.insert(system_rgb(index));
    }
    const HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
    const RECT r{3, 5, 40, 27};
    // A new canvas for every state, so that nothing of the face drawn before is left in the
    // pixels.
    const auto drawn = [&](forms::win32::ButtonPainter& painter, State state) {
        Canvas canvas(60, 40, background);
        painter.draw(canvas.dc(), r, state, u"", background);
        return canvas.colours(r);
    };
    // Counts the pixels in none of the scheme's colours. A style's shades and blends count as
    // foreign; plain system-colour drawing must give 0.
    const auto foreign = [&](const std::vector<DWORD>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(),
                             [&](DWORD colour) { return system.count(colour) == 0; });
    };

    forms::win32::ButtonPainter contrast;
    contrast.open(form(), true);
    EXPECT_FALSE(contrast.themed()) << "no style with high contrast on";
    const auto normal = drawn(contrast, State::normal);
    const auto hot = drawn(contrast, State::hot);
    const auto pressed = drawn(contrast, State::pressed);
    EXPECT_EQ(foreign(normal), 0);
    EXPECT_EQ(foreign(hot), 0);
    EXPECT_EQ(foreign(pressed), 0);
    // Staying within the system colours is not enough: a painter that drew every state alike would
    // pass the three checks before this one.
    EXPECT_NE(hot, normal) << "the hot button must show";
    EXPECT_NE(pressed, normal);

    forms::win32::ButtonPainter styled;
    styled.open(form(), false);
    if (styled.themed()) {
        EXPECT_GT(foreign(drawn(styled, State::normal)), 0) << "the style draws its own colours";
    }
}

// Where this program imports a function of a system DLL: the window's code is linked into
// it, so its calls go through this slot too. nullptr when it imports no such function.
void** import_slot(const char* dll, const char* function) {
    // A module's handle is the address it is loaded at, and the offsets in its headers count from
    // there.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The list has no count; a descriptor whose name is zero ends it.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) {
            continue;
        }
        // Two tables in step: the first still holds the names, while the loader has put the
        // functions' addresses into the second. The name is found in one, the slot at the same
        // position in the other.
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by number has no name, and its value is no offset to follow, so it is
            // skipped before the name is read.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
                // The address of the slot and not of the function in it, so that the caller can
                // put another function there.
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

// The system reports high contrast on while this lives. Wine cannot switch it on
// (SPI_SETHIGHCONTRAST fails there), so the program's import of SystemParametersInfoW is
// redirected to an answer of ours for that one question.
class HighContrastReported {
  public:
    // The real function is kept before the slot is overwritten, because the answer passes the
    // other questions on to it.
    HighContrastReported() : slot_(import_slot("user32.dll", "SystemParametersInfoW")) {
        if (slot_) {
            real_ = reinterpret_cast<Parameters>(*slot_);
            write(reinterpret_cast<void*>(&answer));
        }
    }
    ~HighContrastReported() {
        if (slot_) {
            write(reinterpret_cast<void*>(real_));
        }
    }
    HighContrastReported(const HighContrastReported&) = delete;
    HighContrastReported& operator=(const HighContrastReported&) = delete;
    // False when the program has no such import: then nothing was redirected, and a test must not
    // go on as if high contrast were on.
    bool installed() const { return slot_ != nullptr; }

  private:
    using Parameters = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
    // Static because the system's calling form leaves no room for an object. So one instance at a
    // time: a second would keep the answer as the real function, and the answer would then call
    // itself without end.
    static inline Parameters real_ = nullptr;

    // Must have exactly the signature and calling convention of the function it stands in for,
    // since callers reach it through the import slot without knowing.
    static BOOL WINAPI answer(UINT action, UINT size, PVOID data, UINT flags) {
        if (action == SPI_GETHIGHCONTRAST && data) {
            auto* contrast = static_cast<HIGHCONTRASTW*>(data);
            contrast->dwFlags = HCF_HIGHCONTRASTON | HCF_AVAILABLE;
            contrast->lpszDefaultScheme = nullptr;
            return TRUE;
        }
        // Other questions, and this one without a buffer, get the system's real answer.
        return real_(action, size, data, flags);
    }
    void write(void* function) {
        DWORD protection = 0;
        // The import table is usually read-only once the program is loaded, and writing to it as
        // it is would raise an access violation.
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = function;
        // Puts the page's old protection back. The call fails without a place for the previous
        // value, so the same variable serves for it.
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    void** slot_;
};

// The keypad as the window shows it on the screen, and as a fresh painter draws it.
class KeypadLooks {
  public:
    // Keeps references only: the window and the button have to outlive this object.
    KeypadLooks(forms::win32::FormWindow& window, const forms::SpeedButton& button)
        : window_(window), button_(button) {}

    // Copied from the screen and not from the window, so this is what has really been painted. The
    // button must be uncovered, and a repaint still to come is not in it, which is why the tests
    // wait for a match.
    std::vector<DWORD> on_screen() const {
        const forms::Bounds& b = button_.bounds();
        POINT origin{b.left, b.top};
        ClientToScreen(window_.handle(), &origin);
        Canvas copy(b.width, b.height, GetSysColorBrush(COLOR_BTNFACE));
        HDC screen = GetDC(nullptr);
        BitBlt(copy.dc(), 0, 0, b.width, b.height, screen, origin.x, origin.y, SRCCOPY);
        ReleaseDC(nullptr, screen);
        return copy.colours(RECT{0, 0, b.width, b.height});
    }

    // A new painter on each call has no faces kept from earlier colours, so the result follows the
    // system colours of the moment. It is always the normal state: for a match the pointer must be
    // away from the button.
    std::vector<DWORD> fresh(bool high_contrast) const {
        const forms::Bounds& b = button_.bounds();
        const HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
        Canvas canvas(b.width, b.height, background);
        forms::win32::ButtonPainter painter;
        painter.open(window_.handle(), high_contrast);
        // The caption is drawn in the font selected into the DC, so the window's own goes in; the
        // old one goes back before the canvas deletes its DC.
        const HGDIOBJ previous = SelectObject(canvas.dc(), window_.font());
        painter.draw(canvas.dc(), RECT{0, 0, b.width, b.height}, State::normal, button_.caption,
                     background);
        SelectObject(canvas.dc(), previous);
        return canvas.colours(RECT{0, 0, b.width, b.height});
    }

  private:
    forms::win32::FormWindow& window_; // we don't own it
    const forms::SpeedButton& button_; // we don't own it
};

TEST_F(Window, RepaintsTheKeypadInNewSystemColours) {
    // Moves the pointer off the keypad, for a hot button would never match the normal face it is
    // compared with.
    SetCursorPos(0, 0);
    settle();
    const KeypadLooks looks(*main, *Quantora->Sbt1);
    // Both sides are taken anew at each try, so the same condition serves for the first colours,
    // the red ones and the ones put back.
    const auto as_drawn = [&] { return looks.on_screen() == looks.fresh(false); };
    ASSERT_TRUE(wait_for(as_drawn)) << "not as drawn at start";
    {
        // No message is sent by the test: setting the colours has the system tell the window, and
        // the window must repaint by itself.
        const SystemColours red{{COLOR_BTNFACE, RGB(200, 0, 0)}};
        EXPECT_TRUE(wait_for(as_drawn, 3s))
            << first_difference(looks.on_screen(), looks.fresh(false));
    }
    EXPECT_TRUE(wait_for(as_drawn, 3s)) << "after the colours came back: "
                                        << first_difference(looks.on_screen(), looks.fresh(false));
}

TEST_F(Window, FollowsTheHighContrastSettingAsItChanges) {
    if (!main->themed()) {
        GTEST_SKIP() << "no visual style: the keypad is drawn as with high contrast already";
    }
    SetCursorPos(0, 0);
    settle();
    const KeypadLooks looks(*main, *Quantora->Sbt5);
    const SystemColours scheme{{COLOR_BTNFACE, RGB(0, 0, 0)},
                               {COLOR_BTNTEXT, RGB(255, 255, 0)},
                               {COLOR_3DHILIGHT, RGB(255, 255, 255)},
                               {COLOR_3DSHADOW, RGB(128, 128, 128)}};
    // If the two looks were the same, the comparisons below would hold without the window having
    // followed anything.
    ASSERT_NE(looks.fresh(true), looks.fresh(false)) << "the two looks must differ";
    // Each of the messages by which the system tells of a switch is enough on its own.
    const struct {
        UINT message;
        WPARAM wparam;
        const char* name;
    } notices[] = {{WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, "WM_SETTINGCHANGE"},
                   {WM_SYSCOLORCHANGE, 0, "WM_SYSCOLORCHANGE"},
                   {WM_THEMECHANGED, 0, "WM_THEMECHANGED"}};
    for (const auto& notice : notices) {
        SCOPED_TRACE(notice.name);
        {
            // Lives to the end of the inner block. The notice sent after it finds the system's
            // real answer again, so each round tests the switch both ways.
            const HighContrastReported contrast;
            ASSERT_TRUE(contrast.installed());
            ASSERT_TRUE(forms::win32::high_contrast_on());
            // Sent straight to the window, so the painter's choice can be checked on the next
            // line; the painting comes later and is waited for.
            SendMessageW(form(), notice.message, notice.wparam, 0);
            EXPECT_FALSE(main->themed());
            EXPECT_TRUE(wait_for([&] { return looks.on_screen() == looks.fresh(true); }, 3s))
                << first_difference(looks.on_screen(), looks.fresh(true));
        }
        SendMessageW(form(), notice.message, notice.wparam, 0);
        EXPECT_TRUE(main->themed()) << "the style comes back with high contrast off";
        EXPECT_TRUE(wait_for([&] { return looks.on_screen() == looks.fresh(false); }, 3s))
            << first_difference(looks.on_screen(), looks.fresh(false));
    }
}

TEST_F(Window, LoadsTheVisualStyleFromTheSystemFolderOnly) {
    const HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(uxtheme, path, MAX_PATH);
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // Compares just the folder's length of the path, without regard to case: for
    // "C:\\Windows\\System32" the first 19 characters, whatever file name follows.
    EXPECT_EQ(_wcsnicmp(path, system, length), 0) << "loaded from " << path << " not " << system;
}

// The road of Windows 7 without the default DLL directories: the full path in the system
// folder, never a file of the same name beside the program (one is planted beside this one).
TEST(DllSearch, WithoutDefaultDirectoriesLoadsByFullPathFromTheSystemFolder) {
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    for (const wchar_t* name : {L"uxtheme.dll", L"msimg32.dll"}) {
        const HMODULE module = forms::win32::load_system_library_by_path(name);
        ASSERT_NE(module, nullptr) << name;
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        EXPECT_EQ(_wcsnicmp(path, system, length), 0) << "loaded from " << path;
        // Gives back the reference taken by the load; the library stays if others in the process
        // still use it.
        FreeLibrary(module);
    }
    // A bare file name is required. With a path part, by either kind of slash, the joined path
    // could lead out of the system folder, so such names are refused and nothing is loaded.
    for (const wchar_t* name : {L"", L"..\\uxtheme.dll", L"sub/uxtheme.dll"}) {
        EXPECT_EQ(forms::win32::load_system_library_by_path(name), nullptr) << name;
    }
}

} // namespace
} // namespace gui
