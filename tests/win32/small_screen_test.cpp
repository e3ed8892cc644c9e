// The error box on a 1024 x 768 screen at 96 pixels per inch (run by the test gui.small_screen
// on an X server of that size): for a display of ten thousand characters, pasted and then
// met by "+" as a user does, the box quotes both ends of it, its text is drawn whole, and the
// whole box, caption and close box included, lies inside the desktop.
#include <cstdio>
#include <cstring>

#include "gui_support.h"

namespace gui {
namespace {

using SmallScreen = Window;

void real_key(WORD virtual_key, bool extended, DWORD up = 0) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof input);
}

void real_press(WORD virtual_key, bool extended = false) {
    real_key(virtual_key, extended);
    real_key(virtual_key, extended, KEYEVENTF_KEYUP);
}

// Puts the text on the clipboard, as a copy from another program does.

::testing::AssertionResult inside(const RECT& inner, const RECT& outer, const char* what) {
    if (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
        inner.bottom <= outer.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the box (" << inner.left << ", " << inner.top << ") - (" << inner.right << ", "
           << inner.bottom << ") leaves the " << what << " (" << outer.left << ", " << outer.top
           << ") - (" << outer.right << ", " << outer.bottom << ")";
}

TEST_F(SmallScreen, TheErrorBoxOfAVeryLongDisplayLiesInsideTheDesktop) {
    const RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    ASSERT_EQ(desktop.right - desktop.left, 1024) << "run on a 1024 x 768 screen";
    ASSERT_EQ(desktop.bottom - desktop.top, 768) << "run on a 1024 x 768 screen";
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, 96);

    std::u16string digits;
    for (int i = 0; i < 9'999; ++i) {
        digits += static_cast<char16_t>(u'0' + (i + 1) % 10);
    }
    struct Case {
        std::u16string pasted;
        std::u16string quoted;
    };
    // Digits as a user would paste them, with the letter that makes them invalid at the end;
    // and the widest letter of the box's font.
    const Case cases[] = {
        {digits + u"x", u"12345678901234567890123456789012…012345678901234567890123456789x"},
        {std::u16string(10'000, u'W'), std::u16string(32, u'W') + u"…" + std::u16string(31, u'W')},
    };
    for (const Case& c : cases) {
        const std::u16string& pasted = c.pasted;
        SCOPED_TRACE(testing::Message()
                     << "a display of ten thousand, ending '" << char(pasted.back()) << "'");
        ASSERT_TRUE(put_on_clipboard(pasted));
        const RECT edit = [&] {
            RECT r{};
            GetWindowRect(display(), &r);
            MapWindowPoints(nullptr, form(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        }();
        real_move_to(POINT{(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2});
        real_button(MOUSEEVENTF_LEFTDOWN);
        real_button(MOUSEEVENTF_LEFTUP);
        ASSERT_TRUE(wait_for([&] { return GetFocus() == display(); }));
        // Shift+Home from the end selects the whole line, Shift+Insert pastes over it.
        real_press(VK_END, true);
        real_key(VK_SHIFT, false);
        real_press(VK_HOME, true);
        real_press(VK_INSERT, true);
        real_key(VK_SHIFT, false, KEYEVENTF_KEYUP);
        ASSERT_TRUE(wait_for([&] { return display_text() == pasted; }))
            << "the display holds " << display_text().size() << " code units";

        const std::size_t before = catcher->boxes.size();
        RECT box{};
        RECT work{};
        RECT text_area{};
        RECT text_needs{};
        catcher->while_open = [&](HWND window) {
            GetWindowRect(window, &box);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
            work = monitor.rcWork;
            // What the box's text control needs to draw all its text, in its own font.
            const HWND text = GetDlgItem(window, 0xFFFF);
            GetClientRect(text, &text_area);
            text_needs = RECT{0, 0, text_area.right, 0};
            const HDC dc = GetDC(text);
            const HGDIOBJ old_font =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
            std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
            shown.resize(static_cast<std::size_t>(
                GetWindowTextW(text, shown.data(), static_cast<int>(shown.size()))));
            DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text_needs,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(dc, old_font);
            ReleaseDC(text, dc);
        };
        real_press(VK_ADD);
        ASSERT_TRUE(wait_for([&] {
            return catcher->boxes.size() == before + 1 && !main->input_blocked();
        })) << "no error box";
        catcher->while_open = nullptr;
        EXPECT_TRUE(catcher->boxes.back().error_icon);
        EXPECT_EQ(catcher->boxes.back().text,
                  u"'" + c.quoted + u"' is not a valid floating point value.");
        EXPECT_GT(text_needs.right, 0);
        EXPECT_LE(text_needs.right, text_area.right) << "the text is cut at the right";
        EXPECT_LE(text_needs.bottom, text_area.bottom) << "the text is cut at the bottom";
        EXPECT_GT(box.right - box.left, 0);
        EXPECT_TRUE(inside(box, desktop, "desktop"));
        EXPECT_TRUE(inside(box, work, "work area"));
        std::fprintf(stderr, "box of %ld x %ld at (%ld, %ld), its text %ld x %ld in %ld x %ld\n",
                     box.right - box.left, box.bottom - box.top, box.left, box.top,
                     text_needs.right, text_needs.bottom, text_area.right, text_area.bottom);
    }
}

} // namespace
} // namespace gui
