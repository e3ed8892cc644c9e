// A screen reader's view of a running Quantora window, from another process, for the
// end-to-end test: the tree of the client object in reading order (names, roles, places at
// 96 pixels per inch) as listed and as navigated, 1 2 + 3 = pressed by hit test and default
// action alone with each press heard once on each event that announces it, the failing
// default action while a box is up, and the calls after the window has gone. A watchdog ends
// the process if anything hangs.
//
//   msaa_client check     exit status 0 when all holds; each failure printed
//                         3 when the watchdog ran out
#include <windows.h>

#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "keypad_table.h"

namespace {

constexpr DWORD watchdog_ms = 30000;
int failures = 0;

void fail(const char* what, long detail = 0) {
    std::printf("FAIL: %s (%ld)\n", what, detail);
    ++failures;
}

VARIANT child(LONG id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::wstring take(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return result;
}

struct Place {
    LONG left, top, width, height;
};

struct Child {
    std::wstring name;
    Place place; // where the layout puts it at 96 pixels per inch, in client coordinates
};

// The children in reading order, ids 1 onwards: the display, then the keypad row by row.
const std::vector<Child>& children() {
    static const std::vector<Child> list = [] {
        std::vector<Child> made;
        for (const keypad_table::Row& row : keypad_table::rows()) {
            // The names are ASCII.
            made.push_back({std::wstring(row.spoken.begin(), row.spoken.end()),
                            {row.left, row.top, row.width, row.height}});
        }
        return made;
    }();
    return list;
}
constexpr LONG display_id = 1;

LONG child_count() {
    return static_cast<LONG>(children().size());
}

// The id of the child of that name.
LONG id_named(const wchar_t* name) {
    for (LONG id = 1; id <= child_count(); ++id) {
        if (children()[static_cast<std::size_t>(id - 1)].name == name) {
            return id;
        }
    }
    return -1;
}

// Each value or live-region event of the window's client object, with the value read as it
// came.
struct Heard {
    DWORD event;
    LONG child;
    std::wstring value;
};
std::vector<Heard> heard;

HWND watched = nullptr;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD,
                       DWORD) {
    if (window != watched || object != OBJID_CLIENT ||
        (event != EVENT_OBJECT_VALUECHANGE && event != EVENT_OBJECT_LIVEREGIONCHANGED)) {
        return;
    }
    Heard item{event, id, L"(unread)"};
    IAccessible* source = nullptr;
    VARIANT element{};
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                            static_cast<DWORD>(id), &source, &element))) {
        BSTR value = nullptr;
        if (SUCCEEDED(source->get_accValue(element, &value))) {
            item.value = take(value);
        }
        source->Release();
    }
    heard.push_back(item);
}

template <class Condition> bool pump_until(Condition condition, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

std::wstring value_of(IAccessible* client, LONG id) {
    BSTR value = nullptr;
    client->get_accValue(child(id), &value);
    return take(value);
}

LONG state_of(IAccessible* client, LONG id) {
    VARIANT state{};
    return SUCCEEDED(client->get_accState(child(id), &state)) && state.vt == VT_I4 ? state.lVal
                                                                                   : -1;
}

// The message box that the window owns, or nullptr.
HWND box_of(HWND window) {
    struct Search {
        HWND owner;
        HWND found;
    } search{window, nullptr};
    EnumWindows(
        [](HWND candidate, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            wchar_t name[16] = {};
            GetClassNameW(candidate, name, 16);
            if (GetWindow(candidate, GW_OWNER) == s->owner && std::wstring(name) == L"#32770" &&
                IsWindowVisible(candidate)) {
                s->found = candidate;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The children as listed, with their names, roles and places.
void check_tree(IAccessible* client, POINT origin) {
    LONG count = 0;
    client->get_accChildCount(&count);
    if (count != child_count()) {
        fail("children", count);
    }
    std::vector<VARIANT> listed(children().size());
    LONG obtained = 0;
    if (AccessibleChildren(client, 0, child_count(), listed.data(), &obtained) != S_OK ||
        obtained != child_count()) {
        fail("children listed", obtained);
    }
    std::set<std::wstring> names;
    int buttons = 0;
    for (LONG i = 0; i < obtained; ++i) {
        const VARIANT& item = listed[static_cast<std::size_t>(i)];
        const LONG id = item.vt == VT_I4 ? item.lVal : -1;
        if (id != i + 1) {
            fail("listed out of order", i);
            continue;
        }
        BSTR name = nullptr;
        client->get_accName(child(id), &name);
        const std::wstring text = take(name);
        VARIANT role{};
        client->get_accRole(child(id), &role);
        LONG x = 0, y = 0, w = 0, h = 0;
        client->accLocation(&x, &y, &w, &h, child(id));
        std::printf("%2ld %-12ls role %2ld at %3ld,%3ld %3ldx%2ld\n", id, text.c_str(), role.lVal,
                    x - origin.x, y - origin.y, w, h);
        const Child& want = children()[static_cast<std::size_t>(id - 1)];
        if (text != want.name || !names.insert(text).second) {
            fail("not in reading order, or its name not unique", id);
        }
        buttons += role.lVal == ROLE_SYSTEM_PUSHBUTTON ? 1 : 0;
        const bool display = id == display_id;
        // The display's height follows its font; its box is a window of its own.
        const Place& p = want.place;
        if (x - origin.x != p.left || y - origin.y != p.top || w != p.width ||
            (!display && h != p.height)) {
            fail("not where it is drawn", id);
        }
        if (display && role.lVal != ROLE_SYSTEM_TEXT) {
            fail("the display is no text", role.lVal);
        }
    }
    if (buttons != child_count() - 1) {
        fail("push buttons", buttons);
    }
    if (value_of(client, display_id) != L"0") {
        fail("the display's value is not 0");
    }
}

// Next from the first child to the end, previous from the last one back to the first.
void check_navigation(IAccessible* client) {
    const struct {
        LONG start, onward;
        LONG first;
        LONG step;
    } walks[] = {{NAVDIR_FIRSTCHILD, NAVDIR_NEXT, 1, 1},
                 {NAVDIR_LASTCHILD, NAVDIR_PREVIOUS, child_count(), -1}};
    for (const auto& walk : walks) {
        VARIANT at{};
        HRESULT result = client->accNavigate(walk.start, child(CHILDID_SELF), &at);
        LONG expected = walk.first;
        int reached = 0;
        while (result == S_OK && at.vt == VT_I4 && reached <= child_count()) {
            if (at.lVal != expected) {
                fail("navigation out of reading order", at.lVal);
                break;
            }
            ++reached;
            expected += walk.step;
            result = client->accNavigate(walk.onward, child(at.lVal), &at);
        }
        if (reached != child_count() || result != S_FALSE) {
            fail("navigation did not walk all the children to the end", reached);
        }
    }
    VARIANT below{};
    if (client->accNavigate(NAVDIR_DOWN, child(display_id), &below) != S_OK || below.vt != VT_I4 ||
        below.lVal != id_named(L"3")) {
        fail("down from the display is not 3", below.lVal);
    }
}

// Presses a button by hit test at its place and the default action of what is found there.
HRESULT press(IAccessible* client, POINT origin, LONG id) {
    const Place& p = children()[static_cast<std::size_t>(id - 1)].place;
    VARIANT hit{};
    const POINT at{origin.x + p.left + p.width / 2, origin.y + p.top + p.height / 2};
    if (client->accHitTest(at.x, at.y, &hit) != S_OK || hit.vt != VT_I4 || hit.lVal != id) {
        fail("hit test", id);
        return E_UNEXPECTED;
    }
    IAccessible* from_point = nullptr;
    VARIANT pointed{};
    if (FAILED(AccessibleObjectFromPoint(at, &from_point, &pointed)) || !from_point) {
        fail("nothing at the point", id);
        return E_UNEXPECTED;
    }
    const HRESULT pressed = from_point->accDoDefaultAction(pointed);
    from_point->Release();
    return pressed;
}

// 1 2 + 3 = pressed by default action: each press is heard once on each of the three events,
// with the text then shown, also one that leaves the display as it was.
void check_announcements(IAccessible* client, POINT origin) {
    const struct {
        const wchar_t* button;
        const wchar_t* display;
    } steps[] = {
        {L"1", L"1"},                    // from "0": cleared, then written
        {L"2", L"12"}, {L"Plus", L"12"}, // no operator was pending: the display is not written
        {L"3", L"3"},  {L"Equals", L"15"},
    };
    const struct {
        DWORD event;
        LONG child;
    } kinds[] = {{EVENT_OBJECT_VALUECHANGE, CHILDID_SELF},
                 {EVENT_OBJECT_VALUECHANGE, display_id},
                 {EVENT_OBJECT_LIVEREGIONCHANGED, display_id}};
    for (const auto& step : steps) {
        heard.clear();
        const HRESULT pressed = press(client, origin, id_named(step.button));
        if (pressed != S_OK) {
            fail("default action", pressed);
            continue;
        }
        // A call after the press is answered after the click has run: the window's queue
        // takes both in turn.
        if (!pump_until([&] { return value_of(client, CHILDID_SELF) == step.display; }, 10000)) {
            fail("the display did not show the result", id_named(step.button));
        }
        // Then every event of the press has come once a quiet time after the awaited ones has.
        pump_until([&] { return heard.size() >= 3; }, 5000);
        pump_until([] { return false; }, 300);
        std::printf("%-6ls heard %zu:", step.button, heard.size());
        for (const Heard& item : heard) {
            std::printf(" %04lx/%ld '%ls'", item.event & 0xFFFF, item.child, item.value.c_str());
        }
        std::printf("\n");
        for (const auto& kind : kinds) {
            int count = 0;
            for (const Heard& item : heard) {
                if (item.event == kind.event && item.child == kind.child) {
                    ++count;
                    if (item.value != step.display) {
                        fail("announced with another text", id_named(step.button));
                    }
                }
            }
            if (count != 1) {
                fail("announcements of one kind for one press", count);
            }
        }
        if (heard.size() != 3u) {
            fail("announcements for one press", static_cast<long>(heard.size()));
        }
    }
}

// While the box of a division by zero is up, the buttons are unavailable and their default
// action fails; once it has gone they work again.
void check_press_under_a_box(IAccessible* client, POINT origin, HWND window) {
    for (const wchar_t* button : {L"Divide", L"0", L"Equals"}) {
        const HRESULT pressed = press(client, origin, id_named(button));
        if (pressed != S_OK) {
            fail("default action before the box", pressed);
        }
    }
    HWND box = nullptr;
    if (!pump_until([&] { return (box = box_of(window)) != nullptr; }, 10000)) {
        fail("no box for the division by zero");
        return;
    }
    const LONG nine = id_named(L"9");
    if ((state_of(client, nine) & STATE_SYSTEM_UNAVAILABLE) == 0) {
        fail("9 is available under the box", state_of(client, nine));
    }
    BSTR action = nullptr;
    if (client->get_accDefaultAction(child(nine), &action) != S_OK || take(action) != L"Press") {
        fail("9 has no default action under the box");
    }
    const HRESULT under_box = client->accDoDefaultAction(child(nine));
    std::printf("Press under the box: 0x%08lx\n", static_cast<unsigned long>(under_box));
    if (under_box != E_FAIL) {
        fail("Press under the box did not fail with E_FAIL", under_box);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (!pump_until(
            [&] {
                return !IsWindow(box) && (state_of(client, nine) & STATE_SYSTEM_UNAVAILABLE) == 0;
            },
            10000)) {
        fail("the box did not go, or 9 stayed unavailable");
    }
    if (value_of(client, CHILDID_SELF) != L"0") {
        fail("something ran under the box");
    }
    if (press(client, origin, nine) != S_OK ||
        !pump_until([&] { return value_of(client, CHILDID_SELF) == L"9"; }, 10000)) {
        fail("9 does not work once the box has gone");
    }
}

int check(HWND window) {
    // Every process's events: under Wine a hook for one process id gets none from it.
    watched = window;
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                        &on_event, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        fail("no event hook");
    }
    IAccessible* client = nullptr;
    const HRESULT got =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&client));
    if (FAILED(got) || !client) {
        fail("no client object", got);
        return 1;
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);

    check_tree(client, origin);
    check_navigation(client);
    check_announcements(client, origin);
    check_press_under_a_box(client, origin, window);

    // Closed under the client's hands: its calls fail, nothing hangs.
    PostMessageW(window, WM_CLOSE, 0, 0);
    pump_until([&] { return !IsWindow(window); }, 10000);
    LONG count = -1;
    const HRESULT after = client->get_accChildCount(&count);
    std::printf("after the window has gone: 0x%08lx\n", static_cast<unsigned long>(after));
    if (SUCCEEDED(after)) {
        fail("a call succeeded after the window had gone", count);
    }
    client->Release();
    if (hook) {
        UnhookWinEvent(hook);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 || std::wstring(argv[1]) != L"check") {
        return 2;
    }
    std::thread([] {
        Sleep(watchdog_ms);
        std::printf("watchdog: the client did not finish in time\n");
        std::fflush(stdout);
        ExitProcess(3);
    }).detach();
    const HWND window = FindWindowW(L"TQUANTORA", nullptr);
    if (!window) {
        std::printf("FAIL: no window\n");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = check(window);
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
