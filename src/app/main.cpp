#include "app/startup.h"
#include "app/working_folder.h"

int main() {
    // Before anything is read or written: every path of the program is relative to the
    // working folder.
    app::enter_run_folder(app::executable_folder());
    return app::run_main(app::check_for_updates);
}
