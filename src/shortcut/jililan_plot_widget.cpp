/*
 * Draws the Gilliland curve on logarithmic axes and marks one point on it with two guide lines and
 * a coordinate box. Building goes in a fixed order: the font defaults are set, the canvas and
 * toolbar are made, then the curve, labels and axes are laid out, since each step uses what the
 * one before created. Later changes go through mark_point and clear_marked_point, whose redraw
 * requests a RedrawBatch can gather into one. The toolbar works directly on the canvas: it zooms,
 * keeps a stack of earlier views and saves the picture.
 */
#include "shortcut/jililan_plot_widget.h"

#include "common/desktop.h"
#include "common/fonts.h"
#include "common/numbers.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <qcustomplot.h>

namespace shortcut {

namespace {

// Sizes in the chart are given in points; the canvas draws in pixels of the logical 96 dpi.
constexpr double kPxPerPt = 96.0 / 72.0;
// 72 points make 96 pixels, so px(12) is 16.
double px(double pt) {
    return pt * kPxPerPt;
}

// The spacing is uneven on purpose of the log scale: these values are the labelled grid lines, and
// the minor ticks leave them out.
const QVector<double> kMajorTicks{0.01, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 1.0};
constexpr double kAxisLow = 0.01;
constexpr double kAxisHigh = 1.0;
// Limits for a marked point. They reach a decade below the axis, so a point at 0.005 is accepted
// although the starting view from 0.01 does not show it.
constexpr double kMarkLow = 0.001;
constexpr double kMarkHigh = 1.0;
constexpr int kCurvePoints = 1000;
constexpr int kMaxMinorTicks = 100;

const QString kTitle = QStringLiteral("吉利兰图（多项式拟合）");

// Empty means the font file beside the program is used.
QString chart_font_override;

// bold_only overrides the caller: once the bold font file is in use, text asked for as regular is
// set bold too.
QFont chart_font(double point_size, bool bold) {
    QFont f;
    f.setFamilies(chart_defaults().font_families);
    f.setPointSizeF(point_size);
    f.setBold(bold || chart_defaults().bold_only);
    return f;
}

// Three decimals are kept even when they are zeros: 0.5 gives "0.500".
QString fixed3(double v) {
    return QString::number(qv::round_to(v, 3), 'f', 3);
}

// Fixed major ticks that stay where they are whatever the view, labelled by format_tick, and
// minor ticks at every whole multiple 1 to 9 of each decade in view.
class GillilandTicker : public QCPAxisTicker {
protected:
    QVector<double> createTickVector(double, const QCPRange& range) override {
        // Kept for createSubTickVector, which is not handed the range. Both axes share one ticker,
        // so the value is good only until the other axis asks for its ticks.
        range_ = range;
        return kMajorTicks;
    }
    // The count is not used: createSubTickVector works out the minor ticks from the range alone.
    int getSubTickCount(double) override { return 0; }
    QVector<double> createSubTickVector(int, const QVector<double>&) override {
        QVector<double> out;
        // The logarithms below need a positive lower end. Written as negations, the tests also
        // turn away NaN.
        if (!(range_.lower > 0) || !(range_.upper > range_.lower)) {
            return out;
        }
        // Decades are widened outwards to whole powers of ten: a view from 0.01 to 1 gives first
        // -2 and last 0, so candidates run from 0.01 to 9 and the library trims those outside the
        // view.
        const int first = static_cast<int>(std::floor(std::log10(range_.lower)));
        const int last = static_cast<int>(std::ceil(std::log10(range_.upper)));
        // Thin out whole decades when a wide view would carry more than the cap.
        const int decades = std::max(1, last - first + 1);
        // Rounded-up division of the candidates by the cap. 11 decades give 99 candidates and
        // stride 1; 12 give 108 and stride 2, so every second decade is filled.
        const int stride = std::max(1, (decades * 9 + kMaxMinorTicks - 1) / kMaxMinorTicks);
        for (int k = first; k <= last; k += stride) {
            const double decade = std::pow(10.0, k);
            for (int m = 1; m <= 9; ++m) {
                const double v = m * decade;
                // Compared with a relative tolerance because the product can miss the literal by a
                // rounding error: 6 * 0.1 is 0.6000000000000001, not 0.6. An exact test would draw
                // a minor line over the major one.
                const bool on_major =
                    std::any_of(kMajorTicks.begin(), kMajorTicks.end(),
                                [v](double t) { return std::fabs(v - t) <= 1e-9 * t; });
                if (!on_major && out.size() < kMaxMinorTicks) {
                    out.append(v);
                }
            }
        }
        return out;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return JililanPlotWidget::format_tick(tick, 0);
    }

private:
    QCPRange range_;
};

// An axis label in the chart's mathematical notation: italic variables, an upright "min"
// set as a subscript, centred on the plot area (turned upright for the y axis).
class MathLabel : public QCPTextElement {
public:
    // A stretch of text in one style. The runs are drawn left to right in list order, without
    // gaps.
    struct Run {
        QString text;
        bool italic;
        bool sub;
    };

    // The axis rect is borrowed, not owned: it is read at each drawing for the centre and must
    // live as long as the label.
    MathLabel(QCustomPlot* plot, QList<Run> runs, bool vertical, QCPAxisRect* axis_rect)
        : QCPTextElement(plot), runs_(std::move(runs)), vertical_(vertical), axis_rect_(axis_rect) {
        QString all;
        for (const Run& r : runs_) {
            all += r.text;
        }
        setText(all);
        QFont f;
        // DejaVu Sans comes first so that the formula is set in it; the chart's own families serve
        // for what it lacks.
        f.setFamilies(QStringList{QStringLiteral("DejaVu Sans")} + chart_defaults().font_families);
        f.setPointSizeF(9);
        f.setBold(true);
        setFont(f);
        setMargins(QMargins(2, 2, 2, 2));
    }

protected:
    // Only the thickness is fixed. Along the axis the label asks for nothing and accepts any
    // length, so it never limits the size of the plot area.
    QSize minimumOuterSizeHint() const override {
        const int t = thickness();
        return vertical_ ? QSize(t, 0) : QSize(0, t);
    }
    QSize maximumOuterSizeHint() const override {
        const int t = thickness();
        return vertical_ ? QSize(t, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, t);
    }

    // Measures the runs first, each in its own font because italic and subscript text have
    // different widths, then draws them from half the total width left of the centre.
    void draw(QCPPainter* painter) override {
        const QFont base = mainFont();
        QFont sub = base;
        sub.setPointSizeF(base.pointSizeF() * 0.7);
        const QFontMetricsF fm(base);
        double width = 0;
        for (const Run& r : runs_) {
            width += QFontMetricsF(run_font(r, base, sub)).horizontalAdvance(r.text);
        }
        // Centred on the plot area rather than on the label's own cell, which also spans the tick
        // labels.
        const QRectF plot = axis_rect_->rect();
        painter->save();
        painter->setPen(mainTextColor());
        if (vertical_) {
            painter->translate(mRect.center().x(), plot.center().y());
            // After the quarter turn the painter's x direction points up the screen, so the same
            // drawing loop serves both axes.
            painter->rotate(-90);
        } else {
            painter->translate(plot.center().x(), mRect.center().y());
        }
        // Baseline so that the line (with the subscript drop) sits centred.
        double x = -width / 2;
        // y grows downwards. With ascent 12, descent 3 and drop 3.6 the baseline is 4.5 - 1.8 =
        // 2.7: the text then reaches from 2.7 - 12 = -9.3 to 2.7 + 3 + 3.6 = 9.3, equally far
        // either side of the centre.
        const double baseline = (fm.ascent() - fm.descent()) / 2 - sub_drop(fm) / 2;
        for (const Run& r : runs_) {
            const QFont f = run_font(r, base, sub);
            painter->setFont(f);
            const double y = r.sub ? baseline + sub_drop(fm) : baseline;
            painter->drawText(QPointF(x, y), r.text);
            x += QFontMetricsF(f).horizontalAdvance(r.text);
        }
        painter->restore();
    }

private:
    static QFont run_font(const Run& r, const QFont& base, const QFont& sub) {
        QFont f = r.sub ? sub : base;
        f.setItalic(r.italic);
        return f;
    }
    static double sub_drop(const QFontMetricsF& fm) { return fm.ascent() * 0.3; }
    // Line height plus the subscript's drop, rounded up so that nothing is cut off. The top and
    // bottom margins serve for the upright label too, which holds while the constructor sets all
    // four margins alike.
    int thickness() const {
        const QFontMetricsF fm(mainFont());
        return static_cast<int>(std::ceil(fm.height() + sub_drop(fm))) + mMargins.top() +
               mMargins.bottom();
    }

    QList<Run> runs_;
    bool vertical_;
    QCPAxisRect* axis_rect_;
};

// The coordinate box: anchored at its point in data coordinates, set 10 points right of and
// 10 points above it in a rounded half-transparent yellow box, shown only while the point
// lies in the visible range.
class CoordBox : public QCPItemText {
public:
    explicit CoordBox(QCustomPlot* plot) : QCPItemText(plot) {}

protected:
    // Replaces the base class's drawing entirely, so its alignment and padding settings have no
    // effect here. The offset and the padding are in pixels, so the box keeps its size and
    // distance whatever the zoom.
    void draw(QCPPainter* painter) override {
        QCPAxis* xa = position->keyAxis();
        QCPAxis* ya = position->valueAxis();
        if (!xa || !ya || !xa->range().contains(position->key()) ||
            !ya->range().contains(position->value())) {
            return;
        }
        const QPointF anchor = position->pixelPosition() + QPointF(px(10), -px(10));
        const QFontMetricsF fm(font());
        // drawText places the baseline at the anchor, so the rectangle starts one ascent above it.
        const QRectF text_rect(anchor.x(), anchor.y() - fm.ascent(), fm.horizontalAdvance(text()),
                               fm.ascent() + fm.descent());
        // The padding grows with the font: at 8 points it is 2.4 points, or 3.2 pixels, and it is
        // also the corner radius.
        const double pad = px(0.3 * font().pointSizeF());
        const QRectF box = text_rect.adjusted(-pad, -pad, pad, pad);
        painter->setPen(pen());
        painter->setBrush(brush());
        painter->drawRoundedRect(box, pad, pad);
        painter->setFont(font());
        painter->setPen(color());
        painter->drawText(QPointF(anchor.x(), anchor.y()), text());
    }
};

// Painted in code, so the icon needs no image file. The transparent fill comes first because a new
// pixmap's content is undefined.
QIcon magnifier_icon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(20, 20));
    return QIcon(pm);
}

} // namespace

// Shared by all charts and created at first use. setup_chinese_font fills in the fonts and
// chart_font reads them on each call, so the setup has to run before the first text is made.
ChartDefaults& chart_defaults() {
    static ChartDefaults defaults;
    return defaults;
}

QString chart_font_file() {
    if (!chart_font_override.isEmpty()) {
        return chart_font_override;
    }
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/fonts/SourceHanSansSC-Bold.otf");
}

// Only stores the path. It takes effect at the next setup_chinese_font, so it has to be set before
// a chart is built; an empty path brings back the default file.
void set_chart_font_file(const QString& path) {
    chart_font_override = path;
}

void setup_chinese_font() {
    const QStringList fallback{QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"),
                               QStringLiteral("sans-serif")};
    ChartDefaults& d = chart_defaults();
    // Reset before the file is tried, so that a failed load after an earlier good one does not
    // leave regular text forced to bold.
    d.bold_only = false;
    const QStringList families = qv::font_families(chart_font_file());
    if (families.isEmpty()) {
        d.font_families = fallback;
        return;
    }
    // The loaded family goes first; the others remain for characters it does not have.
    d.font_families = QStringList{families.first()} + fallback;
    d.bold_only = true;
}

void setup_chart_config() {
    setup_chinese_font();
    ChartDefaults& d = chart_defaults();
    d.unicode_minus = false;
    d.use_tex = false;
    d.math_fontset = QStringLiteral("dejavusans");
}

// ---------------------------------------------------------------------------------------------

CustomNavigationToolbar::CustomNavigationToolbar(QCustomPlot* canvas, QWidget* parent)
    : QToolBar(parent), canvas_(canvas) {
    setObjectName(QStringLiteral("toolbar"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(20, 20));

    back_action = addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("后退"));
    back_action->setObjectName(QStringLiteral("Back"));
    back_action->setToolTip(QStringLiteral("回到上一个视图"));
    zoom_action = addAction(magnifier_icon(), QStringLiteral("缩放"));
    zoom_action->setObjectName(QStringLiteral("Zoom"));
    zoom_action->setToolTip(QStringLiteral("用鼠标框选要放大的区域"));
    zoom_action->setCheckable(true);
    save_action =
        addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"));
    save_action->setObjectName(QStringLiteral("Save"));
    save_action->setToolTip(QStringLiteral("把图表保存为图片"));

    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    coord_label = new QLabel(this);
    coord_label->setObjectName(QStringLiteral("coord_label"));
    coord_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(coord_label);

    connect(back_action, &QAction::triggered, this, [this] { back(); });
    // In custom mode the library only reports the dragged rectangle and leaves the axes alone.
    // zoom_to then changes the range itself and can first keep the old view for the back button.
    connect(zoom_action, &QAction::toggled, this,
            [this](bool on) { canvas_->setSelectionRectMode(on ? QCP::srmCustom : QCP::srmNone); });
    connect(save_action, &QAction::triggered, this, [this] { save_figure(); });
    connect(canvas_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { zoom_to(rect); });
    // Without tracking, Qt sends mouse moves only while a button is held, and the coordinates
    // would not follow the pointer.
    canvas_->setMouseTracking(true);
    // Leaving the canvas sends no mouse move, so the filter is needed to clear the last
    // coordinates.
    canvas_->installEventFilter(this);
    connect(canvas_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        QCPAxisRect* r = canvas_->axisRect();
        const QPointF pos = event->position();
        if (!r || !r->rect().contains(pos.toPoint())) {
            coord_label->clear();
            return;
        }
        coord_label->setText(
            JililanPlotWidget::format_coord(r->axis(QCPAxis::atBottom)->pixelToCoord(pos.x()),
                                            r->axis(QCPAxis::atLeft)->pixelToCoord(pos.y())));
    });
}

bool CustomNavigationToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && event->type() == QEvent::Leave) {
        coord_label->clear();
    }
    // The event is passed on, not consumed, so the canvas still gets it.
    return QToolBar::eventFilter(watched, event);
}

void CustomNavigationToolbar::zoom_to(const QRect& rect) {
    QCPAxisRect* r = canvas_->axisRect();
    // A click or a sliver is no rectangle to zoom into.
    if (!r || rect.width() < 5 || rect.height() < 5) {
        return;
    }
    QCPAxis* xa = r->axis(QCPAxis::atBottom);
    QCPAxis* ya = r->axis(QCPAxis::atLeft);
    // The view is stored before the ranges change, as lower and upper of x, then of y.
    views_.append({{xa->range().lower, xa->range().upper}, {ya->range().lower, ya->range().upper}});
    xa->setRange(xa->pixelToCoord(rect.left()), xa->pixelToCoord(rect.right()));
    // Pixel rows count downwards, so the rectangle's bottom is the lower end of the range. Both
    // ends are converted before setRange changes the scale they are read from.
    ya->setRange(ya->pixelToCoord(rect.bottom()), ya->pixelToCoord(rect.top()));
    canvas_->replot();
}

void CustomNavigationToolbar::back() {
    QCPAxisRect* r = canvas_->axisRect();
    if (!r || views_.isEmpty()) {
        return;
    }
    // Last in, first out: repeated calls walk back through the zooms to the starting view, after
    // which the call does nothing.
    const auto view = views_.takeLast();
    r->axis(QCPAxis::atBottom)->setRange(view.first.first, view.first.second);
    r->axis(QCPAxis::atLeft)->setRange(view.second.first, view.second.second);
    canvas_->replot();
}

// Failures of format, opening, writing and committing all end in the one error text, shown once at
// the end. A cancelled dialog returns quietly.
void CustomNavigationToolbar::save_figure() {
    QString path =
        qv::desktop::ask_save_path(this, QStringLiteral("保存图表"), QStringLiteral("吉利兰图.png"),
                                   QStringLiteral("PNG图片 (*.png);;JPEG图片 (*.jpg *.jpeg)"));
    if (path.isEmpty()) {
        return;
    }
    // Lower case, so that "PNG" is accepted like "png". A name without a suffix becomes a PNG.
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        path += QStringLiteral(".png");
        suffix = QStringLiteral("png");
    }
    QString error;
    if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") &&
        suffix != QLatin1String("jpeg")) {
        error =
            QStringLiteral("不支持的图片格式 .") + suffix + QStringLiteral("（可用 .png、.jpg）");
    } else {
        const QImage image = canvas_->toPixmap().toImage();
        // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed
        // write leaves an existing picture as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            QImageWriter writer(&file, suffix == QLatin1String("png") ? "png" : "jpg");
            if (!writer.write(image)) {
                error = writer.errorString();
                file.cancelWriting();
            } else if (!file.commit()) {
                error = file.errorString();
            }
        }
    }
    if (!error.isEmpty()) {
        qv::desktop::show_message(this, qv::desktop::MessageKind::Critical, QStringLiteral("错误"),
                                  QStringLiteral("保存图片时出错: ") + error);
    }
}

// ---------------------------------------------------------------------------------------------

JililanPlotWidget::JililanPlotWidget(QWidget* parent, QSizeF figsize_)
    : QWidget(parent), figsize(figsize_) {
    init_ui();
    plot_jililan();
}

// Ordinate of the fitted curve for an abscissa, which is not checked for range. Over the chart it
// falls from about 0.709 at 0.01 through 0.252 at 0.5 to 0.0253 at 1.
double JililanPlotWidget::polynomial_function(double x) {
    return 12.31 * std::pow(x, 6.0) - 40.396 * std::pow(x, 5.0) + 51.411 * std::pow(x, 4.0) -
           32.298 * std::pow(x, 3.0) + 10.881 * std::pow(x, 2.0) - 2.6166 * std::pow(x, 1.0) +
           0.7339;
}

// Point by point in the order given; an empty list gives an empty one.
std::vector<double> JililanPlotWidget::polynomial_function(const std::vector<double>& x) {
    std::vector<double> y;
    y.reserve(x.size());
    for (double v : x) {
        y.push_back(polynomial_function(v));
    }
    return y;
}

void JililanPlotWidget::init_ui() {
    // The font defaults must stand before the title and labels are made, as these copy their fonts
    // at creation.
    setup_chart_config();
    canvas = new QCustomPlot(this);
    // The chart library queues a first drawing of the new, empty plot for the next turn of
    // the event loop, which would draw the chart while the tabs are still hidden. It is
    // dropped: the canvas draws itself when it is first shown and laid out, and the first
    // drawing of any kind clears the library's note of the queued one.
    QCoreApplication::removePostedEvents(canvas, QEvent::MetaCall);
    canvas->setObjectName(QStringLiteral("canvas"));
    // Counts finished drawings of any cause, including those the library starts on a resize.
    connect(canvas, &QCustomPlot::afterReplot, this, [this]() { ++redraws_; });
    // The figure's own size; the layout gives the canvas the rest of the widget.
    canvas->resize(qRound(figsize.width() * 100), qRound(figsize.height() * 100));
    ax = canvas->axisRect();
    toolbar = new CustomNavigationToolbar(canvas, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(canvas);
}

void JililanPlotWidget::plot_jililan() {
    canvas->setAntialiasedElements(QCP::aePlottables | QCP::aeItems | QCP::aeAxes | QCP::aeGrid |
                                   QCP::aeSubGrid);

    // numpy's linspace: start + i·step, the last point exactly the end.
    QVector<double> xs(kCurvePoints);
    const double step = (kAxisHigh - kAxisLow) / (kCurvePoints - 1);
    for (int i = 0; i < kCurvePoints; ++i) {
        xs[i] = kAxisLow + i * step;
    }
    xs[kCurvePoints - 1] = kAxisHigh;
    QVector<double> ys(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        // A logarithmic axis has no place for zero or negative values, so the ordinates are held
        // within the axis limits.
        ys[i] = std::clamp(polynomial_function(xs[i]), kAxisLow, kAxisHigh);
    }
    curve = canvas->addGraph(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
    // true tells the library that the data is already sorted by x, which holds because xs only
    // rises.
    curve->setData(xs, ys, true);
    curve->setPen(QPen(QColor(0x00, 0x00, 0xFF), px(1)));
    curve->setName(kTitle);

    // Title above the plot area, then the two axis labels around it.
    QCPLayoutGrid* grid = canvas->plotLayout();
    // The new row and column push the plot area from cell (0, 0) to (1, 1). That frees (0, 1) for
    // the title and (1, 0) for the y label; the x label goes below at (2, 1).
    grid->insertRow(0);
    grid->insertColumn(0);
    auto* title = new QCPTextElement(canvas, kTitle, chart_font(12, true));
    title->setObjectName(QStringLiteral("title"));
    // The title's baseline sits 20 points above the plot area: the plot area takes no margin of
    // its own at the top, and the title's bottom margin makes up what its descent leaves.
    const double title_descent = QFontMetricsF(title->font()).descent();
    title->setMargins(QMargins(0, 4, 0, std::max(0, qRound(px(20) - title_descent))));
    grid->addElement(0, 1, title);
    ax->setAutoMargins(QCP::msLeft | QCP::msRight | QCP::msBottom);
    ax->setMargins(QMargins(0, 0, 0, 0));
    // The two flags of a run are italic, then subscript.
    auto* ylabel = new MathLabel(canvas,
                                 {{QStringLiteral("("), false, false},
                                  {QStringLiteral("N"), true, false},
                                  {QStringLiteral(" − "), false, false},
                                  {QStringLiteral("N"), true, false},
                                  {QStringLiteral("min"), false, true},
                                  {QStringLiteral(")/("), false, false},
                                  {QStringLiteral("N"), true, false},
                                  {QStringLiteral(" + 1)"), false, false}},
                                 true, ax);
    grid->addElement(1, 0, ylabel);
    auto* xlabel = new MathLabel(canvas,
                                 {{QStringLiteral("("), false, false},
                                  {QStringLiteral("R"), true, false},
                                  {QStringLiteral(" − "), false, false},
                                  {QStringLiteral("R"), true, false},
                                  {QStringLiteral("min"), false, true},
                                  {QStringLiteral(")/("), false, false},
                                  {QStringLiteral("R"), true, false},
                                  {QStringLiteral(" + 1)"), false, false}},
                                 false, ax);
    grid->addElement(2, 1, xlabel);
    // Tiny stretch factors against the plot area's default of 1: spare space goes to the plot, and
    // the title and labels keep about their minimum size.
    grid->setColumnStretchFactor(0, 0.01);
    grid->setRowStretchFactor(0, 0.01);
    grid->setRowStretchFactor(2, 0.01);
    grid->setRowSpacing(0);
    grid->setColumnSpacing(0);

    // Held by a shared pointer because both axes use the same ticker.
    const QSharedPointer<QCPAxisTicker> ticker(new GillilandTicker);
    const QPen major(QColor(0x66, 0x66, 0x66), px(0.7), Qt::SolidLine);
    QPen minor(QColor(0xbb, 0xbb, 0xbb), px(0.3), Qt::DashLine);
    for (QCPAxis::AxisType type : {QCPAxis::atBottom, QCPAxis::atLeft}) {
        QCPAxis* axis = ax->axis(type);
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setRange(kAxisLow, kAxisHigh);
        axis->setTicker(ticker);
        axis->setTickLabelFont(chart_font(8, false));
        axis->setSubTicks(true);
        axis->grid()->setPen(major);
        axis->grid()->setSubGridPen(minor);
        axis->grid()->setSubGridVisible(true);
    }
    // The frame: top and right spines without ticks.
    for (QCPAxis::AxisType type : {QCPAxis::atTop, QCPAxis::atRight}) {
        QCPAxis* axis = ax->axis(type);
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
    }
    // Not drawn here: the canvas draws itself when it is first shown and laid out (its
    // resize then redraws it), so building the tabs at start-up draws no chart.
}

QString JililanPlotWidget::format_tick(double value, int) {
    // Below 0.1 three decimals are needed, above it one is enough: 0.02 becomes "0.020" and then
    // "0.02", 1 becomes "1.0" and then "1".
    QString s = value < 0.1 ? fixed3(value) : QString::number(qv::round_to(value, 1), 'f', 1);
    // The decimal point stops the loop, so zeros before it stay: "10.0" goes to "10." and ends as
    // "10".
    while (s.endsWith(QLatin1Char('0'))) {
        s.chop(1);
    }
    if (s.endsWith(QLatin1Char('.'))) {
        s.chop(1);
    }
    return s;
}

QString JililanPlotWidget::format_coord(double x, double y) {
    // Values that are not positive, NaN included, have no place on the log axes and give an empty
    // text.
    if (!(x > 0) || !(y > 0)) {
        return QString();
    }
    return QStringLiteral("x=") + fixed3(x) + QStringLiteral(", y=") + fixed3(y);
}

// Batches may be nested; the depth counts them. The widget is held by reference and must outlive
// the batch.
JililanPlotWidget::RedrawBatch::RedrawBatch(JililanPlotWidget& widget) : widget_(widget) {
    ++widget_.batch_depth_;
}

JililanPlotWidget::RedrawBatch::~RedrawBatch() {
    // Only the outermost batch draws, and only if a redraw was asked for meanwhile. As a
    // destructor it also runs on an early return or an exception, so the depth always comes back
    // down.
    if (--widget_.batch_depth_ == 0 && widget_.redraw_wanted_) {
        widget_.redraw_wanted_ = false;
        widget_.canvas->replot();
    }
}

void JililanPlotWidget::redraw() {
    // Inside a batch a request is only noted; however many come, they lead to one drawing.
    if (batch_depth_ > 0) {
        redraw_wanted_ = true;
        return;
    }
    canvas->replot();
}

// Replaces the marked point. The old one goes first even when the new one is refused, so false
// leaves the chart without a marker. Clearing and marking both ask for a redraw, hence the batch.
bool JililanPlotWidget::mark_point(double x, double y) {
    const RedrawBatch batch(*this);
    clear_marked_point();
    // Both limits belong to the range. NaN fails each comparison and is refused as well.
    if (!(kMarkLow <= x && x <= kMarkHigh && kMarkLow <= y && y <= kMarkHigh)) {
        return false;
    }
    const QString coords =
        QStringLiteral("(") + fixed3(x) + QStringLiteral(", ") + fixed3(y) + QStringLiteral(")");
    QCPAxis* xa = ax->axis(QCPAxis::atBottom);
    QCPAxis* ya = ax->axis(QCPAxis::atLeft);

    marked_point = canvas->addGraph(xa, ya);
    // A graph with a single point and no line: just the disc is drawn.
    marked_point->setLineStyle(QCPGraph::lsNone);
    marked_point->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0xFF, 0, 0), QColor(0xFF, 0, 0), px(4)));
    marked_point->setData(QVector<double>{x}, QVector<double>{y});
    marked_point->setName(QStringLiteral("标记点") + coords);

    QPen guide(QColor(0xFF, 0, 0, qRound(0.7 * 255)), px(1), Qt::CustomDashLine);
    // Dash and gap are in multiples of the pen width.
    guide.setDashPattern({3.7, 1.6});
    // A straight line item runs without end through its two points, so 0.5 and 0.05 do not bound
    // it. They need only differ and be positive to have a place on the log axis.
    vertical_line_x = new QCPItemStraightLine(canvas);
    vertical_line_x->setPen(guide);
    vertical_line_x->point1->setAxes(xa, ya);
    vertical_line_x->point2->setAxes(xa, ya);
    vertical_line_x->point1->setCoords(x, 0.5);
    vertical_line_x->point2->setCoords(x, 0.05);
    horizontal_line_y = new QCPItemStraightLine(canvas);
    horizontal_line_y->setPen(guide);
    horizontal_line_y->point1->setAxes(xa, ya);
    horizontal_line_y->point2->setAxes(xa, ya);
    horizontal_line_y->point1->setCoords(0.5, y);
    horizontal_line_y->point2->setCoords(0.05, y);

    coord_text = new CoordBox(canvas);
    // Lets the box reach past the edge of the plot area when the point is near it; CoordBox itself
    // hides the box once the point is out of view.
    coord_text->setClipToAxisRect(false);
    coord_text->position->setAxes(xa, ya);
    coord_text->position->setCoords(x, y);
    coord_text->setText(coords);
    coord_text->setFont(chart_font(8, false));
    coord_text->setColor(QColor(0, 0, 0));
    coord_text->setPen(QPen(QColor(0, 0, 0, qRound(0.7 * 255)), 1));
    coord_text->setBrush(QBrush(QColor(0xFF, 0xFF, 0x00, qRound(0.7 * 255))));

    redraw();
    return true;
}

// The canvas owns the marker's parts and deletes them on removal, so each pointer is set to null
// at once. That makes a second call, or one before any point was marked, harmless: it only asks
// for a redraw.
void JililanPlotWidget::clear_marked_point() {
    if (marked_point) {
        canvas->removeGraph(marked_point);
        marked_point = nullptr;
    }
    if (vertical_line_x) {
        canvas->removeItem(vertical_line_x);
        vertical_line_x = nullptr;
    }
    if (horizontal_line_y) {
        canvas->removeItem(horizontal_line_y);
        horizontal_line_y = nullptr;
    }
    if (coord_text) {
        canvas->removeItem(coord_text);
        coord_text = nullptr;
    }
    redraw();
}

} // namespace shortcut
