// Keeps the loader out of the program's folder and the current directory, so that a DLL
// planted beside the program is never loaded in place of a system one. Works on Windows 7
// SP1 without the update that brought the default DLL directories (KB2533623): there every
// library loaded by name goes by its full path in the system folder instead.
#pragma once

#include <windows.h>

namespace forms::win32 {

// Call first thing at start-up: every DLL loaded by name afterwards, and the DLLs that
// those import, come from the system folder where the system can be told so.
void restrict_dll_search() noexcept;

// Loads a system library (a bare file name such as L"uxtheme.dll") from the system folder
// only; nullptr when it cannot. Uses LOAD_LIBRARY_SEARCH_SYSTEM32 where the system has it,
// the library's full path in the system folder elsewhere.
HMODULE load_system_library(const wchar_t* name) noexcept;

// The same through the full path alone, whatever the system supports: the road Windows 7
// without the update takes. Exposed for the tests.
HMODULE load_system_library_by_path(const wchar_t* name) noexcept;

} // namespace forms::win32
