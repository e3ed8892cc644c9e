#include "forms/win32/accessibility_libraries.h"

#include "forms/win32/dll_search.h"

namespace forms::win32 {
namespace {

template <class F> bool find(HMODULE module, const char* name, F& function) noexcept {
    // Through void(*)() so that the conversion between function types is a deliberate one.
    function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return function != nullptr;
}

bool load(AccessibilityLibraries& l) noexcept {
    const HMODULE oleacc = load_system_library(L"oleacc.dll");
    const HMODULE ole32 = load_system_library(L"ole32.dll");
    const HMODULE oleaut32 = load_system_library(L"oleaut32.dll");
    return oleacc && ole32 && oleaut32 &&
           find(oleacc, "LresultFromObject", l.lresult_from_object) &&
           find(oleacc, "AccessibleObjectFromWindow", l.accessible_object_from_window) &&
           find(ole32, "CoInitializeEx", l.co_initialize_ex) &&
           find(ole32, "CoUninitialize", l.co_uninitialize) &&
           find(ole32, "CoDisconnectObject", l.co_disconnect_object) &&
           find(ole32, "CoCreateInstance", l.co_create_instance) &&
           find(oleaut32, "SysAllocStringLen", l.sys_alloc_string_len);
}

} // namespace

const AccessibilityLibraries* accessibility_libraries() noexcept {
    static AccessibilityLibraries libraries{};
    static const bool loaded = load(libraries);
    // A failed load can leave the table partly filled, so callers get nullptr instead of the
    // table.
    return loaded ? &libraries : nullptr;
}

} // namespace forms::win32
