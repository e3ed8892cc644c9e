// Which window messages are input by which a user, or another program posting as one, acts
// on a window: keys, characters, the mouse, the context menu, the clipboard and undo.
#pragma once

#include <windows.h>

namespace forms::win32 {

constexpr bool is_user_input(UINT message) noexcept {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        return true;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        return true;
    }
    switch (message) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_CONTEXTMENU:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR:
        return true;
    default:
        return false;
    }
}

} // namespace forms::win32
