#pragma once

#include <QList>
#include <QPair>
#include <QSizeF>
#include <QStringList>
#include <QToolBar>
#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCPRange;

namespace shortcut {

// Text settings every chart of the program is drawn with. They are set for the whole process
// when the Gilliland chart builds its interface at start-up.
struct ChartDefaults {
    // Families in order of preference.
    QStringList font_families{QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"),
                              QStringLiteral("sans-serif")};
    // Set when the first family is the chart's own font file, which holds only the bold face:
    // every chart text in it is then bold, whatever other faces the program registered.
    bool bold_only = false;
    // Whether negative numbers are written with the Unicode minus sign.
    bool unicode_minus = true;
    // Whether texts are laid out by an external TeX installation (never here).
    bool use_tex = false;
    // The font set of the mathematical notation of axis labels.
    QString math_fontset = QStringLiteral("dejavusans");
};

ChartDefaults& chart_defaults();

// The bold font file of the chart: fonts/SourceHanSansSC-Bold.otf in the folder that holds the
// program itself. Tests may point it elsewhere; an empty path restores the default.
QString chart_font_file();
void set_chart_font_file(const QString& path);

// Registers the chart font and makes its family the first of the chart families; without a
// usable file the families are "DejaVu Sans", "Arial", "sans-serif". Silent in every case.
void setup_chinese_font();
// setup_chinese_font, then ASCII minus signs, no external TeX and the DejaVu Sans math set.
void setup_chart_config();

// The chart's navigation bar: back to the previous view, zoom into a rectangle drawn with the
// mouse, save the chart as an image; at its right end the pointer position.
class CustomNavigationToolbar : public QToolBar {
public:
    CustomNavigationToolbar(QCustomPlot* canvas, QWidget* parent);

    QAction* back_action;
    QAction* zoom_action;
    QAction* save_action;
    QLabel* coord_label;

    // Returns to the view before the last zoom; nothing when there is none.
    void back();
    // Asks for an image file and writes the chart to it, whole or not at all.
    void save_figure();

protected:
    // Clears the pointer read-out when the pointer leaves the chart.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoom_to(const QRect& rect);

    QCustomPlot* canvas_;
    QList<QPair<QPair<double, double>, QPair<double, double>>> views_;
};

// The Gilliland correlation on log-log axes with the current point marked by a red dot, two
// dashed guide lines and a yellow coordinate box.
class JililanPlotWidget : public QWidget {
public:
    explicit JililanPlotWidget(QWidget* parent = nullptr, QSizeF figsize = QSizeF(4, 4));

    // The Gilliland polynomial of degree 6, not rounded.
    static double polynomial_function(double x);
    static std::vector<double> polynomial_function(const std::vector<double>& x);

    // Marks (x, y) and redraws once; false, with no mark left, when the point lies outside
    // 0.001 … 1 on either axis or is not a number.
    bool mark_point(double x, double y);
    // Removes the mark, if any, and redraws.
    void clear_marked_point();

    // How many times the canvas has been redrawn since the widget was built.
    int redraws() const { return redraws_; }

    // While a batch is open the chart's redraws wait; when the outermost batch closes, the
    // chart is redrawn once if any redraw was asked for. A live update opens one, so it
    // redraws once however many times it marks or clears.
    class RedrawBatch {
    public:
        explicit RedrawBatch(JililanPlotWidget& widget);
        ~RedrawBatch();
        RedrawBatch(const RedrawBatch&) = delete;
        RedrawBatch& operator=(const RedrawBatch&) = delete;

    private:
        JililanPlotWidget& widget_;
    };

    // Label of a major tick: "0.01", "0.02", "0.04", "0.1" … "1".
    static QString format_tick(double value, int pos);
    // The pointer read-out: "x=0.500, y=0.123"; empty unless both are above 0.
    static QString format_coord(double x, double y);

    QSizeF figsize;
    QCustomPlot* canvas = nullptr; // the figure and the widget that shows it
    QCPAxisRect* ax = nullptr;
    CustomNavigationToolbar* toolbar = nullptr;
    QCPGraph* curve = nullptr;

    QCPGraph* marked_point = nullptr;
    QCPItemStraightLine* vertical_line_x = nullptr;
    QCPItemStraightLine* horizontal_line_y = nullptr;
    QCPItemText* coord_text = nullptr;

private:
    void init_ui();
    void plot_jililan();
    // Redraws now, or when the open batch closes.
    void redraw();

    int redraws_ = 0;
    int batch_depth_ = 0;
    bool redraw_wanted_ = false;
};

} // namespace shortcut
