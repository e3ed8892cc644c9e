// A screen reader's view of a running Quantora window, from another process, for the
// end-to-end test: the tree of the client object (names, roles, places at 96 pixels per
// inch), 1 + 2 = pressed by hit test and default action alone, the new result read from the
// event that announces it, and the calls after the window has gone. A watchdog ends the
// process if anything hangs.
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

// Where the layout puts each child at 96 pixels per inch, in client coordinates.
const Place places[20] = {
    {8, 35, 37, 22},  {48, 35, 37, 22},  {89, 35, 37, 22},   {128, 35, 37, 22},  {169, 35, 37, 22},
    {8, 65, 37, 22},  {48, 65, 37, 22},  {89, 65, 37, 22},   {128, 65, 37, 22},  {169, 65, 37, 22},
    {8, 93, 37, 22},  {48, 93, 37, 22},  {89, 93, 37, 22},   {128, 93, 37, 22},  {169, 93, 37, 22},
    {8, 121, 77, 22}, {89, 121, 37, 22}, {128, 121, 37, 22}, {169, 121, 37, 22}, {8, 8, 200, 21},
};

std::wstring announced; // the value read when the last value or live-region event came

HWND watched = nullptr;
int events_seen = 0;

void CALLBACK on_event(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG id, DWORD, DWORD) {
    if (window != watched) {
        return;
    }
    ++events_seen;
    IAccessible* source = nullptr;
    VARIANT element{};
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                            static_cast<DWORD>(id), &source, &element))) {
        BSTR value = nullptr;
        if (SUCCEEDED(source->get_accValue(element, &value))) {
            announced = take(value);
        }
        source->Release();
    }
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

    // The tree.
    LONG count = 0;
    client->get_accChildCount(&count);
    if (count != 20) {
        fail("children", count);
    }
    std::set<std::wstring> names;
    int buttons = 0;
    for (LONG id = 1; id <= count && id <= 20; ++id) {
        BSTR name = nullptr;
        client->get_accName(child(id), &name);
        const std::wstring text = take(name);
        VARIANT role{};
        client->get_accRole(child(id), &role);
        LONG x = 0, y = 0, w = 0, h = 0;
        client->accLocation(&x, &y, &w, &h, child(id));
        std::printf("%2ld %-12ls role %2ld at %3ld,%3ld %3ldx%2ld\n", id, text.c_str(), role.lVal,
                    x - origin.x, y - origin.y, w, h);
        if (text.empty() || !names.insert(text).second) {
            fail("name missing or not unique", id);
        }
        buttons += role.lVal == ROLE_SYSTEM_PUSHBUTTON ? 1 : 0;
        const Place& p = places[id - 1];
        const bool display = id == 20;
        // The display's height follows its font; its box is a window of its own.
        if (x - origin.x != p.left || y - origin.y != p.top || w != p.width ||
            (!display && h != p.height)) {
            fail("not where it is drawn", id);
        }
        if (display && role.lVal != ROLE_SYSTEM_TEXT) {
            fail("the display is no text", role.lVal);
        }
    }
    if (buttons != 19) {
        fail("push buttons", buttons);
    }
    BSTR value = nullptr;
    client->get_accValue(child(20), &value);
    if (take(value) != L"0") {
        fail("the display's value is not 0");
    }

    // 1 + 2 = by hit test and default action alone.
    for (const LONG id : {1, 4, 2, 5}) {
        const Place& p = places[id - 1];
        VARIANT hit{};
        const POINT at{origin.x + p.left + p.width / 2, origin.y + p.top + p.height / 2};
        if (client->accHitTest(at.x, at.y, &hit) != S_OK || hit.vt != VT_I4 || hit.lVal != id) {
            fail("hit test", id);
            continue;
        }
        IAccessible* from_point = nullptr;
        VARIANT pointed{};
        if (FAILED(AccessibleObjectFromPoint(at, &from_point, &pointed)) || !from_point) {
            fail("nothing at the point", id);
            continue;
        }
        const HRESULT pressed = from_point->accDoDefaultAction(pointed);
        from_point->Release();
        if (pressed != S_OK) {
            fail("default action", pressed);
        }
    }
    if (!pump_until([] { return announced == L"3"; }, 10000)) {
        std::printf("last announced: '%ls'\n", announced.c_str());
        fail("the result 3 was not announced");
    } else {
        std::printf("announced: %ls (%d events)\n", announced.c_str(), events_seen);
    }
    value = nullptr;
    client->get_accValue(child(CHILDID_SELF), &value);
    if (take(value) != L"3") {
        fail("the window's value is not 3");
    }

    // Closed under the client's hands: its calls fail, nothing hangs.
    PostMessageW(window, WM_CLOSE, 0, 0);
    pump_until([&] { return !IsWindow(window); }, 10000);
    count = -1;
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
