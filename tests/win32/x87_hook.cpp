// Drives the foreign code of x87_hook_dll.cpp from outside the calculator's process.
//
//   x87_hook install DLL MS          hooks the main window's thread with the DLL and waits
//                                    until the DLL has subclassed the window
//   x87_hook set-display TEXT        replaces the display's text, as pasting a whole text does
//
// Exit status 0 on success, 1 when the deadline passes or nothing is found, 2 on bad usage.
#include <windows.h>

#include <string>

namespace {

HWND main_window() {
    return FindWindowW(L"TQUANTORA", nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::wstring command = argv[1];
    const HWND main = main_window();
    if (!main) {
        return 1;
    }
    if (command == L"install" && argc == 4) {
        const HMODULE dll = LoadLibraryW(argv[2]);
        const auto procedure = dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                         GetProcAddress(dll, "foreign_hook")))
                                   : nullptr;
        if (!procedure) {
            return 1;
        }
        const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"QuantoraForeignReady");
        const DWORD thread = GetWindowThreadProcessId(main, nullptr);
        const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, procedure, dll, thread);
        if (!hook || !ready) {
            return 1;
        }
        PostMessageW(main, WM_NULL, 0, 0); // the hook runs as the thread takes a message
        const bool done =
            WaitForSingleObject(ready, static_cast<DWORD>(_wtoi(argv[3]))) == WAIT_OBJECT_0;
        UnhookWindowsHookEx(hook);
        CloseHandle(ready);
        return done ? 0 : 1;
    }
    if (command == L"set-display" && argc == 3) {
        const HWND edit = FindWindowExW(main, nullptr, L"Edit", nullptr);
        return edit && SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2])) ? 0 : 1;
    }
    return 2;
}
