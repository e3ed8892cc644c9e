// The GUI tests start as the program does: the DLL search restricted before anything loads
// a DLL by name (a planted uxtheme.dll lies beside this test program on purpose).
#include <gtest/gtest.h>

#include "forms/win32/dll_search.h"
#include "rtl/x87.h"

int main(int argc, char** argv) {
    forms::win32::restrict_dll_search();
    rtl::ensure_x87_extended_precision();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
