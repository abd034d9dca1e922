#include "app/startup.h"
#include "app/working_folder.h"

int main(int argc, char** argv) {
    // Before anything is read or written: every path of the program is relative to the
    // working folder.
    app::enter_run_folder(app::executable_folder());
    return app::run_main(argc, argv, app::check_for_updates);
}
