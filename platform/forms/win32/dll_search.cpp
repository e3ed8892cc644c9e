#include "forms/win32/dll_search.h"

#include <cwchar>

namespace forms::win32 {
namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Looked up, not imported: a static import of it stops the program from starting at all on
// a Windows 7 that lacks it ("entry point not found").
SetDefaultDllDirectoriesFn set_default_dll_directories() noexcept {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    // Through void(*)() so that the conversion between function types is a deliberate one.
    return kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(
                          GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                    : nullptr;
}

// Where it exists, the LOAD_LIBRARY_SEARCH_* flags of LoadLibraryExW exist too.
bool default_directories_supported() noexcept {
    static const bool supported = set_default_dll_directories() != nullptr;
    return supported;
}

} // namespace

void restrict_dll_search() noexcept {
    if (const auto set = set_default_dll_directories()) {
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // Also takes the current directory out of the classic search order, for any load that
    // does not go by the default directories.
    SetDllDirectoryW(L"");
}

HMODULE load_system_library_by_path(const wchar_t* name) noexcept {
    wchar_t path[MAX_PATH];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t length = std::wcslen(name);
    if (folder == 0 || length == 0 || folder + 1 + length >= MAX_PATH || std::wcschr(name, L'\\') ||
        std::wcschr(name, L'/')) {
        return nullptr;
    }
    path[folder] = L'\\';
    std::wmemcpy(path + folder + 1, name, length + 1);
    // The libraries that it imports are then looked for in its folder first.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE load_system_library(const wchar_t* name) noexcept {
    if (default_directories_supported()) {
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    return load_system_library_by_path(name);
}

} // namespace forms::win32
