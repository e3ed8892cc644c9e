// Program entry: the start-up sequence, the message loop, exit code 0.
#include <windows.h>

#include "U_principal.h"
#include "forms/win32/application.h"
#include "forms/win32/dll_search.h"
#include "forms/win32/regional_settings.h"
#include "rtl/x87.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything can load a DLL by name.
    forms::win32::restrict_dll_search();
    rtl::ensure_x87_extended_precision();
    forms::win32::read_regional_settings();
    try {
        forms::win32::Application Application(instance);
        Application.Initialize();
        Application.MainFormOnTaskBar = true;
        Quantora = &Application.CreateForm<TQuantora>();
        Application.Run();
        Quantora = nullptr;
    } catch (...) {
        // Only a system that cannot give us a window ends up here: nothing to show it in.
        Quantora = nullptr;
        return 1;
    }
    return 0;
}
