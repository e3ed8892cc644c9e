#include "forms/win32/dll_search.h"

#include <windows.h>

namespace forms::win32 {

void restrict_dll_search() noexcept {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Also takes the current directory out of the classic search order, for any load that
    // does not go by the default directories.
    SetDllDirectoryW(L"");
}

} // namespace forms::win32
