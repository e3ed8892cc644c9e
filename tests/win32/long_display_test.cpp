// The display's EDIT under writes that change only part of its text, and a pasted display of
// a million characters: the EDIT's whole text is always exactly what was written, the error
// box quotes only the two ends of a long text, and keys on a long display edit all of it.
#include "gui_support.h"
#include "rtl/text.h"

namespace gui {
namespace {

using LongDisplay = Window;

std::u16string edit_text(HWND edit) {
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(edit));
    std::u16string text(length + 1, u'\0');
    const int copied =
        GetWindowTextW(edit, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(length + 1));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// Pastes as the EDIT's own Paste does: the selection, all of it here, replaced undoably.
void paste(HWND edit, const std::u16string& text) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Reports a mismatch by sizes and starts: the texts may be a million characters long.
::testing::AssertionResult same_text(const std::u16string& got, const std::u16string& want) {
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "holds " << got.size() << " code units, not " << want.size() << "; they start "
           << rtl::to_utf8(got.substr(0, 24)) << " and " << rtl::to_utf8(want.substr(0, 24));
}

TEST_F(LongDisplay, AWriteLeavesExactlyTheNewTextAndNothingToUndo) {
    const std::u16string million(1'000'000, u'x');
    struct Case {
        std::u16string before;
        std::u16string after;
    };
    const Case cases[] = {
        {u"0", u""},
        {u"", u"7"},
        {u"12", u"15"},
        {u"123", u"12"},
        {u"12", u"123"},
        {u"1E20", u"7"},
        // Pairs that differ in their second half, that are completed, that are cut.
        {u"a\U0001F600", u"a\U0001F601"},
        {u"a\xD83D", u"a\U0001F600"},
        {u"a\U0001F600", u"a\xD83D"},
        {u"a\xD83D", u"a\xD83D"
                     u"5"},
        {million, million + u"5"},
        {million + u"5", million},
        {million, u"0"},
    };
    const HWND edit = display();
    for (const Case& c : cases) {
        paste(edit, c.before);
        ASSERT_TRUE(same_text(edit_text(edit), c.before));
        Quantora->edtvalor->set_text(c.after);
        EXPECT_TRUE(same_text(edit_text(edit), c.after)) << "after " << c.before.size();
        EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0)) << "after " << c.before.size();
        EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0)) << "after " << c.before.size();
    }
}

TEST_F(LongDisplay, AnOperatorOnAMillionCharactersQuotesTheirTwoEnds) {
    std::u16string pasted(1'000'000, u'a');
    pasted.front() = u'Q';
    pasted.back() = u'Z';
    paste(display(), pasted);
    post_chars(form(), u"+");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    EXPECT_TRUE(same_text(catcher->boxes[0].text, u"'Q" + std::u16string(31, u'a') + u"…" +
                                                      std::u16string(30, u'a') +
                                                      u"Z' is not a valid floating point value."));
    EXPECT_TRUE(catcher->boxes[0].error_icon);
    settle();
    EXPECT_TRUE(same_text(display_text(), pasted));
}

TEST_F(LongDisplay, DigitsAndBackspaceEditTheWholeText) {
    const std::u16string pasted(1'000'000, u'a');
    paste(display(), pasted);
    post_chars(form(), u"5");
    settle();
    EXPECT_TRUE(same_text(display_text(), pasted + u"5"));
    post_chars(display(), u"9\b\b\b");
    settle();
    EXPECT_TRUE(same_text(display_text(), pasted.substr(0, pasted.size() - 1)));
    EXPECT_TRUE(catcher->boxes.empty());
}

} // namespace
} // namespace gui
