// The portable view of a form, headless, as a shell drives it: what a box that is up drops,
// key preview, focus and tab order, the layout at a resolution, and the accessible
// description of every child.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/form_view.h"
#include "forms/paste_queue.h"
#include "script.h"
#include "support.h"

namespace {

using forms::AccessibleRole;
using forms::AccessibleStates;
using forms::AccessibleTree;
using forms::ActionResult;
using forms::FormView;
using forms::KeyTarget;

// The members are built in the order declared, and that order matters: the application takes the
// dialogs and the clipboard, the form comes from the application, and the view is made over the
// form.
struct View : ::testing::Test {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", dialogs, clipboard};
    TQuantora& form = app.CreateForm<TQuantora>();
    FormView view{form};
    // Text of the edit at each announcement, in order, so a test can tell one announcement from
    // two or none.
    std::vector<std::u16string> heard;
    int blocking_changes = 0;

    // The hooks are set once the form and view exist, so only what a test itself does is recorded.
    void SetUp() override {
        view.on_announce = [this](const forms::Edit& edit) { heard.push_back(edit.text()); };
        view.on_blocking_change = [this] { ++blocking_changes; };
    }
    std::u16string display() const { return form.edtvalor->text(); }
    // The middle of the control at its present bounds, so pointer input still lands on it after a
    // new layout.
    int x(const forms::Control* c) const { return c->bounds().left + c->bounds().width / 2; }
    int y(const forms::Control* c) const { return c->bounds().top + c->bounds().height / 2; }
    // A button's place among the buttons, as click(), pointer_up() and on_button_change use it. It
    // is not the id that id_of() gives, which states() and default_action() take; mixing the two
    // would address another control.
    int index(const forms::SpeedButton* b) const { return view.buttons().index_of(*b); }
};

// Every road by which input reaches the form: dropped while a box is up, taken once it goes.
TEST_F(View, DropsEveryInputWhileABoxIsUp) {
    const struct {
        const char* road;
        std::function<void(View&)> act;
        const char16_t* shown; // the display after it, no box up
    } cases[] = {
        {"character to the display",
         [](View& t) { EXPECT_EQ(t.view.character(u'7', KeyTarget::control), 0); }, u"7"},
        {"character to the form",
         [](View& t) { EXPECT_EQ(t.view.character(u'8', KeyTarget::form), 0); }, u"8"},
        {"Shift+Insert",
         [](View& t) {
             t.clipboard.set_text(u"42");
             EXPECT_EQ(
                 t.view.key_down(forms::keys::insert, {true, false, false}, KeyTarget::control), 0);
         },
         u"42"},
        {"mouse click",
         [](View& t) {
             const auto* b = t.form.Sbt3;
             if (t.view.pointer_down(t.x(b), t.y(b))) {
                 EXPECT_EQ(t.view.pointer_up(t.x(b), t.y(b)), t.index(b));
             }
         },
         u"3"},
        {"click of a press begun before the box",
         [](View& t) { t.view.click(t.index(t.form.Sbt4)); }, u"4"},
        {"default action", [](View& t) { t.view.default_action(t.view.id_of(*t.form.Sbt9)); },
         u"9"},
    };
    for (const auto& c : cases) {
        form.edtvalor->set_text(u"0");
        heard.clear();
        view.box_opened();
        view.box_opened();
        view.box_closed(); // nested: the outer box is still up
        EXPECT_TRUE(view.input_blocked());
        c.act(*this);
        EXPECT_EQ(display(), u"0") << c.road;
        EXPECT_TRUE(heard.empty()) << c.road;
        EXPECT_EQ(view.buttons().pressed(), forms::ButtonSet::none) << c.road;
        view.box_closed();
        EXPECT_FALSE(view.input_blocked());
        c.act(*this);
        EXPECT_EQ(display(), c.shown) << c.road;
        EXPECT_EQ(heard, std::vector<std::u16string>{c.shown}) << c.road;
    }
    // Once as the first box comes up and once as the last goes, for each case.
    EXPECT_EQ(blocking_changes, 2 * static_cast<int>(std::size(cases)));
    view.box_closed(); // unmatched: stays open for input
    EXPECT_FALSE(view.input_blocked());
    EXPECT_EQ(blocking_changes, 2 * static_cast<int>(std::size(cases)));
}

// Covers the three answers an accessible client can get: done, unavailable while a box is up, and
// none for something that has no default action.
TEST_F(View, AnswersTheDefaultActionAsTheButtonsState) {
    const int seven = view.id_of(*form.Sbt7);
    EXPECT_EQ(view.default_action(seven), ActionResult::done);
    EXPECT_EQ(display(), u"7");
    view.box_opened();
    EXPECT_EQ(view.default_action(seven), ActionResult::unavailable);
    EXPECT_TRUE(view.states(seven).unavailable);
    // A box makes the buttons unavailable but not the display, which can still be read as usual.
    EXPECT_FALSE(view.states(view.id_of(*form.edtvalor)).unavailable);
    view.box_closed();
    EXPECT_FALSE(view.states(seven).unavailable);
    EXPECT_EQ(view.default_action(view.id_of(*form.edtvalor)), ActionResult::none);
    EXPECT_EQ(view.default_action(AccessibleTree::self), ActionResult::none);
    // Neither 21 nor -1 names a child, and both must be answered like a child without an action
    // rather than used as an index.
    EXPECT_EQ(view.default_action(21), ActionResult::none);
    EXPECT_EQ(view.default_action(-1), ActionResult::none);
    // A shell that queues the click as the mouse's is: handed over, not yet run.
    std::vector<int> queued;
    // With this hook set, default_action() hands over the button's index and reports done at once,
    // so the operator is still empty afterwards.
    view.defer_click = [&](int button) { queued.push_back(button); };
    EXPECT_EQ(view.default_action(view.id_of(*form.Sbtsomar)), ActionResult::done);
    EXPECT_EQ(queued, std::vector<int>{index(form.Sbtsomar)});
    EXPECT_EQ(form.estado_operador(), u"");
    // The queued click meets the rule again when it runs.
    view.box_opened();
    // A box may open between queuing and running, so click() checks again. The refused click
    // changes nothing, and the same index works once the box has closed.
    EXPECT_FALSE(view.click(queued.front()));
    view.box_closed();
    EXPECT_TRUE(view.click(queued.front()));
    EXPECT_EQ(form.estado_operador(), u"+");
}

// The shell gives the pointer back before the click's handler runs (it may open a box); a
// click from the pointer or a default action waits behind a pending paste, in order.
TEST_F(View, ClicksAfterTheCaptureEndsAndBehindAPaste) {
    std::vector<std::u16string> at_capture_end;
    view.on_capture_end = [this, &at_capture_end] { at_capture_end.push_back(display()); };
    const auto press = [this](const forms::SpeedButton* b) {
        ASSERT_TRUE(view.pointer_down(x(b), y(b)));
        EXPECT_EQ(view.pointer_up(x(b), y(b)), index(b));
    };
    form.edtvalor->set_text(u"0");
    press(form.Sbt1);
    EXPECT_EQ(at_capture_end, std::vector<std::u16string>{u"0"});
    EXPECT_EQ(display(), u"1");
    // Released off the button: the capture ends, nothing is clicked.
    ASSERT_TRUE(view.pointer_down(x(form.Sbt2), y(form.Sbt2)));
    EXPECT_EQ(view.pointer_up(x(form.Sbt9), y(form.Sbt9)), forms::ButtonSet::none);
    EXPECT_EQ(at_capture_end.size(), 2U);
    EXPECT_EQ(display(), u"1");
    // A release with no press began ends nothing.
    EXPECT_EQ(view.pointer_up(x(form.Sbt2), y(form.Sbt2)), forms::ButtonSet::none);
    EXPECT_EQ(at_capture_end.size(), 2U);

    forms::PasteQueue queue;
    view.paste_queue = &queue;
    const auto read = queue.begin([this](std::optional<std::u16string> text) {
        form.edtvalor->set_text(text.value_or(u""));
    });
    press(form.Sbt3);
    EXPECT_EQ(view.default_action(view.id_of(*form.Sbt4)), ActionResult::done);
    EXPECT_EQ(display(), u"1");
    EXPECT_EQ(queue.kept(), 2U);
    queue.answer(read, u"12");
    EXPECT_EQ(display(), u"1234");
    press(form.Sbt5); // nothing pending: at once
    EXPECT_EQ(display(), u"12345");
}

TEST_F(View, DescribesEachChild) {
    const struct {
        const forms::Control* control;
        AccessibleRole role;
        const char16_t* name;
        const char16_t* shortcut;
        // Whether the child offers a default action: the buttons do, the display does not.
        bool action;
    } cases[] = {
        {form.edtvalor, AccessibleRole::text, u"Display", u"", false},
        {form.Sbt1, AccessibleRole::push_button, u"1", u"1", true},
        {form.Sbtsomar, AccessibleRole::push_button, u"Plus", u"+", true},
        {form.Sbtigual, AccessibleRole::push_button, u"Equals", u"Enter", true},
        {form.Sbtce, AccessibleRole::push_button, u"Clear entry", u"Escape", true},
        {form.Sbtc, AccessibleRole::push_button, u"Clear", u"", true},
    };
    for (const auto& c : cases) {
        const int id = view.id_of(*c.control);
        ASSERT_TRUE(view.valid(id));
        EXPECT_EQ(view.role(id), c.role) << id;
        EXPECT_EQ(view.name(id), c.name) << id;
        EXPECT_EQ(view.shortcut(id), c.shortcut) << id;
        EXPECT_EQ(view.has_default_action(id), c.action) << id;
    }
    EXPECT_EQ(view.role(AccessibleTree::self), AccessibleRole::form);
    EXPECT_EQ(view.name(AccessibleTree::self), u"Quantora");
    form.edtvalor->set_text(u"12,5");
    // The form reports the display's text as its own value, so a client that asks only the form
    // still learns the result.
    EXPECT_EQ(view.value(AccessibleTree::self), u"12,5");
    EXPECT_EQ(view.value(view.id_of(*form.edtvalor)), u"12,5");
    // A button has no value at all, which is kept distinct from an empty one.
    EXPECT_EQ(view.value(view.id_of(*form.Sbt1)), std::nullopt);
    EXPECT_FALSE(view.valid(21));
    EXPECT_EQ(view.name(21), u"");
    EXPECT_EQ(view.first_edit(), form.edtvalor);
}

TEST_F(View, StatesFollowThePointerAndTheFocus) {
    const int five = view.id_of(*form.Sbt5);
    const int display_id = view.id_of(*form.edtvalor);
    // The argument left out, the third field, is the unavailable state, which stays false because
    // no box opens in this test.
    auto s = [](bool pressed, bool hot, bool focusable, bool focused, bool editable) {
        return AccessibleStates{pressed, hot, false, focusable, focused, editable};
    };
    EXPECT_EQ(view.states(five), s(false, false, false, false, false));
    EXPECT_EQ(view.states(display_id), s(false, false, true, false, true));
    EXPECT_EQ(view.states(AccessibleTree::self), s(false, false, true, false, false));
    std::vector<int> redrawn;
    view.on_button_change = [&](int button) { redrawn.push_back(button); };
    view.pointer_move(x(form.Sbt5), y(form.Sbt5));
    EXPECT_EQ(view.states(five), s(false, true, false, false, false));
    // Moving onto the button reports one change, for that button only.
    EXPECT_EQ(redrawn, std::vector<int>{index(form.Sbt5)});
    EXPECT_TRUE(view.pointer_down(x(form.Sbt5), y(form.Sbt5)));
    // A held button counts as pressed and no longer as hot, so the two states are not set
    // together.
    EXPECT_EQ(view.states(five), s(true, false, false, false, false));
    view.pointer_move(x(form.Sbt6), y(form.Sbt6)); // dragged off: neither
    EXPECT_EQ(view.states(five), s(false, false, false, false, false));
    view.capture_lost();
    // Losing the capture ends the press, so a release over the same button afterwards is no click.
    EXPECT_EQ(view.pointer_up(x(form.Sbt5), y(form.Sbt5)), forms::ButtonSet::none);
    view.pointer_left();
    EXPECT_EQ(view.states(view.id_of(*form.Sbt6)), s(false, false, false, false, false));

    // A null control means that the form's own window has the focus.
    view.focus_entered(nullptr);
    EXPECT_TRUE(view.states(AccessibleTree::self).focused);
    EXPECT_FALSE(view.states(display_id).focused);
    view.focus_entered(form.edtvalor);
    EXPECT_FALSE(view.states(AccessibleTree::self).focused);
    EXPECT_TRUE(view.states(display_id).focused);
    EXPECT_EQ(view.focused_control(), form.edtvalor);
    view.focus_left();
    EXPECT_FALSE(view.states(display_id).focused);
    EXPECT_FALSE(view.states(AccessibleTree::self).focused);
    // No control has the focus now, but the view still remembers the last one for the next
    // activation.
    EXPECT_EQ(view.focused_control(), nullptr);
    // Back to the control that had it when the window is active again.
    EXPECT_EQ(view.focus_on_activation(), form.edtvalor);
}

TEST_F(View, PreviewsKeysForTheForm) {
    // Zero means that the key was used up. The character is addressed to the focused control, yet
    // the form's handler gets it first and puts it on the display.
    EXPECT_EQ(view.character(u'5', KeyTarget::control), 0);
    EXPECT_EQ(view.character(u'+', KeyTarget::form), 0);
    EXPECT_EQ(display(), u"5");
    EXPECT_EQ(form.estado_operador(), u"+");
    clipboard.set_text(u"9");
    EXPECT_EQ(view.key_down(forms::keys::insert, {true, false, false}, KeyTarget::control), 0);
    EXPECT_EQ(display(), u"9");
    // Keys that the handler leaves go on to the focused control.
    EXPECT_EQ(view.key_down(0x25, {}, KeyTarget::control), 0x25);
    // Only the modifiers differ from the paste above, so Insert alone is not enough to be taken.
    EXPECT_EQ(view.key_down(forms::keys::insert, {false, false, true}, KeyTarget::control),
              forms::keys::insert);
    EXPECT_EQ(view.key_down(forms::keys::tab, {false, true, false}, KeyTarget::form),
              forms::keys::tab);
    // Tab is taken even with no tab stop to go to (the display is none).
    std::vector<forms::Control*> requested;
    // The view does not move the focus itself but asks the shell through this hook, so an empty
    // list shows that no move was requested.
    view.on_focus_request = [&](forms::Control& c) { requested.push_back(&c); };
    EXPECT_EQ(view.key_down(forms::keys::tab, {}, KeyTarget::form), 0);
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(view.next_tab_stop(nullptr, false), nullptr);
    // Nothing has had the focus in this test and there is no tab stop, so there is no control to
    // go back to.
    EXPECT_EQ(view.focus_on_activation(), nullptr) << "the form itself takes the focus";
}

TEST_F(View, LaysTheFormOutAtAResolutionAndBack) {
    EXPECT_EQ(view.pixels_per_inch(), 96);
    EXPECT_EQ(view.layout().client_width, 218);
    EXPECT_EQ(view.font_height(96), -11);
    // The font follows the resolution, -11 * 144 / 96, whereas the controls follow the second and
    // third arguments of lay_out().
    EXPECT_EQ(view.font_height(144), -16); // -16.5, halves to even
    // A copy, so it keeps the first position after lay_out() has moved the button.
    const forms::Bounds before = form.Sbt0->bounds();
    const forms::ScaledLayout& scaled = view.lay_out(144, 19, 27);
    EXPECT_EQ(view.pixels_per_inch(), 144);
    // 218 * 19 / 13 = 318.6, rounded to 319.
    EXPECT_EQ(scaled.client_width, 319);
    // The edit takes the height passed in. Scaling its 21 like the other measures would give 31.
    EXPECT_EQ(form.edtvalor->bounds().height, 27);
    const forms::Bounds& zero = form.Sbt0->bounds();
    EXPECT_EQ(zero.left, 12);
    EXPECT_EQ(zero.top, 177); // 121 * 19 / 13 = 176.8
    const forms::Bounds self = view.bounds(AccessibleTree::self);
    EXPECT_EQ(self.width, 319);
    EXPECT_EQ(self.height, 224);
    EXPECT_EQ(view.bounds(view.id_of(*form.Sbt0)).top, 177);
    EXPECT_EQ(view.bounds(21).width, 0);
    // Hit tests follow the controls where they now are; the numbering stays.
    EXPECT_EQ(view.hit_test(zero.left + 1, zero.top + 1), view.id_of(*form.Sbt0));
    EXPECT_EQ(view.hit_test(before.left + 1, before.top + 1), AccessibleTree::self);
    // Going back to the first figures must restore the first bounds, with no rounding left over
    // from the larger layout.
    view.lay_out(96, 13, 21);
    EXPECT_EQ(form.Sbt0->bounds().top, before.top);
    EXPECT_EQ(form.Sbt0->bounds().width, before.width);
    EXPECT_EQ(view.tree().control(1), form.edtvalor);
}

// The left and top edges belong to a control, the right and bottom ones do not: the display holds
// x = 207 but not 208, and y = 28 but not 29. Gaps and points outside the form both answer as the
// form itself.
TEST_F(View, HitTestsButtonsThenTheDisplay) {
    const struct {
        int x, y;
        const forms::Control* control; // nullptr: the form itself
    } cases[] = {
        {8, 8, form.edtvalor}, {207, 28, form.edtvalor}, {208, 8, nullptr}, {8, 29, nullptr},
        {8, 35, form.Sbt1},    {84, 130, form.Sbt0},     {7, 35, nullptr},  {-5, -5, nullptr},
    };
    for (const auto& c : cases) {
        const int want = c.control ? view.id_of(*c.control) : AccessibleTree::self;
        EXPECT_EQ(view.hit_test(c.x, c.y), want) << c.x << "," << c.y;
    }
}

// A form with tab stops: three boxes in tab order 2, 0, 1 and one that Tab skips.
struct Boxes : forms::Form {
    // The flag before the tab order says whether Tab stops there. The skipped box shares order 0
    // with "b", so a search that looked only at the order could land on it.
    static constexpr forms::ControlSpec specs[] = {
        {forms::ControlKind::edit, u"a", {0, 0, 50, 20}, u"", {}, true, 2, {}, {}},
        {forms::ControlKind::edit, u"b", {0, 30, 50, 20}, u"", {}, true, 0, {}, {}},
        {forms::ControlKind::edit, u"skipped", {0, 60, 50, 20}, u"", {}, false, 0, {}, {}},
        {forms::ControlKind::edit, u"c", {0, 90, 50, 20}, u"", {}, true, 1, {}, {}},
    };
    static constexpr forms::Layout layout{
        "TBOXES", {u"Boxes", 100, 120, true, true, true, true, {u"Tahoma", -11}, false, 96, 13},
        specs,    {},
        "Typed",  {}};
    forms::Edit* a = nullptr;
    forms::Edit* b = nullptr;
    forms::Edit* skipped = nullptr;
    forms::Edit* c = nullptr;
    std::u16string typed;
    // Records what reached the form and replaces the key, so a test can see both that the handler
    // ran and that its change is handed back to the caller.
    void Typed(forms::Object*, char16_t& key) {
        typed += key;
        key = u'x';
    }
    explicit Boxes(forms::Application& application) : Form(application, layout) {
        static const forms::Published<Boxes>::Method methods[] = {{"Typed", &Boxes::Typed}};
        static const forms::Published<Boxes>::Field fields[] = {
            {u"a", &Boxes::a}, {u"b", &Boxes::b}, {u"skipped", &Boxes::skipped}, {u"c", &Boxes::c}};
        // Must run in this body: the member initializers set the four pointers to null after the
        // base class is built, so pointers filled in by the base constructor would be lost.
        load_layout(*this, forms::Published<Boxes>{methods, fields});
    }
};

struct TabOrder : ::testing::Test {
    script::RecordingDialogs dialogs;
    forms::MemoryClipboard clipboard;
    forms::Application app{u"T", dialogs, clipboard};
    Boxes& form = app.CreateForm<Boxes>();
    FormView view{form};
};

TEST_F(TabOrder, TabAndShiftTabGoRoundTheStopsInTabOrder) {
    std::vector<forms::Control*> requested;
    // Stands in for a shell that grants each request. Without the focus_entered() call the view
    // would not know that the focus had moved, and each Tab would start from the same place.
    view.on_focus_request = [&](forms::Control& control) {
        requested.push_back(&control);
        view.focus_entered(&control);
    };
    // Asking does not move the focus: the first Tab below still goes to "b", not on to "c".
    EXPECT_EQ(view.focus_on_activation(), form.b) << "the first tab stop";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.key_down(forms::keys::tab, {}, KeyTarget::form), 0);
    }
    // Orders 0, 1, 2 are b, c, a, and the fourth Tab wraps round to b.
    const std::vector<forms::Control*> forward{form.b, form.c, form.a, form.b};
    EXPECT_EQ(requested, forward);
    requested.clear();
    for (int i = 0; i < 3; ++i) {
        view.key_down(forms::keys::tab, {true, false, false}, KeyTarget::control);
    }
    // Starts from b, where the forward round ended, so the first step back wraps to the last stop,
    // a.
    const std::vector<forms::Control*> backward{form.a, form.c, form.b};
    EXPECT_EQ(requested, backward);
    // From a box that Tab skips, and from nothing: the first (the last).
    EXPECT_EQ(view.next_tab_stop(form.skipped, false), form.b);
    EXPECT_EQ(view.next_tab_stop(nullptr, true), form.a);
    // While a box is up, Tab too is dropped.
    requested.clear();
    view.box_opened();
    // Zero here means dropped, not handled, which is why the empty request list is checked as
    // well.
    EXPECT_EQ(view.key_down(forms::keys::tab, {}, KeyTarget::form), 0);
    view.box_closed();
    EXPECT_TRUE(requested.empty());
}

TEST_F(TabOrder, WithoutKeyPreviewCharactersGoStraightToTheControl) {
    // The character comes back unchanged for the control, and the form's handler never ran.
    EXPECT_EQ(view.character(u'1', KeyTarget::control), u'1');
    EXPECT_EQ(form.typed, u"");
    // The form's own window holding the focus: its handler sees the character.
    EXPECT_EQ(view.character(u'2', KeyTarget::form), u'x');
    EXPECT_EQ(form.typed, u"2");
    EXPECT_EQ(view.key_down(forms::keys::insert, {}, KeyTarget::control), forms::keys::insert);
}

} // namespace
