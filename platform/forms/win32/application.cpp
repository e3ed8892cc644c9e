#include "forms/win32/application.h"

#include <stdexcept>

#include "forms/form.h"
#include "forms/win32/regional_settings.h"
#include "forms/win32/wide.h"
#include "forms/win32/window_binding.h"

namespace forms::win32 {
namespace {

constexpr wchar_t application_class[] = L"TApplication";

void register_application_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, application_class, &existing)) {
        return;
    }
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = application_class;
    if (!RegisterClassExW(&window_class)) {
        throw std::runtime_error("The application window class could not be registered");
    }
}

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
    register_application_class(instance, &procedure);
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
    for (const auto& window : windows_) {
        model_.leave(window->view());
    }
    windows_.clear();
    if (handle_) {
        DestroyWindow(handle_);
    }
}

void Application::form_created(Form& form) {
    const bool main = model_.main_form() == &form && windows_.empty();
    windows_.push_back(std::make_unique<FormWindow>(form, instance_, icon_, small_icon_, main,
                                                    main && model_.MainFormOnTaskBar));
    try {
        model_.join(windows_.back()->view());
    } catch (...) {
        windows_.pop_back();
        throw;
    }
    if (main) {
        dialogs_.set_owner(windows_.back()->handle());
    }
}

FormWindow* Application::main_window() const noexcept {
    for (const auto& window : windows_) {
        if (&window->form() == model_.main_form()) {
            return window.get();
        }
    }
    return nullptr;
}

void Application::process(MSG& message) {
    for (const auto& window : windows_) {
        if (window->take_key_down(message)) {
            return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Application::Run() {
    if (FormWindow* main = main_window()) {
        main->show();
    }
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        process(message);
    }
}

LRESULT CALLBACK Application::procedure(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
    Application* self = bound_object<Application>(window, message, lparam);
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
