/*
 * Drives a real application window from inside the test's own thread and observes what it does.
 * Input is posted or injected, then pump_until runs the application's message handling until a
 * condition holds, so every wait also does the work it waits for. Numbered marks sent through the
 * same queue tell when earlier posted messages have been handled. Message boxes run loops of their
 * own, so a thread hook records them and a posted message inspects and dismisses them from within.
 * The fixture builds these helpers before the application and drops them after it; the remaining
 * functions capture pixels and fill the clipboard.
 */
#include "gui_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "forms/win32/accessible.h"

namespace gui {
namespace {

// The hook and the inspector are plain callbacks without a user pointer, so they find the catcher
// here. The constructor sets it and the destructor clears it, so only one catcher may exist at a
// time.
BoxCatcher* current_catcher = nullptr;
constexpr UINT inspect_box = WM_APP + 1;
constexpr UINT sentinel_mark = WM_APP + 2;

std::u16string window_text(HWND window) {
    // The buffer has one more place for the terminator, which the resize drops: for "OK", length
    // is 2, the buffer 3 and copied 2. An empty caption or a failed call gives an empty string.
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Looks at a box once its own loop runs, then dismisses it unless told to keep it.
LRESULT CALLBACK inspector_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != inspect_box || !current_catcher) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    const HWND box = reinterpret_cast<HWND>(wparam);
    // The request was posted, so the box may have closed or the list been emptied before it
    // arrives.
    if (!IsWindow(box) || current_catcher->boxes.empty()) {
        return 0;
    }
    CaughtBox& caught = current_catcher->boxes.back();
    // Read now rather than at activation, so it shows the owner's state while the box is modal.
    // Without an owner it becomes false.
    caught.owner_enabled = caught.owner && IsWindowEnabled(caught.owner);
    // A null instance yields the system's shared icon, so comparing handles below is enough to
    // recognise it.
    const HICON error = LoadIconW(nullptr, IDI_ERROR);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) {
            continue;
        }
        const std::wstring name = class_of(child);
        if (name == L"Button") {
            // The mask isolates the static control's type from its other style bits; without it an
            // added style such as SS_NOTIFY would defeat the comparison.
            ++caught.buttons;
        } else if (name == L"Static" &&
                   (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            caught.any_icon = caught.any_icon || icon != nullptr;
            caught.error_icon = caught.error_icon || icon == error;
        }
    }
    caught.ok_button = GetDlgItem(box, IDOK) != nullptr;
    if (current_catcher->while_open) {
        current_catcher->while_open(box);
    }
    // Posted rather than sent, so this procedure has returned before the box handles it and
    // closes.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

// A message-only window of a class of its own, for messages posted to the test itself.
HWND message_window(const wchar_t* class_name, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    // The result goes unchecked because the class stays registered: a second Sentinel's
    // registration fails, and its window is created from the class that the first one registered.
    RegisterClassExW(&window_class);
    return CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

HWND inspector_window() {
    static HWND window = message_window(L"QuantoraTestBoxInspector", &inspector_procedure);
    return window;
}

} // namespace

BoxCatcher::BoxCatcher() {
    // Creates the inspector before the hook exists, so that it need not be created in the middle
    // of a box's activation.
    inspector_window();
    current_catcher = this;
    // Limited to this thread, whose queue also serves the inspector; boxes of other threads are
    // not seen.
    hook_ = SetWindowsHookExW(WH_CBT, &hook, nullptr, GetCurrentThreadId());
}

BoxCatcher::~BoxCatcher() {
    UnhookWindowsHookEx(hook_);
    current_catcher = nullptr;
}

LRESULT CALLBACK BoxCatcher::hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && current_catcher) {
        const HWND window = reinterpret_cast<HWND>(wparam);
        // #32770 is the system's class for dialogs, message boxes included; other windows being
        // activated pass through unrecorded.
        if (class_of(window) == L"#32770") {
            CaughtBox box;
            box.caption = window_text(window);
            if (const HWND text = GetDlgItem(window, 0xFFFF)) {
                box.text = window_text(text);
            }
            box.owner = GetWindow(window, GW_OWNER);
            current_catcher->boxes.push_back(box);
            // At activation the box's loop is not running yet. The posted request waits in the
            // thread's queue until that loop dispatches it, and the entry must already be in the
            // list because the inspector fills in the last one.
            PostMessageW(inspector_window(), inspect_box, reinterpret_cast<WPARAM>(window), 0);
        }
    }
    // A nonzero result would forbid the activation, so the answer is left to the next hook.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

Sentinel::Sentinel() {
    handle_ = message_window(L"QuantoraTestSentinel", &procedure);
    // Messages sent during creation arrive before this pointer is set; the procedure passes those
    // to DefWindowProcW.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Sentinel::~Sentinel() {
    DestroyWindow(handle_);
}

void Sentinel::post() noexcept {
    // The mark carries its number, so an earlier mark cannot pass for the latest. After two posts
    // posted_ is 2; the first mark sets received_ to 1, and reached() turns true only with the
    // second.
    ++posted_;
    PostMessageW(handle_, sentinel_mark, posted_, 0);
}

LRESULT CALLBACK Sentinel::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == sentinel_mark) {
        if (auto* self = reinterpret_cast<Sentinel*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->received_ = static_cast<unsigned>(wparam);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool pump_until(forms::win32::Application& application, const std::function<bool()>& condition,
                std::chrono::milliseconds timeout, bool* quit) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before any message is taken, so a condition that already holds leaves the queue
        // untouched.
        if (condition()) {
            return true;
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is noted but does not end the wait; the messages behind it are still
            // handled.
            if (message.message == WM_QUIT) {
                if (quit) {
                    *quit = true;
                }
                continue;
            }
            application.process(message);
            // Tested after each message, so the caller sees the state right after the one that
            // fulfilled the condition, with later messages still queued.
            if (condition()) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        // Sleeps at most 10 ms, so conditions that change without a message are still noticed.
        // MWMO_INPUTAVAILABLE also wakes it for input that an earlier peek has seen but not
        // removed.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void save_screenshot(HWND window, const std::string& name) {
    RECT r{};
    if (!window || !GetWindowRect(window, &r)) {
        return;
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from the screen, not from the window, so anything covering the window appears in the
    // picture too.
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, previous);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    // Rows of a .bmp are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) &
    // ~3 gives 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<char> pixels(stride * static_cast<std::size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    const char* folder = std::getenv("QUANTORA_GUI_FAILURES");
    const std::string path = std::string(folder ? folder : ".") + "\\" + name + ".bmp";
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    std::fprintf(stderr, "screenshot of the failure: %s\n", path.c_str());
}

BITMAPINFO top_down_rgb32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; a positive one, as in save_screenshot,
    // stores the bottom row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

std::vector<DWORD> rect_pixels(HDC dc, const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    BITMAPINFO info = top_down_rgb32(width, height);
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copy = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(copy, dib);
    BitBlt(copy, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    // GDI may batch the copy; it must be finished before the bits are read directly.
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    // At 32 bits a pixel the rows have no padding, so the picture is one continuous run. It is
    // copied out because the bits go away with the bitmap.
    std::vector<DWORD> result(first, first + static_cast<std::size_t>(width) *
                                                 static_cast<std::size_t>(height));
    for (DWORD& colour : result) {
        // The top byte holds no colour and could differ between equal pictures, so it is cleared
        // before any comparison.
        colour &= 0xFFFFFF;
    }
    SelectObject(copy, previous);
    DeleteDC(copy);
    DeleteObject(dib);
    return result;
}

std::vector<DWORD> client_pixels(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    HDC dc = GetDC(window);
    std::vector<DWORD> result = rect_pixels(dc, r);
    ReleaseDC(window, dc);
    return result;
}

std::string first_difference(const std::vector<DWORD>& got, const std::vector<DWORD>& want) {
    // Compares only the common length, so a differing pixel is reported ahead of differing sizes.
    // {1, 2} against {1, 3} gives "pixel 1: 000002, not 000003".
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (got[i] != want[i]) {
            char text[64];
            std::snprintf(text, sizeof text, "pixel %zu: %06lx, not %06lx", i, got[i], want[i]);
            return text;
        }
    }
    return got.size() == want.size() ? std::string() : std::string("sizes differ");
}

void Window::SetUp() {
    // The catcher comes first, so a box raised while the application starts is caught instead of
    // blocking the test.
    catcher = std::make_unique<BoxCatcher>();
    sentinel = std::make_unique<Sentinel>();
    application = std::make_unique<forms::win32::Application>(GetModuleHandleW(nullptr));
    application->model().Initialize();
    application->model().MainFormOnTaskBar = true;
    Quantora = &application->model().CreateForm<TQuantora>();
    main = application->main_window();
    ASSERT_NE(main, nullptr);
    main->show();
    ASSERT_TRUE(wait_for([&] {
        return IsWindowVisible(form()) && GetForegroundWindow() == form() && GetFocus() == form();
    })) << "the window did not come up active with the focus";
}

void Window::TearDown() {
    // googletest calls TearDown even after a fatal failure in SetUp, so main may still be null.
    // The picture has to be taken before the application is destroyed.
    if (HasFailure() && main && main->handle()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        save_screenshot(form(), std::string(info->test_suite_name()) + "." + info->name());
    }
    // Destroyed while the catcher still lives, so a box shown during closing is dismissed as well.
    application.reset();
    Quantora = nullptr;
    MSG message{};
    // Empties the queue for the next test in this thread. A leftover WM_QUIT is dropped, since it
    // would otherwise set that test's quit flag.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            DispatchMessageW(&message);
        }
    }
    sentinel.reset();
    catcher.reset();
}

void ApartmentWindow::SetUp() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Window::SetUp();
}

void ApartmentWindow::TearDown() {
    Window::TearDown();
    // Counted once the window and application are gone, but before COM is shut down for this
    // thread.
    EXPECT_EQ(forms::win32::FormAccessible::live_objects(), 0) << "an object leaked";
    CoUninitialize();
}

HWND Window::display() const {
    // Takes the first direct child of class Edit, or null if the form has none.
    return FindWindowExW(form(), nullptr, L"Edit", nullptr);
}

POINT Window::centre(const forms::SpeedButton& button) const {
    const forms::Bounds& b = button.bounds();
    return POINT{b.left + b.width / 2, b.top + b.height / 2};
}

bool Window::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return pump_until(*application, condition, timeout, &quit);
}

void Window::settle() {
    // Twice: characters that the first round translated from keys are posted behind the
    // first mark. A paste still waiting for the clipboard's reader holds input back: its
    // end, then the marks again.
    forms::PasteQueue& paste = application->clipboard().queue();
    do {
        // A failed ASSERT returns from this function only; the calling test continues unless it
        // checks for the failure.
        ASSERT_TRUE(wait_for([&] { return !paste.waiting(); })) << "a paste did not end";
        for (int round = 0; round < 2; ++round) {
            sentinel->post();
            ASSERT_TRUE(wait_for([&] { return sentinel->reached(); }))
                << "posted input was not handled";
        }
    } while (paste.waiting());
}

void Window::post_click(const forms::SpeedButton& button) {
    const POINT p = centre(button);
    const LPARAM at = MAKELPARAM(p.x, p.y);
    // Only messages are queued: the real pointer does not move and the system's button state does
    // not change. The form gets client coordinates, as centre() returns them.
    PostMessageW(form(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(form(), WM_LBUTTONUP, 0, at);
}

void Window::post_chars(HWND target, std::u16string_view keys) {
    for (const char16_t key : keys) {
        PostMessageW(target, WM_CHAR, key, 1);
    }
}

void Window::post_key(HWND target, UINT virtual_key, UINT message) {
    const UINT scan = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
    // Builds the key data by hand: repeat count 1 in the low word, the scan code from bit 16, and
    // bit 29 for Alt held. The release adds bits 30 and 31, was down and is going up. With scan
    // code 0x1C, WM_KEYDOWN carries 0x001C0001 and WM_KEYUP 0xC01C0001.
    LPARAM down = static_cast<LPARAM>(1 | (scan << 16));
    if (message == WM_SYSKEYDOWN) {
        down |= LPARAM{1} << 29;
    }
    PostMessageW(target, message, virtual_key, down);
    const UINT up = message == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
    PostMessageW(target, up, virtual_key,
                 down | (LPARAM{1} << 30) | static_cast<LPARAM>(0x80000000u));
}

void Window::real_move_to(POINT client_point) {
    POINT screen = client_point;
    ClientToScreen(form(), &screen);
    SetCursorPos(screen.x, screen.y);
}

void Window::real_type(std::u16string_view keys) {
    for (const char16_t key : keys) {
        // The low byte is the virtual key and bit 0x100 means Shift; -1 means that the layout has
        // no key for it. On a US layout 'A' gives 0x141: key 0x41 with Shift.
        const SHORT scan = VkKeyScanW(static_cast<wchar_t>(key));
        ASSERT_NE(scan, -1) << "no key types " << static_cast<int>(key);
        const auto virtual_key = static_cast<WORD>(scan & 0xFF);
        const bool shift = (scan & 0x100) != 0;
        std::vector<INPUT> strokes;
        auto stroke = [&](WORD vk, DWORD flags) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            input.ki.dwFlags = flags;
            strokes.push_back(input);
        };
        if (shift) {
            stroke(VK_SHIFT, 0);
        }
        stroke(virtual_key, 0);
        stroke(virtual_key, KEYEVENTF_KEYUP);
        if (shift) {
            stroke(VK_SHIFT, KEYEVENTF_KEYUP);
        }
        // Sent in one call, so no other input can slip between Shift and its key.
        SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT));
        // One key at a time through the loop, as a user types: the strokes, then the
        // characters that they were translated into.
        ASSERT_TRUE(wait_for([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }));
        settle();
    }
}

void Window::real_button(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // No position is given, so a button acts where the pointer is: call real_move_to first.
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

bool put_on_clipboard(const std::u16string& text, HWND owner) {
    // Counts the terminating zero, which CF_UNICODETEXT requires: "ab" takes 6 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        return false;
    }
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // Discards the old contents and passes ownership to the window that opened the clipboard.
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // After a successful SetClipboardData the memory belongs to the system and must not be freed
    // here; after a failure it is still ours.
    if (!put) {
        GlobalFree(memory);
    }
    return put;
}

} // namespace gui
