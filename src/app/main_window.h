#pragma once

#include "common/shell.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

class QTabWidget;
class QPushButton;
class QVBoxLayout;

namespace condition_diagram {
class Ui_MainWindow;
}
namespace tray_layout {
class tbMainWindow;
}
namespace plate_by_plate {
class caltnMainWindow;
}
namespace graphical {
class FigMainWindow;
}
namespace shortcut {
class IntegratedMainWindow;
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

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* help_button() const { return help_button_; }
    condition_diagram::Ui_MainWindow* ui() const { return ui_; }
    tray_layout::tbMainWindow* tb_window() const { return tb_window_; }
    plate_by_plate::caltnMainWindow* caltn_window() const { return caltn_window_; }
    graphical::FigMainWindow* fig_window() const { return fig_window_; }
    shortcut::IntegratedMainWindow* jjl_window() const { return jjl_window_; }
    help::HelpWindow* help_window() const;
    // The title of each tab's help page, by tab index.
    static const QHash<int, QString>& tab_to_help_mapping();

    static const QList<QSize> page_sizes;
    static const QList<QSize> page_min_sizes;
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
    QMainWindow* main_draw_window_ = nullptr;
    condition_diagram::Ui_MainWindow* ui_ = nullptr;
    tray_layout::tbMainWindow* tb_window_ = nullptr;
    plate_by_plate::caltnMainWindow* caltn_window_ = nullptr;
    graphical::FigMainWindow* fig_window_ = nullptr;
    shortcut::IntegratedMainWindow* jjl_window_ = nullptr;
    QObject* help_window_ = nullptr;
};

} // namespace app
