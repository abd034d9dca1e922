#pragma once

#include <QString>

namespace app {

// The folder that holds the running program's executable, or an empty text when the system
// cannot tell it. Needs no application object.
QString executable_folder();

// True when `folder` holds the data the program reads from its working folder (the agreement
// texts the start-up reads first).
bool holds_run_data(const QString& folder);

// The program finds everything by paths relative to its working folder. Started from another
// folder (a desktop entry, a shell in the repository), it moves into `program_folder` when
// that folder holds the run data and the current one does not; otherwise it stays where it is.
// Returns true when the working folder changed.
bool enter_run_folder(const QString& program_folder);

} // namespace app
