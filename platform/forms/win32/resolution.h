// The screen resolution of a window and the frame around a client area at a resolution. The
// functions of per-monitor resolution exist only on newer systems: they are looked up when
// first needed, and without them (Windows 7 and 8) the system's one resolution stands for
// every monitor.
#pragma once

#include <windows.h>

namespace forms::win32 {

// The resolution that the system reports for the whole screen, in pixels per inch.
int system_resolution() noexcept;

// The resolution of the monitor that the window is on; the system's without per-monitor
// resolution.
int window_resolution(HWND window) noexcept;

// The outer size of a window of that style whose client area is width x height, with its
// frame drawn for the resolution (for the system's resolution where that cannot be asked).
SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, int ppi) noexcept;

} // namespace forms::win32
