// Keeps the loader out of the program's folder and the current directory, so that a DLL
// planted beside the program is never loaded in place of a system one.
#pragma once

namespace forms::win32 {

// Call first thing at start-up: every DLL loaded by name afterwards, and the DLLs that
// those import, come from the system folder.
void restrict_dll_search() noexcept;

} // namespace forms::win32
