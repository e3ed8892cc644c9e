// Win32 shell, typeface. Implements:
// - the form's font at a resolution: the layout's face at its scaled pixel height;
// - the heights that the layout's scaling takes from it: of "0", and of an edit box.
#pragma once

#include <windows.h>

#include "forms/layout.h"

namespace forms::win32 {

struct Typeface {
    HFONT font = nullptr; // the caller owns it; nullptr when GDI could not make it
    int text_height = 0;  // of "0"; the layout's own when it cannot be measured
    int edit_height = 0;  // of an edit box that shows it: the font's line and the sunken frame
};

// The layout's font at ppi pixels per inch, measured on the screen.
Typeface make_typeface(const FormSettings& settings, int ppi);

} // namespace forms::win32
