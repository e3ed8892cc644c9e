// Drives the real window in-process: the real application object, the real TQuantora and
// the application's own message handling; input is posted to the thread's queue or sent as
// real input, and every wait is a condition with a deadline. Boxes are caught by a WH_CBT
// hook with their caption and text.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "U_principal.h"
#include "forms/win32/application.h"

namespace gui {

using namespace std::chrono_literals;

struct CaughtBox {
    std::u16string caption;
    std::u16string text;
    HWND owner = nullptr;
    bool owner_enabled = true;
    bool error_icon = false;
    bool any_icon = false;
    int buttons = 0;
    bool ok_button = false;
};

// Catches every message box of this thread while it exists and dismisses each with OK once
// its own loop runs.
class BoxCatcher {
  public:
    BoxCatcher();
    ~BoxCatcher();
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    std::vector<CaughtBox> boxes;
    // Runs inside the box's loop while the box is up, before its OK is posted.
    std::function<void(HWND box)> while_open;

  private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam);
    HHOOK hook_ = nullptr;
};

// A message-only window that marks a point in the thread's queue: everything posted before
// the mark has been handled once the mark has.
class Sentinel {
  public:
    Sentinel();
    ~Sentinel();
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;
    void post() noexcept;
    bool reached() const noexcept { return received_ == posted_; }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    HWND handle_ = nullptr;
    unsigned posted_ = 0;
    unsigned received_ = 0;
};

// Takes messages through the application's own handling until the condition holds or the
// deadline passes; false on the deadline. quit is set when the loop was told to end.
bool pump_until(forms::win32::Application& application, const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = 5s, bool* quit = nullptr);

// Saves a picture of the window as a .bmp in the folder of failure pictures.
void save_screenshot(HWND window, const std::string& name);

// The client area of a window as drawn on the screen, 0xRRGGBB row by row.
// A 32-bit top-down bitmap description of that size.
BITMAPINFO top_down_rgb32(int width, int height);
// The colours of a rectangle of a device context as 0xRRGGBB, row by row.
std::vector<DWORD> rect_pixels(HDC dc, const RECT& r);
std::vector<DWORD> client_pixels(HWND window);

// Where two pictures first differ, for a failure message; empty when they are the same.
std::string first_difference(const std::vector<DWORD>& got, const std::vector<DWORD>& want);

// The test fixture: a started program, its window shown and active.
class Window : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    HWND form() const { return main->handle(); }
    HWND display() const;
    std::u16string display_text() const { return Quantora->edtvalor->text(); }
    // Client coordinates of the middle of a button.
    POINT centre(const forms::SpeedButton& button) const;

    // Posts, then waits until everything posted so far has been handled.
    void settle();
    void post_click(const forms::SpeedButton& button);
    void post_chars(HWND target, std::u16string_view keys);
    void post_key(HWND target, UINT virtual_key, UINT message = WM_KEYDOWN);
    // Real input, as the system delivers it: the pointer moved there, buttons pressed.
    void real_move_to(POINT client_point);
    void real_button(DWORD flags);
    // Real key strokes for each character (Shift where the layout needs it); "\r" is Enter.
    void real_type(std::u16string_view keys);
    bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

    std::unique_ptr<forms::win32::Application> application;
    forms::win32::FormWindow* main = nullptr;
    std::unique_ptr<BoxCatcher> catcher;
    std::unique_ptr<Sentinel> sentinel;
    bool quit = false;
};

// The fixture with a COM apartment of the test's own, as a client thread has; no accessible
// object may outlive the window.
class ApartmentWindow : public Window {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Puts the text on the system's clipboard, opened for the owner window (or none); false when
// the clipboard could not be opened or would not take it.
bool put_on_clipboard(const std::u16string& text, HWND owner = nullptr);

} // namespace gui
