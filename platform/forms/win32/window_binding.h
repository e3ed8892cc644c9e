// The object behind one of our windows: handed to CreateWindowExW as its parameter, stored in
// the window at WM_NCCREATE, read back for every later message.
#pragma once

#include <windows.h>

namespace forms::win32 {

template <class T> T* bound_object(HWND window, UINT message, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace forms::win32
