// The window through MSAA, in-process: the client object and its 20 children (names, roles,
// shortcuts, places at the screen's resolution), hit tests, navigation, default actions by
// the road of a mouse click, the events that announce the display, the rule that nothing
// runs while a box is up, a client on a second thread, and clean failure once the window is
// gone.
#include <oleacc.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "forms/win32/form_accessible.h"
#include "gui_support.h"

namespace gui {
namespace {

// One reference to a COM object, released at the end of its scope.
template <class T> class Held {
  public:
    Held() = default;
    explicit Held(T* object) : object_(object) {}
    ~Held() { reset(); }
    Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void reset() {
        if (object_) {
            object_->Release();
            object_ = nullptr;
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T** out() {
        reset();
        return &object_;
    }

  private:
    T* object_ = nullptr;
};

VARIANT child(LONG id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::u16string take(BSTR text) {
    std::u16string result =
        text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
             : u"(null)";
    SysFreeString(text);
    return result;
}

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

LONG state_of(IAccessible* object, LONG id) {
    VARIANT state{};
    return SUCCEEDED(object->get_accState(child(id), &state)) && state.vt == VT_I4 ? state.lVal
                                                                                   : -1;
}

struct Expected {
    LONG id;
    const char16_t* name;
    LONG role;
    const char16_t* shortcut; // nullptr: none
};

// The children in the layout's order: the keypad, then the display.
const Expected children[] = {
    {1, u"1", ROLE_SYSTEM_PUSHBUTTON, u"1"},
    {2, u"2", ROLE_SYSTEM_PUSHBUTTON, u"2"},
    {3, u"3", ROLE_SYSTEM_PUSHBUTTON, u"3"},
    {4, u"Plus", ROLE_SYSTEM_PUSHBUTTON, u"+"},
    {5, u"Equals", ROLE_SYSTEM_PUSHBUTTON, u"Enter"},
    {6, u"4", ROLE_SYSTEM_PUSHBUTTON, u"4"},
    {7, u"5", ROLE_SYSTEM_PUSHBUTTON, u"5"},
    {8, u"6", ROLE_SYSTEM_PUSHBUTTON, u"6"},
    {9, u"Minus", ROLE_SYSTEM_PUSHBUTTON, u"-"},
    {10, u"Backspace", ROLE_SYSTEM_PUSHBUTTON, u"Backspace"},
    {11, u"7", ROLE_SYSTEM_PUSHBUTTON, u"7"},
    {12, u"8", ROLE_SYSTEM_PUSHBUTTON, u"8"},
    {13, u"9", ROLE_SYSTEM_PUSHBUTTON, u"9"},
    {14, u"Multiply", ROLE_SYSTEM_PUSHBUTTON, u"*"},
    {15, u"Clear entry", ROLE_SYSTEM_PUSHBUTTON, u"Escape"},
    {16, u"0", ROLE_SYSTEM_PUSHBUTTON, u"0"},
    {17, u"Comma", ROLE_SYSTEM_PUSHBUTTON, u","},
    {18, u"Divide", ROLE_SYSTEM_PUSHBUTTON, u"/"},
    {19, u"Clear", ROLE_SYSTEM_PUSHBUTTON, nullptr},
    {20, u"Display", ROLE_SYSTEM_TEXT, nullptr},
};
constexpr LONG display_id = 20;

class Accessible : public ApartmentWindow {
  protected:
    // The client object, as a screen reader gets it.
    Held<IAccessible> client() {
        Held<IAccessible> object;
        EXPECT_EQ(AccessibleObjectFromWindow(form(), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(object.out())),
                  S_OK);
        return object;
    }

    RECT screen_bounds(std::size_t control) const {
        const forms::Bounds& b = Quantora->controls()[control]->bounds();
        RECT r{b.left, b.top, b.left + b.width, b.top + b.height};
        MapWindowPoints(form(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The children's names, roles, shortcuts and places, at whatever resolution this runs.
    void check_children() {
        Held<IAccessible> object = client();
        ASSERT_NE(object.get(), nullptr);
        LONG count = 0;
        ASSERT_EQ(object->get_accChildCount(&count), S_OK);
        ASSERT_EQ(count, 20);
        VARIANT listed[20]{};
        LONG obtained = 0;
        ASSERT_EQ(AccessibleChildren(object.get(), 0, 20, listed, &obtained), S_OK);
        ASSERT_EQ(obtained, 20);
        for (const Expected& want : children) {
            SCOPED_TRACE(static_cast<int>(want.id));
            const VARIANT& item = listed[want.id - 1];
            EXPECT_EQ(item.vt, VT_I4) << "a simple element";
            EXPECT_EQ(item.lVal, want.id);
            EXPECT_EQ(name_of(object.get(), want.id), want.name);
            VARIANT role{};
            EXPECT_EQ(object->get_accRole(child(want.id), &role), S_OK);
            EXPECT_EQ(role.vt, VT_I4);
            EXPECT_EQ(role.lVal, want.role);
            BSTR shortcut = nullptr;
            const HRESULT found = object->get_accKeyboardShortcut(child(want.id), &shortcut);
            EXPECT_EQ(take(shortcut), want.shortcut ? want.shortcut : u"(null)");
            EXPECT_EQ(found, want.shortcut ? S_OK : S_FALSE);
            LONG x = 0, y = 0, w = 0, h = 0;
            EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(want.id)), S_OK);
            RECT drawn = screen_bounds(static_cast<std::size_t>(want.id - 1));
            if (want.id == display_id) {
                GetWindowRect(display(), &drawn);
            }
            EXPECT_EQ(x, drawn.left);
            EXPECT_EQ(y, drawn.top);
            EXPECT_EQ(w, drawn.right - drawn.left);
            EXPECT_EQ(h, drawn.bottom - drawn.top);
        }
        EXPECT_EQ(name_of(object.get(), CHILDID_SELF), u"Quantora");
        EXPECT_EQ(value_of(object.get(), CHILDID_SELF), u"0");
        EXPECT_EQ(value_of(object.get(), display_id), u"0");
        VARIANT role{};
        EXPECT_EQ(object->get_accRole(child(CHILDID_SELF), &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
        BSTR none = nullptr;
        EXPECT_EQ(object->get_accName(child(21), &none), E_INVALIDARG);
        EXPECT_EQ(none, nullptr);
    }

    // Presses a button as a screen reader's user does: found at its place, then its default
    // action.
    void press(IAccessible* object, LONG id) {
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
        RECT r = screen_bounds(static_cast<std::size_t>(want.id - 1));
        VARIANT hit{};
        EXPECT_EQ(object->accHitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2, &hit), S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, want.id);
    }
    // Between buttons, and beside the display: the client area itself.
    const POINT gaps[] = {{46, 40}, {20, 60}, {212, 20}, {4, 100}, {210, 150}};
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
    EXPECT_EQ(object->accHitTest(window.left - 5, window.top - 5, &outside), S_FALSE);
    EXPECT_EQ(outside.vt, VT_EMPTY);

    // From the screen, as a reader follows the pointer.
    RECT equals = screen_bounds(4);
    Held<IAccessible> found;
    VARIANT id{};
    ASSERT_EQ(AccessibleObjectFromPoint(POINT{equals.left + 3, equals.top + 3}, found.out(), &id),
              S_OK);
    EXPECT_EQ(name_of(found.get(), id.vt == VT_I4 ? id.lVal : -1), u"Equals");
}

TEST_F(Accessible, NavigatesInLayoutOrderAndByPlace) {
    Held<IAccessible> object = client();
    const struct {
        LONG from;
        LONG direction;
        LONG to; // CHILDID_SELF: nothing there
    } cases[] = {
        {CHILDID_SELF, NAVDIR_FIRSTCHILD, 1},
        {CHILDID_SELF, NAVDIR_LASTCHILD, display_id},
        {1, NAVDIR_NEXT, 2},
        {19, NAVDIR_NEXT, display_id},
        {display_id, NAVDIR_NEXT, CHILDID_SELF},
        {1, NAVDIR_PREVIOUS, CHILDID_SELF},
        {1, NAVDIR_RIGHT, 2},
        {5, NAVDIR_RIGHT, CHILDID_SELF},
        {5, NAVDIR_LEFT, 4},
        {1, NAVDIR_DOWN, 6},
        {11, NAVDIR_DOWN, 16}, // 7 to the wide 0
        {12, NAVDIR_DOWN, 16}, // 8 too
        {16, NAVDIR_UP, 11},
        {16, NAVDIR_RIGHT, 17},
        {5, NAVDIR_DOWN, 10},
        {1, NAVDIR_UP, display_id},
        {display_id, NAVDIR_DOWN, 3}, // the button below the display's middle
        {19, NAVDIR_DOWN, CHILDID_SELF},
        {3, NAVDIR_FIRSTCHILD, CHILDID_SELF},
    };
    for (const auto& c : cases) {
        VARIANT end{};
        const HRESULT result = object->accNavigate(c.direction, child(c.from), &end);
        if (c.to == CHILDID_SELF) {
            EXPECT_EQ(result, S_FALSE) << c.from << " " << c.direction;
            EXPECT_EQ(end.vt, VT_EMPTY);
        } else {
            EXPECT_EQ(result, S_OK) << c.from << " " << c.direction;
            EXPECT_EQ(end.vt, VT_I4);
            EXPECT_EQ(end.lVal, c.to) << c.from << " " << c.direction;
        }
    }
}

TEST_F(Accessible, DefaultActionsComputeAsClicksDo) {
    Held<IAccessible> object = client();
    BSTR action = nullptr;
    ASSERT_EQ(object->get_accDefaultAction(child(5), &action), S_OK);
    EXPECT_EQ(take(action), u"Press");
    EXPECT_EQ(object->accDoDefaultAction(child(display_id)), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object->accDoDefaultAction(child(0)), DISP_E_MEMBERNOTFOUND);

    for (const LONG id : {1, 4, 2, 5}) { // 1 + 2 =
        press(object.get(), id);
    }
    ASSERT_TRUE(wait_for([&] { return display_text() == u"3"; }));
    EXPECT_EQ(value_of(object.get(), CHILDID_SELF), u"3");
    EXPECT_EQ(value_of(object.get(), display_id), u"3");

    // A failing click brings its box as a mouse click does, and the caller does not wait.
    press(object.get(), 15); // CE
    press(object.get(), 10); // Backspace: the display is empty
    press(object.get(), 4);  // Plus
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    EXPECT_EQ(catcher->boxes[0].text, u"'' is not a valid floating point value.");
}

TEST_F(Accessible, ReportsHotAndPressedAndAnnouncesTheirChanges) {
    struct Seen {
        DWORD event;
        LONG object;
        LONG child;
    };
    static std::vector<Seen>* events = nullptr;
    std::vector<Seen> seen;
    events = &seen;
    SetCursorPos(0, 0);
    settle();
    static HWND watched = nullptr;
    watched = form();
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
        return state_of(object.get(), 7) & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED);
    };
    real_move_to(centre(*Quantora->Sbt5));
    ASSERT_TRUE(wait_for([&] { return state_of_five() == STATE_SYSTEM_HOTTRACKED; }));
    real_button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(wait_for([&] { return state_of_five() == STATE_SYSTEM_PRESSED; }));
    EXPECT_EQ(state_of(object.get(), 8) & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED), 0);
    real_button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"785"; }));
    settle();
    EXPECT_EQ(state_of_five(), STATE_SYSTEM_HOTTRACKED);
    std::size_t changes_of_five = 0;
    for (const Seen& s : seen) {
        changes_of_five += s.event == EVENT_OBJECT_STATECHANGE && s.child == 7 ? 1 : 0;
    }
    EXPECT_EQ(changes_of_five, 3u) << "hot, pressed, released";

    UnhookWinEvent(hook);
    events = nullptr;
}

// The availability of "9" as read on each change of its state announced while this lives.
struct AvailabilityHeard {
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
                if (heard && hwnd == watched && id == OBJID_CLIENT && element == 13) {
                    heard->push_back((state_of(object, 13) & STATE_SYSTEM_UNAVAILABLE) == 0);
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
    const AvailabilityHeard nine(form(), object.get());
    ASSERT_NE(nine.hook, nullptr);
    LONG state_while_open = 0;
    HRESULT pressed_while_open = E_UNEXPECTED;
    catcher->while_open = [&](HWND) {
        state_while_open = state_of(object.get(), 13);
        pressed_while_open = object->accDoDefaultAction(child(13)); // 9
    };
    post_chars(form(), u"1/0=");
    ASSERT_TRUE(wait_for([&] { return catcher->boxes.size() == 1 && !main->input_blocked(); }));
    settle();
    EXPECT_EQ(state_while_open & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(pressed_while_open, S_OK) << "taken, as a click is, and dropped";
    EXPECT_EQ(display_text(), u"0");
    EXPECT_EQ(state_of(object.get(), 13) & STATE_SYSTEM_UNAVAILABLE, 0);
    // The change is announced both ways: unavailable as the box came, available once it went.
    ASSERT_TRUE(wait_for([&] { return nine.available.size() >= 2; }));
    EXPECT_EQ(nine.available, (std::vector<bool>{false, true}));
    press(object.get(), 13);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"9"; }));
}

TEST_F(Accessible, AnswersAClientOnAnotherThread) {
    std::atomic<bool> done = false;
    LONG count = 0;
    std::u16string name;
    HRESULT pressed = E_UNEXPECTED;
    const HWND window = form();
    std::thread client_thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            Held<IAccessible> remote;
            if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(remote.out())))) {
                remote->get_accChildCount(&count);
                name = name_of(remote.get(), 15);
                pressed = remote->accDoDefaultAction(child(16)); // 0
                pressed = SUCCEEDED(pressed) ? remote->accDoDefaultAction(child(3)) : pressed;
            }
        }
        CoUninitialize();
        done = true;
    });
    const bool finished = wait_for([&] { return done.load(); }, 10s);
    client_thread.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(name, u"Clear entry");
    EXPECT_EQ(pressed, S_OK);
    ASSERT_TRUE(wait_for([&] { return display_text() == u"3"; })) << "0 then 3";
}

TEST_F(Accessible, FailsCleanlyOnceTheWindowIsGone) {
    Held<IAccessible> object = client();
    Held<IDispatch> parent;
    EXPECT_EQ(object->get_accParent(parent.out()), S_OK);
    EXPECT_NE(parent.get(), nullptr);
    parent.reset();
    ASSERT_EQ(forms::win32::FormAccessible::live_objects(), 1);

    application.reset();
    Quantora = nullptr;
    main = nullptr;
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
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0);
}

TEST_F(Accessible, AProxyOnAnotherThreadFailsCleanlyOnceTheWindowIsGone) {
    std::atomic<int> stage = 0;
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
    stage = stage == 1 ? 2 : stage.load();
    // The call still reaches this thread's apartment, which answers it without the object.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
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
    ASSERT_EQ(AccessibleObjectFromWindow(form(), static_cast<DWORD>(OBJID_WINDOW),
                                         __uuidof(IAccessible),
                                         reinterpret_cast<void**>(window_object.out())),
              S_OK);
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0) << "only the client area is ours";
}

} // namespace

// At 120 and 144 pixels per inch (see with_dpi.sh): the children where they are drawn.
using DpiAccessible = Accessible;
TEST_F(DpiAccessible, DescribesEveryChildWhereItIsDrawn) {
    check_children();
}

} // namespace gui
