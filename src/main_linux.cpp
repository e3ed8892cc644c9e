// Program entry on Linux: the command line, what the desktop needs before the start-up,
// then the start-up itself.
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
    return forms::run_application<forms::gtk::Application>(Quantora, argc, argv, icon)
               ? 0
               : command_line::report_no_display();
}
