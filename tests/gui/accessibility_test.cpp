// The window through MSAA, in-process: the client object and its children in reading
// order (names, roles, shortcuts, places at the screen's resolution), hit tests, navigation,
// default actions by the road of a mouse click, the events that announce the display (once
// per press), the rule that nothing runs while a box is up, a client on a second thread, and
// clean failure once the window is gone.
#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "forms/win32/form_accessible.h"
#include "gui_support.h"
#include "keypad_table.h"
#include "rtl/text.h"

namespace gui {
namespace {

// One reference to a COM object, released at the end of its scope.
template <class T> class Held {
  public:
    Held() = default;
    // Takes over a reference the caller already owns. No AddRef is made, so the single Release in
    // reset() balances it.
    explicit Held(T* object) : object_(object) {}
    ~Held() { reset(); }
    // The source is left null, so the reference is released once however many holders it passes
    // through. That lets client() return a Held by value. With copy assignment deleted and no move
    // assignment declared, a Held that exists cannot be assigned over, only reset or refilled
    // through out().
    Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // The pointer is nulled after the Release, so a second reset, or the destructor after a reset,
    // does nothing.
    void reset() {
        if (object_) {
            object_->Release();
            object_ = nullptr;
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    // For calls that store a new reference through a pointer. They overwrite the slot without
    // looking at it, so whatever is held has to be released first or it would leak.
    T** out() {
        reset();
        return &object_;
    }

  private:
    T* object_ = nullptr;
};

// A VT_I4 variant owns nothing, so it can be passed by value and dropped without VariantClear. Id
// 0 is CHILDID_SELF, the client object itself; the children count from 1.
VARIANT child(LONG id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Consumes the string: the BSTR is freed here and must not be used by the caller afterwards. A
// null one becomes "(null)", which keeps "no text given" apart from an empty text, and
// SysFreeString accepts null. The length comes from the BSTR itself, not from a terminator.
std::u16string take(BSTR text) {
    std::u16string result =
        text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
             : u"(null)";
    SysFreeString(text);
    return result;
}

// The HRESULT is not looked at: a call that leaves the pointer null yields "(null)", which then
// fails the comparison with the wanted name. Tests that care about the code call get_accName
// themselves.
std::u16string name_of(IAccessible* object, LONG id) {
    BSTR name = nullptr;
    object->get_accName(child(id), &name);
    return take(name);
}

std::u16string value_of(IAccessible* object, LONG id) {
    BSTR value = nullptr;
    object->get_accValue(child(id), &value);
    return take(value);
}

// Returns -1 when the call fails or gives no integer. That value has every bit set, so masking it
// with two flags gives both of them, which equals neither flag alone.
LONG state_of(IAccessible* object, LONG id) {
    VARIANT state{};
    return SUCCEEDED(object->get_accState(child(id), &state)) && state.vt == VT_I4 ? state.lVal
                                                                                   : -1;
}

// What one child must report. The id is its place in the list plus one, and the checks index by id
// - 1 on the strength of that.
struct Expected {
    LONG id;
    std::u16string control; // its name in the layout
    std::u16string name;
    LONG role;
    std::u16string shortcut; // empty: none
};

// The children in reading order, from the test clients' keypad file: the display at the top,
// then the keypad row by row, each from the left.
const std::vector<Expected>& children_in_order() {
    static const std::vector<Expected> list = [] {
        std::vector<Expected> made;
        for (const keypad_table::Row& row : keypad_table::rows()) {
            // Taken from the size before the push: the first row finds an empty list and gets id
            // 1, the second gets 2. Id 1 is therefore the display and the one text role; all later
            // rows are push buttons. The order of the rows in the table is thus part of what is
            // tested.
            const LONG id = static_cast<LONG>(made.size()) + 1;
            made.push_back({id, rtl::from_utf8(row.control).value(),
                            rtl::from_utf8(row.spoken).value(),
                            id == 1 ? ROLE_SYSTEM_TEXT : ROLE_SYSTEM_PUSHBUTTON,
                            rtl::from_utf8(row.shortcut).value()});
        }
        return made;
    }();
    return list;
}
// Bound during start-up, in the order of this file. It has to stay above child_count and the named
// ids below, whose initialisers read it.
const std::vector<Expected>& children = children_in_order();

// The id of the control of that name.
LONG id_of(std::u16string_view control) {
    for (const Expected& want : children) {
        if (want.control == control) {
            return want.id;
        }
    }
    return -1; // no such child: every check of it fails
}

const LONG child_count = static_cast<LONG>(children.size());
constexpr LONG display_id = 1;
// Looked up by layout name instead of written as numbers, so the ids follow the table if its rows
// move. The navigation cases further down still fix which neighbour each one has.
const LONG one = id_of(u"Sbt1"), two = id_of(u"Sbt2"), three = id_of(u"Sbt3"),
           plus = id_of(u"Sbtsomar"), equals = id_of(u"Sbtigual"), four = id_of(u"Sbt4"),
           five = id_of(u"Sbt5"), six = id_of(u"Sbt6"), backspace = id_of(u"Sbtbackspace"),
           seven = id_of(u"Sbt7"), eight = id_of(u"Sbt8"), nine = id_of(u"Sbt9"),
           clear_entry = id_of(u"Sbtce"), zero = id_of(u"Sbt0"), comma = id_of(u"Sbtvirgula"),
           divide = id_of(u"Sbtdividir"), clear = id_of(u"Sbtc");

// The fixture holds the child and navigation checks itself because the tests at 96 pixels per inch
// and those at higher resolutions both run them. Nothing in these two may therefore depend on
// fixed pixel positions.
class Accessible : public ApartmentWindow {
  protected:
    // The client object, as a screen reader gets it.
    Held<IAccessible> client() {
        // EXPECT and not ASSERT, since a function that returns a value cannot use the ASSERT
        // macros. On failure the result may be empty, so a caller that must not go on with null
        // checks get() itself.
        Held<IAccessible> object;
        EXPECT_EQ(AccessibleObjectFromWindow(form(), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(object.out())),
                  S_OK);
        return object;
    }

    // Where the layout's control of the child is drawn, on the screen.
    RECT screen_bounds(LONG id) const {
        // The id must lie between 1 and child_count, as it indexes the list. The loop keeps the
        // last control whose name matches and stays null when none does; empty bounds then stand
        // in, so the failure is reported without a null dereference.
        const forms::Control* control = nullptr;
        for (const auto& c : Quantora->controls()) {
            control =
                c->name() == children[static_cast<std::size_t>(id - 1)].control ? c.get() : control;
        }
        EXPECT_NE(control, nullptr);
        const forms::Bounds& b = control ? control->bounds() : forms::Bounds{};
        // Built with right and bottom edges, not width and height, because the mapping below
        // treats the RECT as two corner points. A null target window makes the result screen
        // coordinates.
        RECT r{b.left, b.top, b.left + b.width, b.top + b.height};
        MapWindowPoints(form(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The children's names, roles, shortcuts and places, at whatever resolution this runs.
    void check_children() {
        Held<IAccessible> object = client();
        // An ASSERT in a helper leaves only the helper, so the calling test would carry on after
        // it. Here the check is all the test does.
        ASSERT_NE(object.get(), nullptr);
        LONG count = 0;
        ASSERT_EQ(object->get_accChildCount(&count), S_OK);
        ASSERT_EQ(count, child_count);
        std::vector<VARIANT> listed(children.size());
        LONG obtained = 0;
        ASSERT_EQ(AccessibleChildren(object.get(), 0, child_count, listed.data(), &obtained), S_OK);
        // Both counts must hold before the loop, which reaches into the list by id - 1 and expects
        // each slot to have been filled.
        ASSERT_EQ(obtained, child_count);
        for (const Expected& want : children) {
            SCOPED_TRACE(static_cast<int>(want.id));
            const VARIANT& item = listed[static_cast<std::size_t>(want.id - 1)];
            EXPECT_EQ(item.vt, VT_I4) << "a simple element";
            EXPECT_EQ(item.lVal, want.id);
            EXPECT_EQ(name_of(object.get(), want.id), want.name);
            VARIANT role{};
            EXPECT_EQ(object->get_accRole(child(want.id), &role), S_OK);
            EXPECT_EQ(role.vt, VT_I4);
            EXPECT_EQ(role.lVal, want.role);
            BSTR shortcut = nullptr;
            // A child without a shortcut has to answer S_FALSE and leave the string null, which
            // take() shows as "(null)". The code and the text are both checked, so an empty string
            // returned with S_OK would fail.
            const HRESULT found = object->get_accKeyboardShortcut(child(want.id), &shortcut);
            EXPECT_EQ(take(shortcut), want.shortcut.empty() ? u"(null)" : want.shortcut);
            EXPECT_EQ(found, want.shortcut.empty() ? S_FALSE : S_OK);
            LONG x = 0, y = 0, w = 0, h = 0;
            EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(want.id)), S_OK);
            RECT drawn = screen_bounds(want.id);
            // The display is a window of its own whose height follows its font, so its real
            // rectangle is asked for in place of the one in the layout. The buttons are compared
            // with their layout bounds.
            if (want.id == display_id) {
                GetWindowRect(display(), &drawn);
            }
            EXPECT_EQ(x, drawn.left);
            EXPECT_EQ(y, drawn.top);
            // accLocation reports width and height, while the RECT holds edges, hence the
            // subtraction.
            EXPECT_EQ(w, drawn.right - drawn.left);
            EXPECT_EQ(h, drawn.bottom - drawn.top);
        }
        EXPECT_EQ(name_of(object.get(), CHILDID_SELF), u"Quantora");
        // The client object carries the display's text as its own value, so a reader that asks
        // only the window hears the same "0" as one that asks child 1.
        EXPECT_EQ(value_of(object.get(), CHILDID_SELF), u"0");
        EXPECT_EQ(value_of(object.get(), display_id), u"0");
        VARIANT role{};
        EXPECT_EQ(object->get_accRole(child(CHILDID_SELF), &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
        BSTR none = nullptr;
        // The layout has twenty controls, so 21 is the first id past the end. The call must refuse
        // it and leave no string behind.
        EXPECT_EQ(object->get_accName(child(21), &none), E_INVALIDARG);
        EXPECT_EQ(none, nullptr);
    }

    // Next and previous in reading order, and by place where the children are drawn.
    void check_navigation() {
        Held<IAccessible> object = client();
        // Next from the first child to the end, and previous from the last one back.
        const auto walk = [&](LONG start, LONG onward) {
            std::vector<std::u16string> names;
            VARIANT at{};
            HRESULT result = object->accNavigate(start, child(CHILDID_SELF), &at);
            // The size bound stops a walk that runs in a circle. It lets through one name more
            // than there are children, so such a walk ends up too long and fails the comparison
            // with the wanted order.
            while (result == S_OK && at.vt == VT_I4 && names.size() <= children.size()) {
                names.push_back(name_of(object.get(), at.lVal));
                result = object->accNavigate(onward, child(at.lVal), &at);
            }
            EXPECT_EQ(result, S_FALSE) << "the walk ends with nothing there";
            // Going into the last call, the variant still holds the id of the last child. Finding
            // it empty shows that accNavigate cleared it and did not merely return S_FALSE.
            EXPECT_EQ(at.vt, VT_EMPTY);
            return names;
        };
        std::vector<std::u16string> in_order;
        for (const Expected& want : children) {
            in_order.push_back(want.name);
        }
        EXPECT_EQ(walk(NAVDIR_FIRSTCHILD, NAVDIR_NEXT), in_order);
        std::vector<std::u16string> backward = walk(NAVDIR_LASTCHILD, NAVDIR_PREVIOUS);
        // Turned round so that both directions are compared with the same list.
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, in_order);

        // Left, right, up and down go by position, not by id. At 96 pixels per inch the display
        // spans 8 to 208, so its middle is 108, and the button at 89 to 126 lies under it: "3".
        // The wide 0 spans 8 to 85 and so lies under both 7 (8 to 45) and 8 (48 to 85); going up
        // from it, the left one of the two is expected.
        const struct {
            LONG from;
            LONG direction;
            LONG to; // CHILDID_SELF: nothing there
        } cases[] = {
            {CHILDID_SELF, NAVDIR_FIRSTCHILD, display_id},
            {CHILDID_SELF, NAVDIR_LASTCHILD, clear},
            {display_id, NAVDIR_NEXT, one},
            {equals, NAVDIR_NEXT, four}, // the row's end, then the next row's start
            {four, NAVDIR_PREVIOUS, equals},
            {divide, NAVDIR_NEXT, clear},
            {clear, NAVDIR_NEXT, CHILDID_SELF},
            {display_id, NAVDIR_PREVIOUS, CHILDID_SELF},
            {CHILDID_SELF, NAVDIR_NEXT, CHILDID_SELF},
            {one, NAVDIR_RIGHT, two},
            {equals, NAVDIR_RIGHT, CHILDID_SELF},
            {equals, NAVDIR_LEFT, plus},
            {one, NAVDIR_DOWN, four},
            {seven, NAVDIR_DOWN, zero}, // 7 to the wide 0
            {eight, NAVDIR_DOWN, zero}, // 8 too
            {zero, NAVDIR_UP, seven},
            {zero, NAVDIR_RIGHT, comma},
            {equals, NAVDIR_DOWN, backspace},
            {one, NAVDIR_UP, display_id},
            {display_id, NAVDIR_DOWN, three}, // the button below the display's middle
            {clear, NAVDIR_DOWN, CHILDID_SELF},
            {three, NAVDIR_FIRSTCHILD, CHILDID_SELF},
        };
        for (const auto& c : cases) {
            VARIANT end{};
            const HRESULT result = object->accNavigate(c.direction, child(c.from), &end);
            // CHILDID_SELF can mark "nothing there" because no move in the table is meant to lead
            // to the client object itself.
            if (c.to == CHILDID_SELF) {
                EXPECT_EQ(result, S_FALSE) << c.from << " " << c.direction;
                EXPECT_EQ(end.vt, VT_EMPTY);
            } else {
                EXPECT_EQ(result, S_OK) << c.from << " " << c.direction;
                EXPECT_EQ(end.vt, VT_I4);
                EXPECT_EQ(end.lVal, c.to) << c.from << " " << c.direction;
            }
        }
        VARIANT end{};
        // One bad argument at a time: NAVDIR_MAX is the upper bound of the directions and not one
        // of them, tried from a valid child; then a valid direction from an id past the last
        // child.
        EXPECT_EQ(object->accNavigate(NAVDIR_MAX, child(one), &end), E_INVALIDARG);
        EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, child(21), &end), E_INVALIDARG);
    }

    // Presses a button as a screen reader's user does: found at its place, then its default
    // action.
    void press(IAccessible* object, LONG id) {
        // The action is given the variant that the hit test returned, not one built from the id,
        // so each press also proves that the reported location leads back to the same child.
        // Returning does not mean the click has been handled: callers wait or settle before
        // reading the display.
        LONG x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(object->accLocation(&x, &y, &w, &h, child(id)), S_OK);
        VARIANT hit{};
        ASSERT_EQ(object->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
        ASSERT_EQ(hit.vt, VT_I4);
        ASSERT_EQ(hit.lVal, id);
        ASSERT_EQ(object->accDoDefaultAction(hit), S_OK);
    }
};

TEST_F(Accessible, DescribesEveryChildAt96PixelsPerInch) {
    check_children();
}

TEST_F(Accessible, HitTestsButtonsDisplayGapsAndOutside) {
    Held<IAccessible> object = client();
    for (const Expected& want : children) {
        RECT r = screen_bounds(want.id);
        VARIANT hit{};
        // The centre of each child is enough here; check_children compares the edges.
        EXPECT_EQ(object->accHitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2, &hit), S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, want.id);
    }
    // Between buttons, and beside the display: the client area itself.
    const POINT gaps[] = {{46, 40}, {20, 60}, {212, 20}, {4, 100}, {210, 150}};
    // The points are client coordinates at 96 pixels per inch. For example, x = 46 falls between
    // the first button, which ends at 45, and the second, which starts at 48; y = 60 falls between
    // the rows ending at 57 and starting at 65; x = 212 is right of the display's end at 208 but
    // inside the client width of 218.
    for (POINT p : gaps) {
        ClientToScreen(form(), &p);
        VARIANT hit{};
        EXPECT_EQ(object->accHitTest(p.x, p.y, &hit), S_OK) << p.x << "," << p.y;
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, CHILDID_SELF);
    }
    RECT window{};
    GetWindowRect(form(), &window);
    VARIANT outside{};
    // Outside the window the answer is S_FALSE with an empty variant, unlike in a gap, where it is
    // S_OK with CHILDID_SELF.
    EXPECT_EQ(object->accHitTest(window.left - 5, window.top - 5, &outside), S_FALSE);
    EXPECT_EQ(outside.vt, VT_EMPTY);

    // From the screen, as a reader follows the pointer.
    RECT at = screen_bounds(equals);
    Held<IAccessible> found;
    VARIANT id{};
    ASSERT_EQ(AccessibleObjectFromPoint(POINT{at.left + 3, at.top + 3}, found.out(), &id), S_OK);
    // An answer that is not an integer id is turned into -1, which names no child, so the
    // comparison fails.
    EXPECT_EQ(name_of(found.get(), id.vt == VT_I4 ? id.lVal : -1), u"Equals");
}

TEST_F(Accessible, NavigatesInReadingOrderAndByPlace) {
    check_navigation();
}

TEST_F(Accessible, DefaultActionsComputeAsClicksDo) {
    Held<IAccessible> object = client();
    BSTR action = nullptr;
    ASSERT_EQ(object->get_accDefaultAction(child(equals), &action), S_OK);
    EXPECT_EQ(take(action), u"Press");
    // Only the buttons have an action. The display and, with id 0, the client object itself must
    // refuse with the code for a member they do not have.
    EXPECT_EQ(object->accDoDefaultAction(child(display_id)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object->accDoDefaultAction(child(0)), DISP_E_MEMBERNOTFOUND);

    for (const LONG id : {one, plus, two, equals}) {
        press(object.get(), id);
    }
    // The presses have returned by now, but their clicks may still be waiting in the queue, so the
    // result has to be awaited. 1 + 2 = gives 3.
    ASSERT_TRUE(wait_for([&] { return display_text() == u"3"; }));
    EXPECT_EQ(value_of(object.get(), CHILDID_SELF), u"3");
    EXPECT_EQ(value_of(object.get(), display_id), u"3");

    // A failing click brings its box as a mouse click does, and the caller does not wait.
    press(object.get(), clear_entry);
    press(object.get(), backspace); // the display is empty
    press(object.get(), plus);
    // Both conditions are needed: the box has been recorded, and the window takes input again.
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    EXPECT_EQ(catcher->boxes[0].text, u"'' is not a valid floating point value.");
}

TEST_F(Accessible, ReportsHotAndPressedAndAnnouncesTheirChanges) {
    struct Seen {
        DWORD event;
        LONG object;
        LONG child;
    };
    // The hook takes a plain function pointer, so its lambda cannot capture and reaches the test's
    // state through statics. The pointer is set back to null at the end, since the vector it
    // points to dies with the test.
    static std::vector<Seen>* events = nullptr;
    std::vector<Seen> seen;
    events = &seen;
    // Moves the pointer to the screen's corner and lets the messages run out before the hook is
    // set, so a state change left over from an earlier position is not counted.
    SetCursorPos(0, 0);
    settle();
    static HWND watched = nullptr;
    watched = form();
    // Out of context means that the events are queued and delivered while this thread pumps
    // messages, that is, within settle() and wait_for(). The range takes in events between the two
    // named ones as well, and those of other windows in the process are dropped by the handle.
    const HWINEVENTHOOK hook = SetWinEventHook(
        EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
        [](HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG id, DWORD, DWORD) {
            if (events && hwnd == watched) {
                events->push_back({event, object, id});
            }
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    Held<IAccessible> object = client();

    // Each write of the display: a value change of the client object and of the display,
    // and a change of the display's live region.
    post_chars(form(), u"7");
    settle();
    seen.clear();
    post_chars(form(), u"8");
    settle();
    ASSERT_TRUE(wait_for([&] { return seen.size() >= 3; }));
    const Seen written[] = {{EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, CHILDID_SELF},
                            {EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, display_id},
                            {EVENT_OBJECT_LIVEREGIONCHANGED, OBJID_CLIENT, display_id}};
    // The wait above ends at three or more; this asks for exactly three, so an additional event
    // fails too.
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].event, written[i].event) << i;
        EXPECT_EQ(seen[i].object, written[i].object) << i;
        EXPECT_EQ(seen[i].child, written[i].child) << i;
    }
    EXPECT_EQ(value_of(object.get(), CHILDID_SELF), u"78");
    seen.clear();

    // Real pointer input over "5": hot, pressed, hot again after the release, each
    // announced.
    const auto state_of_five = [&] {
        return state_of(object.get(), five) & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED);
    };
    real_move_to(centre(*Quantora->Sbt5));
    ASSERT_TRUE(wait_for([&] { return state_of_five() == STATE_SYSTEM_HOTTRACKED; }));
    real_button(MOUSEEVENTF_LEFTDOWN);
    // Pressed takes the place of hot and does not join it: the mask keeps both bits, and the
    // comparison admits only the one.
    ASSERT_TRUE(wait_for([&] { return state_of_five() == STATE_SYSTEM_PRESSED; }));
    EXPECT_EQ(state_of(object.get(), six) & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED), 0);
    real_button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"785"; }));
    settle();
    EXPECT_EQ(state_of_five(), STATE_SYSTEM_HOTTRACKED);
    // The click also writes "5" to the display, and those value events land in the same list. So
    // only the state changes of this one child are counted.
    std::size_t changes_of_five = 0;
    for (const Seen& s : seen) {
        changes_of_five += s.event == EVENT_OBJECT_STATECHANGE && s.child == five ? 1 : 0;
    }
    EXPECT_EQ(changes_of_five, 3u) << "hot, pressed, released";

    UnhookWinEvent(hook);
    events = nullptr;
}

// Each announcement of a value heard while this lives: the event, its child and the value
// read as it came, as a screen reader reads it.
struct Announced {
    struct Heard {
        DWORD event;
        LONG child;
        std::u16string value;
    };
    // Static because the callback has no object to work on, so only one Announced may live at a
    // time. The client pointer is borrowed without a reference: the Held that owns it must be
    // declared first, so that it is destroyed last.
    static inline IAccessible* object = nullptr;
    static inline HWND watched = nullptr;
    static inline std::vector<Heard>* heard = nullptr;
    std::vector<Heard> events;
    HWINEVENTHOOK hook;

    Announced(HWND window, IAccessible* client) {
        object = client;
        watched = window;
        heard = &events;
        hook = SetWinEventHook(
            EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
            [](HWINEVENTHOOK, DWORD event, HWND hwnd, LONG id, LONG element, DWORD, DWORD) {
                // The hooked range runs from value change to live region change and includes other
                // events between them, so the two wanted ones are picked out here, for the client
                // object only.
                if (heard && hwnd == watched && id == OBJID_CLIENT &&
                    (event == EVENT_OBJECT_VALUECHANGE ||
                     event == EVENT_OBJECT_LIVEREGIONCHANGED)) {
                    // Read inside the callback and not after the test's wait, so the recorded text
                    // is the one a client gets by asking at the moment it hears the event.
                    heard->push_back({event, element, value_of(object, element)});
                }
            },
            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~Announced() {
        // Unhooked first, then the pointer is cleared, as the vector behind it is about to be
        // destroyed.
        UnhookWinEvent(hook);
        heard = nullptr;
    }
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;
};

TEST_F(Accessible, AnnouncesEachPressOnceWithTheTextShown) {
    Held<IAccessible> object = client();
    Announced announced(form(), object.get());
    ASSERT_NE(announced.hook, nullptr);
    // The rows are one running calculation and depend on their order: 1, then 12, then + keeps 12
    // on show, 3 starts a new number, = gives 15. The last two rows show that a press is announced
    // even when the text stays "0".
    const struct {
        LONG id;               // pressed by default action; 0: typed
        const char16_t* typed; // typed for real
        const char16_t* display;
        bool heard;
    } steps[] = {
        {one, nullptr, u"1", true}, // from "0": cleared, then written
        {two, nullptr, u"12", true},
        {plus, nullptr, u"12", true}, // taken, though nothing was pending or written
        {three, nullptr, u"3", true},
        {equals, nullptr, u"15", true},
        {0, u"a", u"15", false}, // no key's action
        {0, u"+", u"15", true},
        {clear_entry, nullptr, u"0", true},
        {clear_entry, nullptr, u"0", true}, // the same text again
    };
    const struct {
        DWORD event;
        LONG child;
    } kinds[] = {{EVENT_OBJECT_VALUECHANGE, CHILDID_SELF},
                 {EVENT_OBJECT_VALUECHANGE, display_id},
                 {EVENT_OBJECT_LIVEREGIONCHANGED, display_id}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed ? rtl::to_utf8(step.typed) : std::to_string(step.id));
        // Safe to empty at this point only because the previous step ended with a quiet wait, so
        // none of its events can be counted for this one.
        announced.events.clear();
        if (step.typed) {
            real_type(step.typed);
        } else {
            press(object.get(), step.id);
        }
        settle();
        ASSERT_EQ(display_text(), step.display);
        // Every event of the press has come once a quiet time after the awaited ones has.
        if (step.heard) {
            // The result is ignored on purpose: if fewer than three events come, the counts below
            // say which kind is missing.
            wait_for([&] { return announced.events.size() >= 3; }, 2s);
        }
        settle();
        // The condition never holds, so this simply pumps messages for the whole 200 ms and gives
        // a surplus event time to arrive.
        wait_for([] { return false; }, 200ms);
        for (const auto& kind : kinds) {
            std::size_t count = 0;
            for (const auto& heard : announced.events) {
                if (heard.event == kind.event && heard.child == kind.child) {
                    ++count;
                    EXPECT_EQ(heard.value, step.display);
                }
            }
            EXPECT_EQ(count, step.heard ? 1u : 0u) << std::hex << kind.event << " " << kind.child;
        }
        // The loop above finds one event of each kind; the total also rules out announcements for
        // any other child.
        EXPECT_EQ(announced.events.size(), step.heard ? 3u : 0u);
    }
}

// The availability of "9" as read on each change of its state announced while this lives.
struct AvailabilityHeard {
    // Shared statics under the same terms as in Announced: one instance at a time, and a borrowed
    // client that must outlive it.
    static inline IAccessible* object = nullptr;
    static inline HWND watched = nullptr;
    static inline std::vector<bool>* heard = nullptr;
    std::vector<bool> available;
    HWINEVENTHOOK hook;

    AvailabilityHeard(HWND window, IAccessible* client) {
        object = client;
        watched = window;
        heard = &available;
        hook = SetWinEventHook(
            EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
            [](HWINEVENTHOOK, DWORD, HWND hwnd, LONG id, LONG element, DWORD, DWORD) {
                if (heard && hwnd == watched && id == OBJID_CLIENT && element == nine) {
                    // The state is asked for as the event is heard, so the list records the order
                    // in which "9" became unavailable and available, not just that something
                    // changed.
                    heard->push_back((state_of(object, nine) & STATE_SYSTEM_UNAVAILABLE) == 0);
                }
            },
            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~AvailabilityHeard() {
        UnhookWinEvent(hook);
        heard = nullptr;
    }
    AvailabilityHeard(const AvailabilityHeard&) = delete;
    AvailabilityHeard& operator=(const AvailabilityHeard&) = delete;
};

TEST_F(Accessible, NothingRunsWhileABoxIsUp) {
    SetCursorPos(0, 0); // no button hot: "9" changes its state with the box only
    settle();
    Held<IAccessible> object = client();
    const AvailabilityHeard heard(form(), object.get());
    ASSERT_NE(heard.hook, nullptr);
    LONG state_while_open = 0;
    // Starts as a code the test does not expect, so a callback that never ran cannot pass for a
    // refused press.
    HRESULT pressed_while_open = E_UNEXPECTED;
    catcher->while_open = [&](HWND) {
        state_while_open = state_of(object.get(), nine);
        pressed_while_open = object->accDoDefaultAction(child(nine));
    };
    // Dividing by zero brings the box; the callback set above then tries to press "9" while it is
    // up.
    post_chars(form(), u"1/0=");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    settle();
    EXPECT_EQ(state_while_open & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(pressed_while_open, E_FAIL) << "unavailable, as a disabled control is";
    // The refused press must not be carried out later either: had a click been queued, the display
    // would show 9 by now.
    EXPECT_EQ(display_text(), u"0");
    EXPECT_EQ(state_of(object.get(), nine) & STATE_SYSTEM_UNAVAILABLE, 0);
    // The change is announced both ways: unavailable as the box came, available once it went.
    ASSERT_TRUE(wait_for([&] { return heard.available.size() >= 2; }));
    // The wait accepts two or more changes, the comparison exactly these two in this order.
    EXPECT_EQ(heard.available, (std::vector<bool>{false, true}));
    // The action refused a moment ago works again once the box is gone.
    press(object.get(), nine);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"9"; }));
}

TEST_F(Accessible, AnswersAClientOnAnotherThread) {
    // The other results are plain variables written by the client thread. They are read only after
    // join(), so this flag is the one thing both threads touch at the same time.
    std::atomic<bool> done = false;
    LONG count = 0;
    std::u16string name;
    HRESULT pressed = E_UNEXPECTED;
    const HWND window = form();
    std::thread client_thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            // The inner scope releases the proxy before CoUninitialize closes the apartment it
            // belongs to.
            Held<IAccessible> remote;
            if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(remote.out())))) {
                remote->get_accChildCount(&count);
                name = name_of(remote.get(), clear_entry);
                pressed = remote->accDoDefaultAction(child(zero));
                // The second press is made only if the first succeeded, so a failure of either one
                // is what remains in the result.
                pressed = SUCCEEDED(pressed) ? remote->accDoDefaultAction(child(three)) : pressed;
            }
        }
        CoUninitialize();
        done = true;
    });
    // The client's calls are carried out on this thread, which owns the window, so it must keep
    // pumping messages. Going straight to join() would leave both threads waiting for each other.
    const bool finished = wait_for([&] { return done.load(); }, 10s);
    client_thread.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(count, child_count);
    EXPECT_EQ(name, u"Clear entry");
    EXPECT_EQ(pressed, S_OK);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"3"; })) << "0 then 3";
}

TEST_F(Accessible, FailsCleanlyOnceTheWindowIsGone) {
    Held<IAccessible> object = client();
    Held<IDispatch> parent;
    EXPECT_EQ(object->get_accParent(parent.out()), S_OK);
    EXPECT_NE(parent.get(), nullptr);
    // Given up before the window is destroyed, so that the client object's is the only reference
    // the test still holds.
    parent.reset();
    ASSERT_EQ(forms::win32::FormAccessible::live_objects(), 1);

    // The window is destroyed while the test still holds its reference to the client object. The
    // members that lead into the application are nulled along with it.
    application.reset();
    Quantora = nullptr;
    main = nullptr;
    // Starts at -1 so that the 0 expected below can only have been written by the failing call.
    LONG count = -1;
    EXPECT_EQ(object->get_accChildCount(&count), RPC_E_DISCONNECTED);
    EXPECT_EQ(count, 0);
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(child(CHILDID_SELF), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(object->accDoDefaultAction(child(1)), RPC_E_DISCONNECTED);
    VARIANT hit{};
    EXPECT_EQ(object->accHitTest(10, 10, &hit), RPC_E_DISCONNECTED);
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 1) << "held by this test";
    object.reset();
    // The object outlives its window for as long as a client holds it, and goes with the last
    // reference.
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0);
}

TEST_F(Accessible, AProxyOnAnotherThreadFailsCleanlyOnceTheWindowIsGone) {
    // The steps both threads follow: 0 at the start, 1 once the client has its proxy or -1 if it
    // got none, 2 when the window is gone and the client may call, 3 when the thread is done.
    std::atomic<int> stage = 0;
    // Starts as success, so the final check fails unless the late call really stored a failure.
    HRESULT after = S_OK;
    const HWND window = form();
    std::thread client_thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            Held<IAccessible> remote;
            AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible),
                                       reinterpret_cast<void**>(remote.out()));
            stage = remote.get() ? 1 : -1;
            while (stage == 1) {
                Sleep(5);
            }
            LONG count = 0;
            after = remote.get() ? remote->get_accChildCount(&count) : E_UNEXPECTED;
        }
        CoUninitialize();
        stage = 3;
    });
    const bool connected = wait_for([&] { return stage != 0; }, 10s);
    application.reset();
    Quantora = nullptr;
    main = nullptr;
    // Cut off from its proxies: nothing of the object is left, though the proxy still is.
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0);
    // Only a connected client is told to go on. A thread that got no proxy is not waiting, and its
    // stage is left as it is.
    stage = stage == 1 ? 2 : stage.load();
    // The call still reaches this thread's apartment, which answers it without the object.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The late call arrives as a message for this thread, so the queue is served until the client
    // reports stage 3. That change sends no message of its own, so each wait is limited to 10 ms
    // before the stage is looked at again; the deadline ends the loop if the client never
    // finishes.
    while (stage != 3 && std::chrono::steady_clock::now() < deadline) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    client_thread.join();
    ASSERT_TRUE(connected);
    // RPC_E_DISCONNECTED on Windows; Wine's RPC layer answers 0x800706B5 (unknown interface).
    EXPECT_TRUE(FAILED(after)) << std::hex << after;
}

TEST_F(Accessible, LeavesOtherObjectsToTheSystem) {
    Held<IAccessible> window_object;
    // The request for the window object still succeeds, yet no FormAccessible is made for it: the
    // form answers only for its client area and leaves the frame to the system's own object.
    ASSERT_EQ(AccessibleObjectFromWindow(form(), static_cast<DWORD>(OBJID_WINDOW),
                                         __uuidof(IAccessible),
                                         reinterpret_cast<void**>(window_object.out())),
              S_OK);
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0) << "only the client area is ours";
}

} // namespace

// At 120 and 144 pixels per inch (see with_dpi.sh): the children where they are drawn, in
// the same order.
using DpiAccessible = Accessible;
// The alias gives the same fixture a second suite name, by which these tests can be chosen for a
// run at another resolution. The wanted places are read from the live controls, so no scaled
// numbers are needed here.
TEST_F(DpiAccessible, DescribesEveryChildWhereItIsDrawn) {
    check_children();
}

TEST_F(DpiAccessible, NavigatesInReadingOrderAndByPlace) {
    // The table of moves names controls and not coordinates, so it has to hold unchanged after
    // scaling, including "3" under the display's middle and 0 under both 7 and 8.
    check_navigation();
}

} // namespace gui
