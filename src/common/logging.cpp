/*
 * Routes log records to standard error and to files below the folder Log. One registry, guarded by
 * one mutex, holds the loggers and their sinks. Logger::log looks its name up among the loggers
 * with sinks of their own and falls back to the root sinks when there is no entry. The setup
 * functions fill those two sets; until setup_logging has run, a record bound for the root is
 * dropped without an error, because the root has no sink yet.
 */
#include "common/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace qv::log {

namespace {

// Owns its file, so removing a Sink from its vector closes the file.
struct Sink {
    Layout layout;
    std::unique_ptr<QFile> file;
};

// The mutex covers the maps and also the writing itself. Loggers are held by pointer and are not
// removed, so a reference from get stays valid while the map grows.
struct Registry {
    std::mutex mutex;
    std::map<QString, std::unique_ptr<Logger>> loggers;
    // Handlers of the program log (the root).
    std::vector<Sink> root;
    // Loggers with handlers of their own.
    std::map<QString, std::vector<Sink>> own;
};

// Built on first use, so a logger can be fetched even while other static objects are still being
// initialised.
Registry& registry() {
    static Registry r;
    return r;
}

const char* level_name(Level level) {
    switch (level) {
    case Level::Debug:
        return "DEBUG";
    case Level::Info:
        return "INFO";
    case Level::Warning:
        return "WARNING";
    case Level::Error:
        return "ERROR";
    case Level::Critical:
        return "CRITICAL";
    }
    return "INFO";
}

// The path is relative, so the working folder at the moment of the call decides where the file
// lies. Append mode keeps the records of earlier runs.
std::unique_ptr<QFile> open_log_file(const QString& file_name) {
    if (!QDir().mkpath(QStringLiteral("Log"))) {
        throw std::runtime_error("cannot create the folder Log");
    }
    auto file = std::make_unique<QFile>(QStringLiteral("Log/") + file_name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(
            ("cannot open Log/" + file_name + ": " + file->errorString()).toStdString());
    }
    return file;
}

// The caller must hold the registry mutex, which keeps lines from different threads from mixing.
// An empty vector writes nothing, not even to standard error.
void emit_to(std::vector<Sink>& sinks, const QString& name, Level level, const QString& message) {
    for (Sink& s : sinks) {
        const QByteArray line = (format_record(s.layout, name, level, message) + '\n').toUtf8();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        if (s.file) {
            s.file->write(line);
            // Flushed after each record, so the last lines before a crash of the process are not
            // left in Qt's buffer.
            s.file->flush();
        }
    }
}

} // namespace

QString format_record(Layout layout, const QString& logger_name, Level level,
                      const QString& message) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString lvl = QString::fromLatin1(level_name(level));
    if (layout == Layout::Plain) {
        return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" - ") + lvl +
               QStringLiteral(" - ") + message;
    }
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") +
           logger_name + QStringLiteral(" - ") + lvl + QStringLiteral(" - ") + message;
}

void Logger::log(Level level, const QString& message) const {
    // Tested before the lock is taken, so a dropped debug record never waits for other threads.
    if (level < Level::Info) {
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The entry's presence decides, not whether it holds a sink: after a failed reopen the vector
    // can be empty, and the record is then dropped rather than passed to the root.
    auto own = r.own.find(name_);
    if (own != r.own.end()) {
        emit_to(own->second, name_, level, message);
        return;
    }
    emit_to(r.root, name_, level, message);
}

Logger& get(const QString& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.loggers[name];
    if (!slot) {
        slot = std::make_unique<Logger>(name);
    }
    return *slot;
}

void setup_logging() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!QDir().mkpath(QStringLiteral("Log"))) {
        throw std::runtime_error("cannot create the folder Log");
    }
    // Comes after the folder is made, so a repeated call recreates a deleted Log, or throws if it
    // cannot, but keeps the file already open.
    if (!r.root.empty()) {
        return;
    }
    auto file = open_log_file(QStringLiteral("qvmain.log"));
    r.root.push_back(Sink{Layout::Named, std::move(file)});
}

void setup_own_log(const QString& logger_name, const QString& file_name, Layout layout) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The lookup creates the entry when it is missing, so a failed open has to remove it again.
    // Left behind, the empty entry would cut the logger off from the program log.
    auto& sinks = r.own[logger_name];
    if (!sinks.empty()) {
        return;
    }
    try {
        sinks.push_back(Sink{layout, open_log_file(file_name)});
    } catch (...) {
        r.own.erase(logger_name);
        throw;
    }
}

void reopen_own_log(const QString& logger_name, const QString& file_name, Layout layout) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only the existence is tested: a plain file named Log is left for the open to fail on.
    if (!QFileInfo::exists(QStringLiteral("Log")) && !QDir().mkpath(QStringLiteral("Log"))) {
        throw std::runtime_error("cannot create the folder Log");
    }
    // Must be read before the lookup below, which creates the entry and would make the answer true
    // every time.
    const bool had_own = r.own.count(logger_name) != 0;
    auto& sinks = r.own[logger_name];
    sinks.clear(); // closes the files of the earlier handlers
    auto file = std::make_unique<QFile>(QStringLiteral("Log/") + file_name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!had_own) {
            // Never set up: the logger keeps passing its records to the program log.
            r.own.erase(logger_name);
        }
        throw std::runtime_error(
            ("cannot open Log/" + file_name + ": " + file->errorString()).toStdString());
    }
    sinks.push_back(Sink{layout, std::move(file)});
}

bool has_own_log(const QString& logger_name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.own.count(logger_name) != 0;
}

void reset() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The loggers themselves are kept, since callers may still hold references from get. Their
    // records go nowhere until a setup function runs again.
    r.root.clear();
    r.own.clear();
}

} // namespace qv::log
