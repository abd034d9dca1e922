#pragma once

#include <QString>

// The program's named loggers. Records at INFO and above go to the standard error stream
// and to a UTF-8 file in the folder Log of the working folder:
//   - loggers without handlers of their own (module, module_tb, moudule_fig) pass their
//     records to the program log "Log/qvmain.log", configured by setup_logging;
//   - loggers given handlers of their own by setup_own_log (help_system, update_client)
//     write only there.
namespace qv::log {

enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

enum class Layout {
    // "2026-12-21 16:15:34,123 - name - INFO - message"
    Named,
    // "2026-12-21 16:15:34 - INFO - message"
    Plain,
};

class Logger {
public:
    explicit Logger(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    void log(Level level, const QString& message) const;
    void debug(const QString& m) const { log(Level::Debug, m); }
    void info(const QString& m) const { log(Level::Info, m); }
    void warning(const QString& m) const { log(Level::Warning, m); }
    void error(const QString& m) const { log(Level::Error, m); }

private:
    QString name_;
};

// The logger of that name; the same object on every call.
Logger& get(const QString& name);

// Creates Log (and missing parents) below the working folder and configures the program
// log once: a second call changes nothing. Throws std::runtime_error when the folder or
// the file cannot be made.
void setup_logging();

// Gives the logger its own handlers (standard error, then Log/<file_name>, append, UTF-8)
// and stops it passing records to the program log. A logger that already has handlers is
// left as it is. Throws std::runtime_error when the file cannot be opened.
void setup_own_log(const QString& logger_name, const QString& file_name, Layout layout);

// Sets the logger's own handlers up afresh: creates Log when nothing of that name exists,
// closes the handlers of an earlier call and opens Log/<file_name> anew (append, UTF-8), so a
// file deleted in the meantime is made again; the logger always ends with one pair of handlers
// and passes nothing to the program log. Throws std::runtime_error when Log cannot be created
// (the earlier handlers then stay) or the file cannot be opened (the logger is then left
// without handlers, still passing nothing on, until a later call succeeds).
void reopen_own_log(const QString& logger_name, const QString& file_name, Layout layout);

// True once the logger has been given handlers of its own (since start or reset), even when
// a later reopen_own_log left it without them.
bool has_own_log(const QString& logger_name);

// Formats one record as the layout gives it (without the line end).
QString format_record(Layout layout, const QString& logger_name, Level level,
                      const QString& message);

// Closes every file and forgets every configuration (tests only).
void reset();

} // namespace qv::log
