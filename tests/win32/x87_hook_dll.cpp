// Foreign code that changes the x87 control word in the calculator's thread, as an input
// method, a hook of another program or a driver may: loaded into the program by a message
// hook (x87_hook.cpp installs it), it subclasses the main window and its children so that
// each message they get starts under the word in QUANTORA_FOREIGN_CONTROL_WORD, and with
// QUANTORA_FOREIGN_MMX=1 also with the x87 register stack full, as MMX code that does not
// end with emms leaves it. (Wine restores the word around its own system calls, so one load
// at start would not last.)
#include <windows.h>

#include <cwchar>

namespace {

unsigned short foreign_word = 0x037F;
bool foreign_mmx = false;
bool subclassed = false;

LRESULT CALLBACK foreign_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, L"QuantoraForeignOriginal"));
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(foreign_word) : "memory");
    if (foreign_mmx) {
        const unsigned long long pattern = 0x0123'4567'89AB'CDEFULL;
        __asm__ volatile("movq %0, %%mm0" : : "m"(pattern) : "memory");
    }
    return CallWindowProcW(original, window, message, wparam, lparam);
}

void subclass(HWND window) {
    const auto original = reinterpret_cast<HANDLE>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&foreign_procedure)));
    SetPropW(window, L"QuantoraForeignOriginal", original);
}

BOOL CALLBACK subclass_child(HWND window, LPARAM) {
    subclass(window);
    return TRUE;
}

BOOL CALLBACK subclass_main(HWND window, LPARAM) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wcscmp(name, L"TQUANTORA") == 0) {
        EnumChildWindows(window, &subclass_child, 0);
        subclass(window);
        subclassed = true;
    }
    return TRUE;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    foreign_hook(int code, WPARAM wparam, LPARAM lparam) {
    if (!subclassed) {
        wchar_t text[16] = {};
        if (GetEnvironmentVariableW(L"QUANTORA_FOREIGN_CONTROL_WORD", text, 16) > 0) {
            foreign_word = static_cast<unsigned short>(std::wcstoul(text, nullptr, 16));
        }
        foreign_mmx =
            GetEnvironmentVariableW(L"QUANTORA_FOREIGN_MMX", text, 16) > 0 && text[0] == L'1';
        EnumThreadWindows(GetCurrentThreadId(), &subclass_main, 0);
        if (subclassed) {
            // The subclass outlives the hook: the DLL must stay when the hook goes.
            HMODULE pinned = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN |
                                   GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                               reinterpret_cast<LPCWSTR>(&foreign_procedure), &pinned);
            const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"QuantoraForeignReady");
            if (ready) {
                SetEvent(ready);
                CloseHandle(ready);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
