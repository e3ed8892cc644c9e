// The real window under a long stream of random input in one process: clicks, drags off a
// button, right and middle clicks, characters to the window and to the display, editing
// keys, focus changes and settings changes, with every box that comes up dismissed, while a
// screen reader's client is attached: it hears every event, reads what each one is about, and
// presses buttons and reads the tree itself. Bounded in time. Afterwards the window still
// answers and computes, and its windows, GDI objects and private bytes have not grown beyond
// a small constant.
#include <windows.h>

#include <oleacc.h>
#include <psapi.h>

#include <random>
#include <vector>

#include "forms/win32/accessible.h"
#include "gui_support.h"

namespace gui {
namespace {

constexpr int events = 20000;
constexpr int batch = 40;
constexpr auto time_limit = 240s;

struct Resources {
    long long user_objects;
    long long gdi_in_use;
    long long private_bytes;
};

// GetGuiResources where the system has it. Wine has not: there the windows of this thread,
// and the GDI objects in use as what its table of 65536 handles has no room for.
long long gdi_in_use() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (reported != 0) {
        return reported;
    }
    constexpr long long table = 65536;
    std::vector<HBRUSH> brushes;
    while (brushes.size() < table) {
        const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        if (!brush) {
            break;
        }
        brushes.push_back(brush);
    }
    for (const HBRUSH brush : brushes) {
        DeleteObject(brush);
    }
    return table - static_cast<long long>(brushes.size());
}

BOOL CALLBACK count_window(HWND window, LPARAM count) {
    ++*reinterpret_cast<long long*>(count);
    EnumChildWindows(window, &count_window, count);
    return TRUE;
}

long long user_objects() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (reported != 0) {
        return reported;
    }
    long long count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &count_window, reinterpret_cast<LPARAM>(&count));
    return count;
}

long long private_bytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Wine leaves PrivateUsage at 0 and counts the private commit in PagefileUsage.
    return static_cast<long long>(counters.PrivateUsage ? counters.PrivateUsage
                                                        : counters.PagefileUsage);
}

Resources measure() {
    return {user_objects(), gdi_in_use(), private_bytes()};
}

VARIANT child(LONG id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// What a screen reader does on each event of the window: reads the value and state of the
// element the event is about. Through the object it holds: under Wine 8.0 each request of an
// object (LresultFromObject, then ObjectFromLresult) keeps about 2 KB for good, the same with
// Wine's own standard object, which would hide any growth of ours.
IAccessible* held = nullptr;
HWND watched = nullptr;
long events_read = 0;

void CALLBACK on_event(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG id, DWORD, DWORD) {
    if (window != watched || object != OBJID_CLIENT || !held) {
        return;
    }
    BSTR value = nullptr;
    if (SUCCEEDED(held->get_accValue(child(id), &value))) {
        SysFreeString(value);
    }
    VARIANT state{};
    if (SUCCEEDED(held->get_accState(child(id), &state))) {
        ++events_read;
    }
}

// A screen reader's client of the window on this thread, with its event hook; detached at
// the end of its scope.
struct Client {
    explicit Client(HWND form) {
        watched = form;
        hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                               &on_event, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object));
        held = object;
    }
    ~Client() {
        if (hook) {
            UnhookWinEvent(hook);
        }
        if (object) {
            object->Release();
        }
        watched = nullptr;
        held = nullptr;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // One call of the client's own: a button found by hit test at the point (client
    // coordinates) and pressed by its default action, or a child's name or the window's
    // value read.
    void use(HWND form, POINT at, std::size_t which, LONG id) const {
        if (which == 0) {
            ClientToScreen(form, &at);
            VARIANT hit{};
            if (object->accHitTest(at.x, at.y, &hit) == S_OK && hit.vt == VT_I4) {
                object->accDoDefaultAction(hit);
            }
            return;
        }
        BSTR text = nullptr;
        if (SUCCEEDED(which == 1 ? object->get_accName(child(id), &text)
                                 : object->get_accValue(child(CHILDID_SELF), &text))) {
            SysFreeString(text);
        }
    }

    HWINEVENTHOOK hook = nullptr;
    IAccessible* object = nullptr;
};

using Soak = ApartmentWindow;

TEST_F(Soak, RandomInputLeavesTheWindowWorkingWithoutGrowth) {
    std::mt19937 random(20261222);
    const std::u16string keys = u"0123456789+-*/,.=\r\b\x1b"
                                u"aZ \t\x03\x16\x7f"
                                u"\u00e9E";
    const auto& controls = Quantora->controls();
    std::vector<const forms::SpeedButton*> buttons;
    for (const auto& control : controls) {
        if (const auto* button = dynamic_cast<const forms::SpeedButton*>(control.get())) {
            buttons.push_back(button);
        }
    }
    const UINT editing_keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_DELETE, VK_TAB, VK_BACK};
    const HWND edit = display();
    auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    auto at = [&](const forms::SpeedButton* button) {
        const POINT p = centre(*button);
        return MAKELPARAM(p.x, p.y);
    };

    const Client client(form());
    ASSERT_NE(client.hook, nullptr);
    ASSERT_NE(client.object, nullptr);

    auto post_random_event = [&] {
        const std::size_t kind = pick(100);
        if (kind < 34) {
            post_click(*buttons[pick(buttons.size())]);
        } else if (kind < 40) {
            client.use(form(), centre(*buttons[pick(buttons.size())]), pick(3),
                       static_cast<LONG>(1 + pick(controls.size())));
        } else if (kind < 75) {
            PostMessageW(pick(2) ? form() : edit, WM_CHAR, keys[pick(keys.size())], 1);
        } else if (kind < 80) {
            PostMessageW(form(), WM_CHAR, static_cast<WPARAM>(pick(0x10000)), 1);
        } else if (kind < 85) {
            // Pressed on one button, released over another: no click.
            PostMessageW(form(), WM_LBUTTONDOWN, MK_LBUTTON, at(buttons[pick(buttons.size())]));
            PostMessageW(form(), WM_MOUSEMOVE, MK_LBUTTON, at(buttons[pick(buttons.size())]));
            PostMessageW(form(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        } else if (kind < 89) {
            const UINT down = pick(2) ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            const LPARAM where = at(buttons[pick(buttons.size())]);
            PostMessageW(form(), down, 0, where);
            PostMessageW(form(), down + 1, 0, where);
        } else if (kind < 93) {
            post_key(edit, editing_keys[pick(std::size(editing_keys))]);
        } else if (kind < 96) {
            PostMessageW(form(), WM_MOUSEMOVE, 0, at(buttons[pick(buttons.size())]));
        } else if (kind < 98) {
            PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        } else if (kind < 99) {
            SetFocus(form());
        } else {
            PostMessageW(application->handle(), WM_SETTINGCHANGE, 0,
                         reinterpret_cast<LPARAM>(L"intl"));
        }
    };
    auto run = [&](int count) {
        for (int i = 0; i < count; i += batch) {
            for (int j = 0; j < batch; ++j) {
                post_random_event();
            }
            settle();
            if (HasFatalFailure()) {
                return;
            }
        }
    };

    // Warm-up: first boxes, first paints and the EDIT's buffers are in place before the
    // baseline is taken.
    run(1000);
    ASSERT_FALSE(HasFatalFailure());
    const Resources before = measure();
    const auto start = std::chrono::steady_clock::now();
    run(events);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(elapsed, time_limit);

    // Still answering, and still computing.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(form(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0);
    const std::size_t boxes_so_far = catcher->boxes.size();
    post_click(*Quantora->Sbtc);
    post_chars(form(), u"\x1b"
                       u"12+3\r");
    settle();
    EXPECT_EQ(display_text(), u"15");
    EXPECT_EQ(catcher->boxes.size(), boxes_so_far);

    const Resources after = measure();
    std::printf("soak: %d events in %.1f s, %zu boxes, %ld read by the client; windows %lld -> "
                "%lld, GDI %lld -> %lld, private bytes %lld -> %lld\n",
                events, std::chrono::duration<double>(elapsed).count(), catcher->boxes.size(),
                events_read, before.user_objects, after.user_objects, before.gdi_in_use,
                after.gdi_in_use, before.private_bytes, after.private_bytes);
    EXPECT_GT(events_read, events / 10) << "the client should have heard the window";
    EXPECT_LE(after.user_objects, before.user_objects + 2);
    EXPECT_LE(after.gdi_in_use, before.gdi_in_use + 16);
    EXPECT_LE(after.private_bytes, before.private_bytes + 4 * 1024 * 1024);
    EXPECT_GT(catcher->boxes.size(), 10u) << "the stream should have hit both boxes";
}

} // namespace
} // namespace gui
