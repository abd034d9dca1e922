#pragma once

#include "common/shell.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QPushButton;
class QVBoxLayout;

namespace condition_diagram {
class Ui_MainWindow;
}
namespace help {
class HelpWindow;
}

namespace app {

// The program's one application window: the five tool tabs, the help button in the tab
// bar's corner and a window size per tab. It owns one window object per tab for its whole
// life; only their page widgets move into the tabs.
class MainWindow : public QMainWindow, public qv::HelpNavigator {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    void show_help_window(const QString& target_section = QString(),
                          const QString& anchor_id = QString()) override;

    void on_tab_changed(int idx);
    void update_tab_font(int current_idx);

    // What one tab's builder hands the shell: the page widget the tab shows, the tab's
    // window object, and that window when the shell owns it (empty for a Qt child).
    struct BuiltTab {
        QWidget* page;
        QObject* window;
        std::unique_ptr<QObject> owned;
    };
    // One tool tab as the shell sees it.
    struct TabPage {
        QString title;
        QSize size;
        QSize min_size;
        bool fixed_size;
        QString help_title;
        std::function<BuiltTab(MainWindow& shell)> build;
    };
    // The tabs, in their order in the tab row; everything below is read from it.
    static const QList<TabPage>& tab_pages();

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* help_button() const { return help_button_; }
    condition_diagram::Ui_MainWindow* ui() const { return ui_; }
    // The window of the tab whose window is a `Window` (a tbMainWindow, an
    // IntegratedMainWindow, ...), or null.
    template <class Window> Window* tab_window() const {
        for (QObject* window : tab_windows_) {
            if (auto* found = qobject_cast<Window*>(window)) {
                return found;
            }
        }
        return nullptr;
    }
    help::HelpWindow* help_window() const;
    // The title of each tab's help page, and each tab's window size and minimum size, by tab
    // index.
    static const QHash<int, QString>& tab_to_help_mapping();
    static const QList<QSize>& page_sizes();
    static const QList<QSize>& page_min_sizes();

    static const QString tab_style_sheet;

private:
    void create_help_button();
    // The width the tab row needs: every title whole, with no scroll buttons, and the help
    // button in its corner.
    int tab_row_width() const;
    void _navigate_to_help_page(int tab_index);
    void _find_and_load_help_page(const QString& target_title);
    void _navigate_to_specific_section(const QString& section_name, const QString& anchor_id);

    QWidget* central_widget_ = nullptr;
    QVBoxLayout* main_layout_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPushButton* help_button_ = nullptr;
    condition_diagram::Ui_MainWindow* ui_ = nullptr;
    // Each tab's window, by tab index, and those of them the shell owns.
    QList<QObject*> tab_windows_;
    std::vector<std::unique_ptr<QObject>> owned_windows_;
    QObject* help_window_ = nullptr;
};

} // namespace app
