#include "forms/win32/application.h"

#include <stdexcept>

#include "forms/form.h"
#include "forms/win32/regional_settings.h"
#include "forms/win32/wide.h"
#include "forms/win32/window_binding.h"

namespace forms::win32 {
namespace {

constexpr wchar_t application_class[] = L"TApplication";

void system_lower_case(std::u16string& title, std::size_t from) {
    if (title.size() > from) {
        CharLowerBuffW(wide(title) + from, static_cast<DWORD>(title.size() - from));
    }
}

} // namespace

std::u16string program_file_path() {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, wide(path), size);
        // A path that does not fit is cut off and the returned length equals the buffer size, so
        // only a smaller length proves the path whole. The buffer grows from 260 to 520 and so on.
        // A failure returns 0 and gives an empty path.
        if (length < size) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

const TitleCase title_case{false, &system_lower_case};

Application::Application(HINSTANCE instance)
    : instance_(instance), icon_(LoadIconW(instance, L"MAINICON")),
      // The title bar's own image of the icon, not the large one scaled down.
      small_icon_(static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_SHARED))),
      model_(title_from_module_path(program_file_path(), title_case), dialogs_, clipboard_) {
    model_.set_host(this);
    WNDCLASSEXW window_class{};
    window_class.lpfnWndProc = &procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = application_class;
    register_window_class(window_class, "The application window class could not be registered");
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    // An empty title and a tool window that is never shown: no task-bar button of its own.
    // Nor an icon: the main window's class carries it, and an icon set on a window is
    // converted for the window system at once, seen or not.
    handle_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, application_class, L"", WS_POPUP,
                              0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (!handle_) {
        throw std::runtime_error("The application window could not be created");
    }
    clipboard_.set_owner(handle_);
    // A box blocks every window of the program while it is up.
    dialogs_.on_box_opened = [this] { model_.box_opened(); };
    dialogs_.on_box_closed = [this] { model_.box_closed(); };
}

Application::~Application() {
    dialogs_.on_box_opened = nullptr;
    dialogs_.on_box_closed = nullptr;
    dialogs_.set_owner(nullptr);
    clipboard_.set_owner(nullptr);
    windows_.clear();
    if (handle_) {
        DestroyWindow(handle_);
    }
}

void Application::form_created(Form& form) {
    const bool main = model_.main_form() == &form && windows_.empty();
    FormWindow& window =
        windows_.add(form, instance_, icon_, small_icon_, main, main && model_.MainFormOnTaskBar);
    if (main) {
        dialogs_.set_owner(window.handle());
    }
}

namespace {

// Input that waits behind a paste: keys, characters and mouse buttons, not the system keys
// (Alt+F4 and the window menu act at once).
bool kept_while_pasting(UINT message) noexcept {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

ShiftState current_shift_state() noexcept {
    return ShiftState{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                      GetKeyState(VK_MENU) < 0};
}

} // namespace

bool Application::ours(HWND window) const noexcept {
    for (const auto& form : windows_) {
        if (form->handle() && (window == form->handle() || IsChild(form->handle(), window))) {
            return true;
        }
    }
    return false;
}

void Application::process(MSG& message) {
    const ShiftState shift = current_shift_state();
    if (clipboard_.queue().waiting() && kept_while_pasting(message.message) && ours(message.hwnd)) {
        // Translated now, with the keyboard as it is: its characters follow as messages of
        // their own, kept in turn.
        TranslateMessage(&message);
        const MSG kept = message;
        clipboard_.queue().keep([this, kept, shift] { run(kept, shift); });
        return;
    }
    if (take_key_down(message, shift)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool Application::take_key_down(const MSG& message, ShiftState shift) {
    for (const auto& window : windows_) {
        if (window->take_key_down(message, shift)) {
            return true;
        }
    }
    return false;
}

void Application::run(MSG message, ShiftState shift) {
    if (!take_key_down(message, shift)) {
        DispatchMessageW(&message);
    }
}

void Application::Run() {
    if (FormWindow* main = main_window()) {
        main->show();
    }
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        process(message);
    }
}

LRESULT CALLBACK Application::procedure(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
    Application* self = bound_object<Application>(window, message, lparam);
    if (self && self->clipboard_.handle_message(message, wparam, lparam)) {
        return 0;
    }
    if (self && (message == WM_SETTINGCHANGE ||
                 (self->taskbar_created_ != 0 && message == self->taskbar_created_))) {
        read_regional_settings();
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (self) {
            self->handle_ = nullptr;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace forms::win32
