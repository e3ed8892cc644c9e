// While a box is up nothing edits the display behind it, whatever another program posts to
// it; once the box is closed the display's own editing keys work again.
#include "gui_support.h"

#include <cstring>

namespace gui {
namespace {

using ModalInput = Window;

TEST_F(ModalInput, NothingEditsTheDisplayWhileABoxIsUp) {
    ASSERT_TRUE(put_on_clipboard(u"77", form()));
    SetFocus(display());
    ASSERT_EQ(GetFocus(), display());
    post_chars(form(), u"9/0");
    settle();
    ASSERT_EQ(display_text(), u"0");
    catcher->while_open = [&](HWND) {
        const HWND edit = display();
        post_key(edit, VK_HOME);
        post_key(edit, VK_DELETE);
        post_key(edit, VK_BACK);
        PostMessageW(edit, WM_KEYDOWN, VK_INSERT, 0); // Shift+Insert would paste
        PostMessageW(edit, WM_PASTE, 0, 0);
        PostMessageW(edit, WM_CUT, 0, 0);
        PostMessageW(edit, WM_CLEAR, 0, 0);
        PostMessageW(edit, WM_UNDO, 0, 0);
        PostMessageW(edit, EM_UNDO, 0, 0);
        PostMessageW(edit, WM_CHAR, u'8', 1);
        PostMessageW(edit, WM_CHAR, 22, 1); // Ctrl+V
        PostMessageW(form(), WM_CHAR, 22, 1);
        PostMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
        post_click(*Quantora->Sbtc);
    };
    post_chars(form(), u"=");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    settle();
    EXPECT_EQ(catcher->boxes[0].text, u"Não é possível fazer Divisões por zero!");
    EXPECT_EQ(display_text(), u"0");
    EXPECT_EQ(catcher->boxes.size(), 1u) << "a second box: the display was edited behind the first";

    // Afterwards the display's own keys and the clipboard edit it again, and the calculator
    // reads what they left.
    post_key(display(), VK_HOME);
    post_key(display(), VK_DELETE);
    settle();
    EXPECT_EQ(display_text(), u"");
    PostMessageW(display(), WM_PASTE, 0, 0);
    settle();
    EXPECT_EQ(display_text(), u"77");
    post_chars(form(), u"+1=");
    settle();
    EXPECT_EQ(display_text(), u"78");
}

} // namespace
} // namespace gui
