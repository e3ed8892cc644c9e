// The functions of oleacc, ole32 and oleaut32 that the accessible objects need, loaded from
// the system folder at the first request of a client only, so that the program imports none
// of them and its start-up does not load them. Kept loaded until the process ends: COM and
// its clients may still call into them after any window is gone.
#pragma once

#include <windows.h>

#include <oleacc.h>

namespace forms::win32 {

struct AccessibilityLibraries {
    LRESULT(WINAPI* lresult_from_object)(REFIID, WPARAM, LPUNKNOWN);
    HRESULT(WINAPI* accessible_object_from_window)(HWND, DWORD, REFIID, void**);
    HRESULT(WINAPI* co_initialize_ex)(LPVOID, DWORD);
    void(WINAPI* co_uninitialize)();
    HRESULT(WINAPI* co_disconnect_object)(LPUNKNOWN, DWORD);
    HRESULT(WINAPI* co_create_instance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    BSTR(WINAPI* sys_alloc_string_len)(const OLECHAR*, UINT);
};

// Loads the libraries on the first call; nullptr, then and later, when one of them or one of
// the functions is missing. Call from one thread only (the windows' thread).
const AccessibilityLibraries* accessibility_libraries() noexcept;

} // namespace forms::win32
