// Program entry: what Windows needs before the start-up, then the start-up itself.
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
    // Exit code 1: the system gave no window, and there is nothing to say it in.
    return forms::run_application<forms::win32::Application>(Quantora, instance) ? 0 : 1;
}
