#include "app/startup.h"

int main() {
    return app::run_main(app::check_for_updates);
}
