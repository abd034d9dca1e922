#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The update gate start-up passes before any tool window exists: it probes the product
// website, asks the update service for a newer version, shows the update notice when there
// is one, and answers whether the program may go on.
namespace update {

using UpdateResult = std::optional<QString>;
using ResultCallback = std::function<void(const UpdateResult&)>;

// Shows a checker window, delivers the application's events until it is no longer visible,
// logs "更新检查完成，结果: ..." and returns its result (absent when the window closed first).
// Needs the application object; UI thread only. Failures in making the window or logging
// reach the caller.
UpdateResult check_for_updates(QWidget* parent = nullptr);

// The verdict start-up asks for: false for "network_error" and "exit", true for every other
// result. Sets the update log up first (a failure there reaches the caller, which reports it
// and goes on); every failure of the check itself is logged and answered with true.
bool check_for_updates_simple();

// The same verdict, also calling success_callback (may go on) or failure_callback (must end)
// with the result. After a failure it logs it, calls success_callback with "error" and
// answers true.
bool check_for_updates_with_callback(const ResultCallback& success_callback = nullptr,
                                     const ResultCallback& failure_callback = nullptr);

} // namespace update
