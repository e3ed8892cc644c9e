// The form as assistive technology sees it, headless: the children in reading order and the
// navigation between them, and when the display is announced (once per event that ran an
// action, with the text that it shows at the end).
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/accessible_tree.h"
#include "forms/clipboard.h"
#include "keypad_table.h"
#include "script.h"
#include "support.h"

namespace {

using forms::AccessibleTree;
using Direction = AccessibleTree::Direction;

// A fresh calculator and its tree for each test. The order of the members matters: app is built on
// dialogs and clipboard, form comes from app, and tree reads the controls of form. Destruction
// runs the other way, so nothing outlives what it refers to.
struct Children : ::testing::Test {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", dialogs, clipboard};
    TQuantora& form = app.CreateForm<TQuantora>();
    AccessibleTree tree{form.controls()};

    // An id without a control gives "(none)" instead of a null dereference, so a wrong id fails as
    // a readable mismatch.
    std::u16string name(int id) const {
        const forms::Control* control = tree.control(id);
        return control ? control->accessible_name : u"(none)";
    }
};

// Read from the top row by row, each from the left.
const char16_t* const reading_order[] = {u"Display",     u"1", u"2",     u"3",      u"Plus",
                                         u"Equals",      u"4", u"5",     u"6",      u"Minus",
                                         u"Backspace",   u"7", u"8",     u"9",      u"Multiply",
                                         u"Clear entry", u"0", u"Comma", u"Divide", u"Clear"};

TEST_F(Children, AreNumberedInReadingOrder) {
    // The display and 19 buttons. This has to be an ASSERT, because the loop dereferences the
    // control of each id up to 20.
    ASSERT_EQ(tree.size(), 20);
    for (int id = 1; id <= 20; ++id) {
        EXPECT_EQ(name(id), reading_order[id - 1]) << id;
        EXPECT_EQ(tree.id_of(*tree.control(id)), id);
    }
    EXPECT_EQ(tree.control(1), form.edtvalor);
    EXPECT_EQ(tree.id_of(*form.Sbtc), 20);
    EXPECT_EQ(tree.control(AccessibleTree::self), nullptr);
    EXPECT_EQ(tree.control(21), nullptr);
    EXPECT_EQ(tree.control(-1), nullptr);
    // A second form of the same class has an Sbt1 too, so this passes only if the lookup goes by
    // the object and not by its name or place. The id self doubles as the answer for "no such
    // child".
    TQuantora other(app);
    EXPECT_EQ(tree.id_of(*other.Sbt1), AccessibleTree::self) << "not a child of this form";
}

// The test clients (end-to-end, MSAA, AT-SPI) know the children from one file: it must be the
// program's own keypad as the tree shows it, row for child, column for property.
TEST_F(Children, AreTheRowsOfTheTestClientsKeypadFile) {
    const auto& rows = keypad_table::rows();
    // Stops the test on a difference in length, since the loop indexes rows by the ids of the
    // tree: child 1 is row 0.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(tree.size()));
    for (int id = 1; id <= tree.size(); ++id) {
        const keypad_table::Row& row = rows[static_cast<std::size_t>(id - 1)];
        SCOPED_TRACE(row.control);
        const forms::Control& control = *tree.control(id);
        EXPECT_EQ(rtl::to_utf8(control.name()), row.control);
        EXPECT_EQ(rtl::to_utf8(control.accessible_name), row.spoken);
        EXPECT_EQ(rtl::to_utf8(control.keyboard_shortcut), row.shortcut);
        const auto* button = dynamic_cast<const forms::SpeedButton*>(&control);
        // The display is no SpeedButton and has no caption to compare, so its row must leave that
        // column empty.
        EXPECT_EQ(button ? rtl::to_utf8(button->caption) : "", row.caption);
        const forms::Bounds& b = control.bounds();
        EXPECT_EQ((std::array{b.left, b.top, b.width, b.height}),
                  (std::array{row.left, row.top, row.width, row.height}));
    }
}

TEST_F(Children, FollowEachOtherInReadingOrder) {
    std::vector<std::u16string> forward;
    // Both walks start at the form itself and end when navigate answers self, which here means
    // that there is no further child.
    for (int id = tree.navigate(AccessibleTree::self, Direction::first_child);
         id != AccessibleTree::self; id = tree.navigate(id, Direction::next)) {
        forward.push_back(name(id));
    }
    std::vector<std::u16string> backward;
    for (int id = tree.navigate(AccessibleTree::self, Direction::last_child);
         id != AccessibleTree::self; id = tree.navigate(id, Direction::previous)) {
        backward.push_back(name(id));
    }
    // Turned round, the walk from the last child must equal the walk from the first, so both are
    // compared with the same list.
    std::reverse(backward.begin(), backward.end());
    const std::vector<std::u16string> want(std::begin(reading_order), std::end(reading_order));
    EXPECT_EQ(forward, want);
    EXPECT_EQ(backward, want);
}

TEST_F(Children, AreReachedByPlace) {
    const struct {
        const char16_t* from;
        Direction direction;
        const char16_t* to; // nullptr: nothing there
    } cases[] = {
        {u"1", Direction::right, u"2"},
        {u"Equals", Direction::right, nullptr},
        {u"Equals", Direction::left, u"Plus"},
        {u"Equals", Direction::down, u"Backspace"},
        {u"1", Direction::down, u"4"},
        {u"7", Direction::down, u"0"}, // to the wide 0
        {u"8", Direction::down, u"0"},
        {u"0", Direction::up, u"7"}, // as near as 8: the earlier in reading order
        {u"0", Direction::right, u"Comma"},
        {u"1", Direction::up, u"Display"},
        {u"Display", Direction::down, u"3"}, // the button below the display's middle
        {u"Display", Direction::up, nullptr},
        {u"Clear", Direction::down, nullptr},
        {u"Display", Direction::first_child, nullptr},
        {u"Display", Direction::last_child, nullptr},
    };
    auto id_named = [&](std::u16string_view wanted) {
        for (int id = 1; id <= tree.size(); ++id) {
            if (name(id) == wanted) {
                return id;
            }
        }
        // No child has the id -1, so a misspelt name in the table cannot pass for a real control.
        return -1;
    };
    for (const auto& c : cases) {
        const int to = tree.navigate(id_named(c.from), c.direction);
        // A move that leads nowhere and a null target both become "(nothing)", so one comparison
        // serves both kinds of row.
        EXPECT_EQ(to == AccessibleTree::self ? u"(nothing)" : name(to), c.to ? c.to : u"(nothing)")
            << rtl::to_utf8(c.from) << " " << static_cast<int>(c.direction);
    }
    // The form has no sibling or neighbour within its own tree. An id past the end leads nowhere
    // either: 21 with previous does not fall back to 20.
    EXPECT_EQ(tree.navigate(AccessibleTree::self, Direction::next), AccessibleTree::self);
    EXPECT_EQ(tree.navigate(AccessibleTree::self, Direction::up), AccessibleTree::self);
    EXPECT_EQ(tree.navigate(21, Direction::previous), AccessibleTree::self);
}

// A row is what overlaps the height of its topmost control, however ragged its tops.
TEST(AccessibleTree, ReadsRaggedRowsFromTheLeft) {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app(u"T", dialogs, clipboard);
    const forms::Layout empty{};
    forms::Form form(app, empty);
    // Listed out of reading order on purpose. The bounds are left, top, width, height. "top"
    // covers heights 0 to 5 and is a row alone. Next comes b, 10 to 30, which a overlaps from 12;
    // a is further left and is read first. d starts at 31: it overlaps a, which ends at 32, but
    // not b, the topmost, so it opens the third row. c at 40 and e at 42 overlap d, and the lefts
    // 0, 50 and 90 give c d e.
    const struct {
        const char16_t* name;
        forms::Bounds bounds;
    } items[] = {
        {u"c", {0, 40, 30, 20}},  {u"b", {100, 10, 30, 20}}, {u"a", {0, 12, 30, 20}},
        {u"d", {50, 31, 30, 20}}, {u"top", {60, 0, 200, 5}}, {u"e", {90, 42, 30, 20}},
    };
    std::vector<std::unique_ptr<forms::Control>> controls;
    for (const auto& item : items) {
        controls.push_back(std::make_unique<forms::SpeedButton>(form, item.name, item.bounds));
    }
    // Built over the local list, not form.controls(), so the tree holds just the six buttons.
    const AccessibleTree tree{controls};
    std::u16string order;
    for (int id = 1; id <= tree.size(); ++id) {
        order += tree.control(id)->name() + u" ";
    }
    EXPECT_EQ(order, u"top a b c d e ");
}

// Records each announcement with the display's text as it is heard.
struct Heard : Children {
    std::vector<std::u16string> heard;
    // The hook is set once the form exists, so nothing announced while it was being created is
    // recorded.
    void SetUp() override {
        form.announcements().announce = [this](const forms::Edit& edit) {
            EXPECT_EQ(&edit, form.edtvalor);
            // Stores a copy of the text at this moment; later writes to the display cannot change
            // what was heard.
            heard.push_back(edit.text());
        };
    }
    // Empties the record as it returns it, so each check sees only the announcements since the one
    // before.
    std::vector<std::u16string> take() { return std::exchange(heard, {}); }
    using Texts = std::vector<std::u16string>;
};

TEST_F(Heard, OncePerKeyThatRanAnActionWithItsFinalText) {
    const struct {
        char16_t key;
        const char16_t* display;
        const char16_t* heard; // nullptr: nothing
    } cases[] = {
        {u'1', u"1", u"1"},                           // from "0": cleared, then written
        {u'2', u"12", u"12"},   {u'+', u"12", u"12"}, // nothing pending: nothing written
        {u'3', u"3", u"3"},     {u'=', u"15", u"15"},
        {u'a', u"15", nullptr},                        // no action: not taken
        {u'.', u"15", nullptr}, {u'\r', u"15", u"15"}, // nothing pending again
        {u'\x1b', u"0", u"0"},  {u'\x1b', u"0", u"0"}, // the same text again
        {u'0', u"0", u"0"},                            // cleared, then "0" again
        {u',', u"0,", u"0,"},   {u',', u"0,", u"0,"},  // a second comma writes nothing
        {u'\b', u"0", u"0"},
    };
    // One running session: each row starts from the state that the row above left. Hence '=' after
    // '3' shows 15, from the 12 and the '+' of earlier rows.
    for (const auto& c : cases) {
        // The result is 0 for 'a' as well, so it cannot tell a key that ran an action from one
        // that did not; the announcement does.
        EXPECT_EQ(form.key_press_event(c.key), 0);
        EXPECT_EQ(form.edtvalor->text(), c.display) << static_cast<int>(c.key);
        EXPECT_EQ(take(), c.heard ? Texts{c.heard} : Texts{}) << static_cast<int>(c.key);
    }
}

TEST_F(Heard, OncePerClickAndAtOnceOutsideAnyEvent) {
    form.click_event(*form.Sbt7);
    EXPECT_EQ(take(), Texts{u"7"});
    form.click_event(*form.Sbtc);
    EXPECT_EQ(take(), Texts{u"0"});
    form.click_event(*form.Sbtsomar);
    EXPECT_EQ(take(), Texts{u"0"}) << "taken, though nothing was pending or written";
    form.Sbtsomar->OnClick = nullptr;
    form.click_event(*form.Sbtsomar);
    EXPECT_EQ(take(), Texts{u"0"}) << "a click without a handler is taken too";
    // Writes outside an event are not gathered: each is announced at once, so "4" is heard before
    // "42". The direct Click below adds nothing, as its handler was removed above and no event
    // surrounds it.
    form.edtvalor->set_text(u"4");
    form.edtvalor->append_text(u"2");
    form.Sbtsomar->Click();
    EXPECT_EQ(take(), (Texts{u"4", u"42"})) << "no event under way";
}

// A failure ends the handler, the error box comes, and then the display is heard once.
TEST_F(Heard, AfterTheErrorBoxOfAFailedAction) {
    std::size_t boxes_when_heard = 0;
    // Replaces the hook of SetUp to note also how many boxes had been shown when the display was
    // heard. A count of 1 proves that the box came first; 0 would mean the announcement did.
    form.announcements().announce = [&](const forms::Edit& edit) {
        heard.push_back(edit.text());
        boxes_when_heard = dialogs.boxes.size();
    };
    // Two writes before the failure: the empty text in between must not be heard, only the "9"
    // that remains.
    form.Sbt1->OnClick = [&](forms::Object*) {
        form.edtvalor->set_text(u"");
        form.edtvalor->append_text(u"9");
        throw std::runtime_error("Broken");
    };
    form.click_event(*form.Sbt1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(take(), Texts{u"9"}) << "written, then failed";
    EXPECT_EQ(boxes_when_heard, 1u);

    // An empty display is no number: "+" fails before it writes anything.
    form.edtvalor->set_text(u"");
    // The set_text above ran outside any event and was announced at once; that entry is dropped
    // here, so the next check sees the key press alone.
    take();
    EXPECT_EQ(form.key_press_event(u'+'), 0);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(take(), Texts{u""}) << "failed before any write";
    EXPECT_EQ(boxes_when_heard, 2u);
}

TEST(Announcements, NestedDispatchesEndWithTheOutermost) {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app(u"T", dialogs, clipboard);
    TQuantora& form = app.CreateForm<TQuantora>();
    // An object apart from the form's own, driven by hand, so that no event of the form adds to
    // what is heard.
    forms::Announcements announcements;
    std::vector<const forms::Edit*> heard;
    announcements.announce = [&](const forms::Edit& edit) { heard.push_back(&edit); };
    forms::Edit other(form, u"other", {});
    {
        // A Dispatch lasts as long as its scope; what was written meanwhile is announced when the
        // outermost one is destroyed.
        const forms::Announcements::Dispatch outer(announcements);
        announcements.written(other);
        {
            const forms::Announcements::Dispatch inner(announcements);
            announcements.written(*form.edtvalor);
            announcements.written(other);
        }
        // The inner scope has ended, yet nothing may be heard while the outer one is still open.
        EXPECT_TRUE(heard.empty());
        announcements.written(*form.edtvalor);
    }
    // Four writes to two boxes: each box is heard once, with other first.
    EXPECT_EQ(heard, (std::vector<const forms::Edit*>{&other, form.edtvalor}));
    heard.clear();
    { const forms::Announcements::Dispatch quiet(announcements); }
    EXPECT_TRUE(heard.empty()) << "no action, nothing heard";

    // An action that writes nothing: the boxes of the form, once the outermost has ended.
    announcements.add(other);
    {
        const forms::Announcements::Dispatch outer(announcements);
        {
            const forms::Announcements::Dispatch inner(announcements);
            announcements.taken();
        }
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(heard, std::vector<const forms::Edit*>{&other});
    heard.clear();
    // With no dispatch open there is no end of an event to announce at, so unlike a write outside
    // an event this is dropped.
    announcements.taken();
    EXPECT_TRUE(heard.empty()) << "an action outside any dispatch";
}

} // namespace
