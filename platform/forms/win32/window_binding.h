// Our window classes, and the object behind one of our windows: handed to CreateWindowExW as
// its parameter, stored in the window at WM_NCCREATE, read back for every later message.
#pragma once

#include <windows.h>

#include <stdexcept>

namespace forms::win32 {

// Registers the class (cbSize is filled in) unless one of its name is registered already:
// every window of a kind shares one. Throws std::runtime_error(failure) when it cannot.
inline void register_window_class(WNDCLASSEXW window_class, const char* failure) {
    window_class.cbSize = sizeof window_class;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(window_class.hInstance, window_class.lpszClassName, &existing)) {
        return;
    }
    if (!RegisterClassExW(&window_class)) {
        throw std::runtime_error(failure);
    }
}

template <class T> T* bound_object(HWND window, UINT message, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace forms::win32
