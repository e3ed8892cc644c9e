// A stand-in for a system DLL, planted beside a copy of the program: it must never be loaded.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
