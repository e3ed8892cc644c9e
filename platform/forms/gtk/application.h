// GTK shell, application. Implements:
// - the portable Application with the shell's boxes, clipboard and title;
// - a native window for each form created, and the main loop until the main window closes.
//
// The application object on GTK 3: prepares GTK (fonts, the display), derives the title from
// the program file's name, owns the boxes, the desktop's clipboard and the forms' windows,
// and runs the main loop until the main window is closed.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <span>
#include <string>

#include "forms/application.h"
#include "forms/gtk/clipboard.h"
#include "forms/gtk/dialogs.h"
#include "forms/gtk/form_window.h"
#include "forms/shell_windows.h"

namespace forms::gtk {

// How the desktop writes the title: the first letter in upper case when it is one of a to z
// (program files on Linux are lower case).
inline constexpr TitleCase title_case{true, nullptr};

// The full path of the running program file; argv0 when the system does not say.
std::u16string program_file_path(const char* argv0);

// One picture of the program's icon: size x size pixels, RGBA rows from the top.
struct IconImage {
    int size;
    const std::uint8_t* rgba; // size * size * 4 bytes; must outlive the application
};

class Application final : public FormHost {
  public:
    // Adds the layout's fonts to fontconfig and opens the display (gtk_init_check); the
    // windows carry the icon's pictures. Throws std::runtime_error when there is no display
    // to open.
    Application(int& argc, char**& argv, std::span<const IconImage> icon = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    forms::Application& model() noexcept { return model_; }
    const std::u16string& title() const noexcept { return model_.title(); }

    FormWindow* main_window() const noexcept { return windows_.main(); }

    // Shows the main window and runs the main loop until it is closed.
    void Run();

  private:
    // Gives the form its window, still hidden.
    void form_created(Form& form) override;
    void close() noexcept;
    static void dispatch(GdkEvent* event, gpointer self) noexcept;
    static void pass_on(GdkEvent* event, gpointer) noexcept;

    MessageDialogs dialogs_;
    SystemClipboard clipboard_;
    forms::Application model_;
    ShellWindows<FormWindow> windows_{model_, clipboard_.queue()};
    GList* icon_ = nullptr; // of GdkPixbuf, ours
    bool running_ = false;
};

} // namespace forms::gtk
