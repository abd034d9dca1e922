#pragma once

#include <QString>
#include <stdexcept>

class QWidget;

namespace qv {

// What the tabs may ask of the main window that hosts their pages: the help navigation.
// A tab finds it as the top-level window of its page widget.
class HelpNavigator {
public:
    virtual ~HelpNavigator() = default;
    // Opens the help window at the first page whose title contains section (the current
    // tab's page when section is empty) and scrolls to anchor (to the end when empty).
    virtual void show_help_window(const QString& section = QString(),
                                  const QString& anchor = QString()) = 0;
};

// The navigator that hosts this widget, or nullptr.
HelpNavigator* help_navigator_of(QWidget* widget);

// Thrown by a start-up step that must end the program with the given exit code
// (the condition-diagram form's initial set-up, for one).
class ExitRequest : public std::runtime_error {
public:
    explicit ExitRequest(int code, const std::string& what = "exit requested")
        : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace qv
