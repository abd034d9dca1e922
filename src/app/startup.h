#pragma once

#include <QString>
#include <functional>

namespace app {

inline const QString kEulaFile = QStringLiteral("LICENSE//EULA.txt");
inline const QString kPrivacyFile = QStringLiteral("PrivacyPolicy//隐私政策.txt");
inline const QString kAgreementMarker = QStringLiteral("LICENSE//agreement_accepted.txt");

// The whole content of a UTF-8 text file (line ends normalised to "\n"), or the bracketed
// error text "[文件未找到: <path>]" / "[读取文件错误: <error>]"; never fails and never
// blocks. Only a regular file of at most 1 MiB is read: a FIFO, a device or a larger file
// gives the error text.
QString load_text_file(const QString& file_path);

// True when the agreements still have to be accepted: the marker is missing, is not a
// regular file of at most eight bytes, does not hold exactly "accepted", or cannot be read
// or decoded.
bool check_first_run();

// The update gate's verdict; a failure of the gate itself lets start-up go on.
bool check_for_updates();

// The program's start-up order and event loop; returns the exit code. When the program log
// cannot be set up, the reason is shown in a message box and the exit code is 1. The gate is the
// update check (tests pass their own). argc and argv are the program's own, as main() has them
// (argv[0] its name): the application object is built from them, so Qt's standard options
// (-style, -reverse, -name, ...) take effect and every window's WM_CLASS names the program. The
// program reads no argument of its own. argc must stay valid until run_main returns.
int run_main(int& argc, char** argv, const std::function<bool()>& gate);

} // namespace app
