// The real window under a long stream of random input in one process: clicks, drags off a
// button, right and middle clicks, characters to the window and to the display, editing
// keys, focus changes and settings changes, with every box that comes up dismissed. Bounded
// in time. Afterwards the window still answers and computes, and its windows, GDI objects
// and private bytes have not grown beyond a small constant.
#include <windows.h>

#include <psapi.h>

#include <random>
#include <vector>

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

using Soak = Window;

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

    auto post_random_event = [&] {
        const std::size_t kind = pick(100);
        if (kind < 40) {
            post_click(*buttons[pick(buttons.size())]);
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
    std::printf("soak: %d events in %.1f s, %zu boxes; windows %lld -> %lld, GDI %lld -> %lld, "
                "private bytes %lld -> %lld\n",
                events, std::chrono::duration<double>(elapsed).count(), catcher->boxes.size(),
                before.user_objects, after.user_objects, before.gdi_in_use, after.gdi_in_use,
                before.private_bytes, after.private_bytes);
    EXPECT_LE(after.user_objects, before.user_objects + 2);
    EXPECT_LE(after.gdi_in_use, before.gdi_in_use + 16);
    EXPECT_LE(after.private_bytes, before.private_bytes + 4 * 1024 * 1024);
    EXPECT_GT(catcher->boxes.size(), 10u) << "the stream should have hit both boxes";
}

} // namespace
} // namespace gui
