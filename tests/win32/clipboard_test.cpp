// The clipboard keys in the real window, on the system's clipboard: Ctrl+C, Ctrl+V and
// Ctrl+X as characters, Ctrl+Insert and Shift+Insert as real key strokes, with the focus on
// the window and in the display; each key acts once, though the display's EDIT knows the
// same keys.
#include <cstring>
#include <optional>

#include "gui_support.h"

namespace forms {
void PrintTo(const Selection& selection, std::ostream* os) {
    *os << "{start " << selection.start << ", length " << selection.length << "}";
}
} // namespace forms

namespace gui {
namespace {

using ClipboardKeys = Window;

std::optional<std::u16string> clipboard_text() {
    if (!OpenClipboard(nullptr)) {
        return std::nullopt;
    }
    std::optional<std::u16string> text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            text = std::u16string(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Real key strokes: the modifier held while the key goes down and up.
void real_chord(WORD modifier, WORD key, bool extended) {
    INPUT strokes[4] = {};
    const WORD keys[] = {modifier, key, key, modifier};
    const DWORD flags[] = {0, 0, KEYEVENTF_KEYUP, KEYEVENTF_KEYUP};
    for (int i = 0; i < 4; ++i) {
        strokes[i].type = INPUT_KEYBOARD;
        strokes[i].ki.wVk = keys[i];
        strokes[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        strokes[i].ki.dwFlags =
            flags[i] | (i == 1 || i == 2 ? (extended ? KEYEVENTF_EXTENDEDKEY : 0) : 0);
    }
    SendInput(4, strokes, sizeof(INPUT));
}

TEST_F(ClipboardKeys, ControlCharactersCopyPasteAndCutTheDisplay) {
    for (const bool in_display : {false, true}) {
        SCOPED_TRACE(in_display ? "focus in the display" : "focus on the window");
        const HWND target = in_display ? display() : form();
        SetFocus(target);
        ASSERT_EQ(GetFocus(), target);
        post_click(*Quantora->Sbtc);
        post_chars(target, u"12*3=\x03");
        settle();
        EXPECT_EQ(display_text(), u"36");
        EXPECT_EQ(clipboard_text(), u"36");

        ASSERT_TRUE(put_on_clipboard(u"42\r\n7", form()));
        post_chars(target, u"\x16+1=");
        settle();
        EXPECT_EQ(display_text(), u"43");

        // A selection is what the keys act on; a paste over it happens once.
        SendMessageW(display(), EM_SETSEL, 0, 1);
        post_chars(target, u"\x03");
        settle();
        EXPECT_EQ(clipboard_text(), u"4");
        ASSERT_TRUE(put_on_clipboard(u"x", form()));
        SendMessageW(display(), EM_SETSEL, 0, 1);
        post_chars(target, u"\x16");
        settle();
        EXPECT_EQ(display_text(), u"x3");
        SendMessageW(display(), EM_SETSEL, 1, 2);
        post_chars(target, u"\x18");
        settle();
        EXPECT_EQ(display_text(), u"x");
        EXPECT_EQ(clipboard_text(), u"3");
        // Without a selection Ctrl+X leaves the display and the clipboard alone.
        post_chars(target, u"\x18");
        settle();
        EXPECT_EQ(display_text(), u"x");
        EXPECT_EQ(clipboard_text(), u"3");
    }
    EXPECT_TRUE(catcher->boxes.empty());
}

TEST_F(ClipboardKeys, InsertCombinationsActOnceWhereverTheFocusIs) {
    // What one copy does to the clipboard's sequence number.
    const DWORD before_one = GetClipboardSequenceNumber();
    Quantora->edtvalor->copy();
    const DWORD one_copy = GetClipboardSequenceNumber() - before_one;
    ASSERT_GT(one_copy, 0u);

    for (const bool in_display : {false, true}) {
        SCOPED_TRACE(in_display ? "focus in the display" : "focus on the window");
        const HWND target = in_display ? display() : form();
        SetFocus(target);
        ASSERT_EQ(GetFocus(), target);
        Quantora->edtvalor->set_text(u"123");

        // Nothing selected: the whole display is copied, and replaced by a paste (the EDIT's
        // own keys would copy nothing and insert at the caret).
        const DWORD before = GetClipboardSequenceNumber();
        real_chord(VK_CONTROL, VK_INSERT, true);
        ASSERT_TRUE(wait_for([&] { return clipboard_text() == u"123"; }));
        settle();
        EXPECT_EQ(GetClipboardSequenceNumber() - before, one_copy) << "copied more than once";
        ASSERT_TRUE(put_on_clipboard(u"9", form()));
        real_chord(VK_SHIFT, VK_INSERT, true);
        ASSERT_TRUE(wait_for([&] { return display_text() != u"123"; }));
        settle();
        EXPECT_EQ(display_text(), u"9");

        // A selection: pasted over once, the caret left after the pasted text.
        Quantora->edtvalor->set_text(u"123");
        Quantora->edtvalor->select(1, 1);
        const DWORD before_selection = GetClipboardSequenceNumber();
        real_chord(VK_CONTROL, VK_INSERT, true);
        ASSERT_TRUE(wait_for([&] { return clipboard_text() == u"2"; }));
        settle();
        EXPECT_EQ(GetClipboardSequenceNumber() - before_selection, one_copy)
            << "copied more than once";
        ASSERT_TRUE(put_on_clipboard(u"x", form()));
        Quantora->edtvalor->select(1, 1);
        real_chord(VK_SHIFT, VK_INSERT, true);
        ASSERT_TRUE(wait_for([&] { return display_text() != u"123"; }));
        settle();
        EXPECT_EQ(display_text(), u"1x3");
        EXPECT_EQ(Quantora->edtvalor->selection(), (forms::Selection{2, 0}));
    }
    EXPECT_TRUE(catcher->boxes.empty());
}

} // namespace
} // namespace gui
