// Program entry on Linux: the command line, the start-up sequence, the main loop, exit code 0.
#include "U_principal.h"
#include "command_line.h"
#include "forms/gtk/application.h"
#include "forms/gtk/regional_settings.h"
#include "quantora_icon.h"
#include "rtl/x87.h"

namespace {

const forms::gtk::IconImage icon[] = {
    {16, quantora_icon::rgba16}, {32, quantora_icon::rgba32}, {48, quantora_icon::rgba48}};

} // namespace

int main(int argc, char** argv) {
    if (const auto status = command_line::answer(argc, argv)) {
        return *status;
    }
    rtl::ensure_x87_extended_precision();
    forms::gtk::read_regional_settings();
    try {
        forms::gtk::Application Application(argc, argv, icon);
        Application.Initialize();
        Application.MainFormOnTaskBar = true;
        Quantora = &Application.CreateForm<TQuantora>();
        Application.Run();
        Quantora = nullptr;
    } catch (...) {
        // Only a system that cannot give us a window ends up here: nothing to show it in.
        Quantora = nullptr;
        return command_line::report_no_display();
    }
    return 0;
}
