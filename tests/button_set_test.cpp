// The windowless buttons' rules, headless: hit testing, hot and pressed, when a click runs,
// which buttons are reported as changed; and the display's write notification.
#include <vector>

#include "U_principal.h"
#include "forms/button_set.h"
#include "script.h"
#include "support.h"

namespace {

using forms::ButtonSet;
using forms::ButtonState;

// The set works on the buttons of the form, so it is declared after it. Indexes of changed buttons
// collect in one list, which take() returns and empties.
struct Keypad : ::testing::Test {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", dialogs, clipboard};
    TQuantora& form = app.CreateForm<TQuantora>();
    ButtonSet set{form};
    std::vector<int> changed;

    void SetUp() override {
        set.on_state_change = [this](int index) { changed.push_back(index); };
    }
    int index(const forms::SpeedButton* button) const { return set.index_of(*button); }
    // The middle of a button, in client coordinates.
    int x(const forms::SpeedButton* b) const { return b->bounds().left + b->bounds().width / 2; }
    int y(const forms::SpeedButton* b) const { return b->bounds().top + b->bounds().height / 2; }
    // Takes the notifications so far.
    std::vector<int> take() { return std::exchange(changed, {}); }
};

// Indexes start at 0 and follow creation, not position: "0" has index 15. There are 19 because the
// display is not a button.
TEST_F(Keypad, HoldsTheFormsButtonsInCreationOrder) {
    ASSERT_EQ(set.size(), 19);
    EXPECT_EQ(&set.button(0), form.Sbt1);
    EXPECT_EQ(&set.button(4), form.Sbtigual);
    EXPECT_EQ(&set.button(18), form.Sbtc);
    EXPECT_EQ(index(form.Sbt0), 15);
}

// The points sit on the edges. Sbt1 covers 8 to 44 across and 35 to 56 down, so 45 and 57 are
// already outside. The gap lasts up to 47, and Sbt2 begins at 48.
TEST_F(Keypad, HitTestsInsideTheBoundsOnly) {
    const struct {
        int x, y;
        const forms::SpeedButton* button;
    } cases[] = {
        {8, 35, form.Sbt1},   {44, 56, form.Sbt1},   {45, 40, nullptr},   {47, 40, nullptr},
        {48, 40, form.Sbt2},  {20, 57, nullptr},     {20, 64, nullptr},   {20, 65, form.Sbt4},
        {84, 130, form.Sbt0}, {205, 142, form.Sbtc}, {206, 142, nullptr}, {100, 20, nullptr},
        {-1, 40, nullptr},    {7, 35, nullptr},      {169, 34, nullptr},  {169, 35, form.Sbtigual},
    };
    for (const auto& c : cases) {
        const int want = c.button ? index(c.button) : ButtonSet::none;
        EXPECT_EQ(set.hit_test(c.x, c.y), want) << c.x << "," << c.y;
    }
}

TEST_F(Keypad, PressDragAndReleaseFollowThePointer) {
    const auto* five = form.Sbt5;
    const auto* six = form.Sbt6;
    set.move(x(five), y(five));
    EXPECT_EQ(set.state(index(five)), ButtonState::hot);
    EXPECT_EQ(take(), std::vector{index(five)});

    EXPECT_TRUE(set.press(x(five), y(five), false));
    EXPECT_TRUE(set.capturing());
    EXPECT_EQ(set.state(index(five)), ButtonState::pressed);
    EXPECT_EQ(take(), std::vector{index(five)});

    // Dragged off: neither the held button nor the one under the pointer shows anything.
    set.move(x(six), y(six));
    EXPECT_EQ(set.state(index(five)), ButtonState::normal);
    EXPECT_EQ(set.state(index(six)), ButtonState::normal);
    // Only the held button is reported. The one under the pointer never became hot, as no other
    // button reacts during a press.
    EXPECT_EQ(take(), std::vector{index(five)});
    set.move(x(five), y(five));
    EXPECT_EQ(set.state(index(five)), ButtonState::pressed);
    EXPECT_EQ(take(), std::vector{index(five)});

    // Released over another: no click, and that one becomes hot.
    set.move(x(six), y(six));
    // Drops the notice of the drag, so that the next check sees only what the release changes.
    take();
    EXPECT_EQ(set.release(x(six), y(six)), ButtonSet::none);
    EXPECT_FALSE(set.capturing());
    EXPECT_EQ(set.state(index(six)), ButtonState::hot);
    EXPECT_EQ(take(), std::vector{index(six)});

    // Released over the same one: its click; a release without a press is nothing.
    EXPECT_TRUE(set.press(x(six), y(six), false));
    EXPECT_EQ(set.release(x(six), y(six)), index(six));
    // The first release used up the press, so a second one at the same place names no button.
    EXPECT_EQ(set.release(x(six), y(six)), ButtonSet::none);
    EXPECT_EQ(form.edtvalor->text(), u"0") << "release only names the button";
    EXPECT_TRUE(set.click(index(six), false));
    EXPECT_EQ(form.edtvalor->text(), u"6");

    // Released outside the window: nothing is left hot.
    EXPECT_TRUE(set.press(x(six), y(six), false));
    // While a press is held, moves can come from outside the window, hence the negative
    // coordinates.
    set.move(-40, -40);
    EXPECT_EQ(set.release(-40, -40), ButtonSet::none);
    EXPECT_EQ(set.hot(), ButtonSet::none);
    EXPECT_EQ(set.state(index(six)), ButtonState::normal);
}

TEST_F(Keypad, LeavingOrLosingTheCaptureEndsHoverAndPress) {
    const auto* c = form.Sbtc;
    set.move(x(c), y(c));
    set.leave();
    EXPECT_EQ(set.state(index(c)), ButtonState::normal);
    // Two notices for one button: it became hot, then normal again.
    EXPECT_EQ(take(), (std::vector{index(c), index(c)}));

    EXPECT_TRUE(set.press(x(c), y(c), false));
    set.cancel_press();
    EXPECT_FALSE(set.capturing());
    // Cancelling ends only the press. The pointer is still over the button, so it goes back to
    // hot, whereas leave() ends the hover too.
    EXPECT_EQ(set.state(index(c)), ButtonState::hot);
    EXPECT_EQ(set.release(x(c), y(c)), ButtonSet::none) << "the press was cancelled";
}

// The last argument of press and click says that input is blocked. Refused calls return false and
// leave the display and the capture alone.
TEST_F(Keypad, NothingPressesOrClicksWhileInputIsBlocked) {
    const auto* one = form.Sbt1;
    EXPECT_FALSE(set.press(x(one), y(one), true));
    EXPECT_FALSE(set.capturing());
    EXPECT_FALSE(set.press(100, 20, false)) << "off the buttons";
    EXPECT_FALSE(set.click(index(one), true));
    EXPECT_FALSE(set.click(ButtonSet::none, false));
    // One past the last index, which is 18.
    EXPECT_FALSE(set.click(19, false));
    EXPECT_EQ(form.edtvalor->text(), u"0");
    EXPECT_TRUE(set.click(index(one), false));
    EXPECT_EQ(form.edtvalor->text(), u"1");
}

TEST_F(Keypad, AClickThatFailsShowsTheErrorBox) {
    form.edtvalor->set_text(u"");
    // True although the handler fails: the result says that the click was run, not that it
    // succeeded. "+" cannot read the empty display, and its error ends in the box, not in the
    // caller.
    EXPECT_TRUE(set.click(index(form.Sbtsomar), false));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, u"'' is not a valid floating point value.");
}

TEST(Edit, NotifiesEachWriteAlsoOfTheSameText) {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app(u"T", dialogs, clipboard);
    auto& form = app.CreateForm<TQuantora>();
    std::vector<std::u16string> seen;
    // The text is read inside the notification, so the write must already be done when it comes.
    form.edtvalor->on_written = [&] { seen.push_back(form.edtvalor->text()); };
    for (const char16_t key : std::u16string_view(u"12+3=")) {
        // The handler needs a variable of its own to work on, as the loop's key is const.
        char16_t k = key;
        form.FormKeyPress(&form, k);
    }
    form.edtvalor->set_text(u"15");
    form.edtvalor->append_text(u"");
    // "1" clears the "0" and then writes, giving two entries, and "2" gives "12". "+" has nothing
    // pending and writes nothing. "3" replaces the text in one write and "=" gives "15". The last
    // two entries are the direct calls, counted though the text stays the same.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"", u"1", u"12", u"3", u"15", u"15", u"15"}));
}

} // namespace
