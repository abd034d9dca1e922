#include "plate_by_plate/stair_chart.h"

#include "plate_by_plate/cal_solution.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <algorithm>
#include <functional>
#include <qcustomplot.h>
#include <stdexcept>
#include <utility>

namespace plate_by_plate {

namespace {

// The figure: 10 × 8 inches laid out at 100 logical pixels per inch and rendered three
// times as fine, which gives 300 dots per inch.
constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr double kScale = 3.0;
constexpr int kDpi = 300;
constexpr int kSamples = 100;
// The look of a chart with well-spaced steps: 8-pixel markers, a 1.5-pixel line.
constexpr double kMarker = 8.0;
constexpr double kLine = 1.5;

ChartSeries function_series(double a, double b, const std::function<double(double)>& f) {
    ChartSeries s;
    s.x = linspace(a, b, kSamples);
    s.y.reserve(s.x.size());
    for (double v : s.x) {
        s.y.append(f(v));
    }
    return s;
}

ChartSeries vertical(double x) {
    ChartSeries s;
    s.y = linspace(0.0, x, kSamples);
    s.x = QVector<double>(s.y.size(), x);
    return s;
}

void add_curve(QCustomPlot& plot, const ChartSeries& s, const QPen& pen,
               QCPCurve::LineStyle style = QCPCurve::lsLine,
               const QCPScatterStyle& scatter = QCPScatterStyle()) {
    auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
    curve->setData(s.x, s.y);
    curve->setPen(pen);
    curve->setLineStyle(style);
    curve->setScatterStyle(scatter);
}

void style_axis(QCPAxis* axis, const QFont& font, const QString& label) {
    axis->setRange(0.0, 1.0);
    axis->setTickLabelFont(font);
    axis->setLabelFont(font);
    axis->setLabel(label);
    axis->setNumberFormat(QStringLiteral("f"));
    axis->setNumberPrecision(1);
    axis->ticker()->setTickCount(5);
    axis->grid()->setVisible(true);
    axis->grid()->setPen(QPen(QColor(176, 176, 176), 0.8, Qt::SolidLine));
}

// An 8-bit grey copy of image when every pixel is an opaque grey, which keeps each pixel's
// value exactly; a null image as soon as one pixel has colour or transparency.
QImage grey_copy(const QImage& image) {
    const QImage rgb = image.format() == QImage::Format_RGB32 ||
                               image.format() == QImage::Format_ARGB32 ||
                               image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    if (rgb.isNull() || grey.isNull()) {
        return QImage();
    }
    const bool opaque = rgb.format() == QImage::Format_RGB32;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = in[x];
            const int v = qRed(p);
            if ((!opaque && qAlpha(p) != 255) || qGreen(p) != v || qBlue(p) != v) {
                return QImage();
            }
            out[x] = static_cast<uchar>(v);
        }
    }
    grey.setDotsPerMeterX(image.dotsPerMeterX());
    grey.setDotsPerMeterY(image.dotsPerMeterY());
    return grey;
}

} // namespace

QVector<double> linspace(double a, double b, int count) {
    QVector<double> out;
    if (count <= 0) {
        return out;
    }
    out.reserve(count);
    if (count == 1) {
        out.append(a);
        return out;
    }
    const double step = (b - a) / (count - 1);
    for (int i = 0; i < count - 1; ++i) {
        out.append(a + i * step);
    }
    out.append(b);
    return out;
}

StairChart stair_chart_series(const CalSolution& s) {
    StairChart c;
    c.rectifying =
        function_series(s.xe, s.xd, [&](double x) { return s.distill_k * x + s.distill_b; });
    c.stripping = function_series(s.xw, s.xe, [&](double x) { return s.strip_k * x + s.strip_b; });
    c.equilibrium =
        function_series(0.0, 1.0, [&](double x) { return s.alpha * x / (1 + (s.alpha - 1) * x); });
    c.xd_line = vertical(s.xd);
    c.xw_line = vertical(s.xw);
    const auto& st = s.theoretical_steps;
    for (const auto& [x, y] : st) {
        c.markers.x.append(x);
        c.markers.y.append(y);
    }
    if (st.empty()) {
        return c;
    }
    // Post-step path through (xd, xd), (x_k, y_(k+1)) and (x_N, x_N): each point's height
    // runs on horizontally to the next point's x, then down to the next point's height.
    QVector<QPair<double, double>> points;
    points.append({s.xd, s.xd});
    for (std::size_t k = 0; k + 1 < st.size(); ++k) {
        points.append({st[k].first, st[k + 1].second});
    }
    points.append({st.back().first, st.back().first});
    c.stairs.x.append(points.first().first);
    c.stairs.y.append(points.first().second);
    for (int i = 1; i < points.size(); ++i) {
        c.stairs.x.append(points[i].first);
        c.stairs.y.append(points[i - 1].second);
        c.stairs.x.append(points[i].first);
        c.stairs.y.append(points[i].second);
    }
    return c;
}

StairLook stair_look(double gap) {
    // A marker as wide as half a step at most, a line an eighth of it, never thinner than
    // what prints as a clear dot and a clear line at 300 dots per inch.
    return {std::clamp(gap * 0.5, 2.5, kMarker), std::clamp(gap / 8.0, 0.6, kLine)};
}

QStringList chart_font_families() {
    return {QStringLiteral("Source Han Sans SC"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Arial"), QStringLiteral("SimHei")};
}

QImage render_stair_chart(const StairChart& chart) {
    // A fresh plot for every chart: nothing of an earlier chart carries over.
    QCustomPlot plot;
    plot.setAttribute(Qt::WA_DontShowOnScreen);
    plot.resize(kWidth, kHeight);
    plot.setBackground(Qt::white);

    QFont font;
    font.setFamilies(chart_font_families());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);

    style_axis(plot.xAxis, font, QStringLiteral("x"));
    style_axis(plot.yAxis, font, QStringLiteral("y"));
    // A closed frame around the plot area, without a second set of numbers.
    for (QCPAxis* axis : {plot.xAxis2, plot.yAxis2}) {
        axis->setVisible(true);
        axis->setTickLabels(false);
        axis->setRange(0.0, 1.0);
        axis->ticker()->setTickCount(5);
    }
    plot.plotLayout()->setMargins(QMargins(4, 4, 4, 4));
    // Lay the figure out at its size first: the steps' look depends on
    // how many pixels the plot area gives them.
    plot.setViewport(QRect(0, 0, kWidth, kHeight));
    plot.replot(QCustomPlot::rpImmediateRefresh);
    const auto to_pixels = [&plot](double x, double y) {
        return QPointF(plot.xAxis->coordToPixel(x), plot.yAxis->coordToPixel(y));
    };
    QVector<QPointF> markers;
    QVector<double> gaps;
    for (int k = 0; k < chart.markers.x.size(); ++k) {
        markers.append(to_pixels(chart.markers.x[k], chart.markers.y[k]));
        const double above = k == 0 ? chart.stairs.x.value(0) : chart.markers.x[k - 1];
        gaps.append(std::abs(plot.xAxis->coordToPixel(above) - markers.last().x()));
    }
    double gap = kWidth;
    if (!gaps.isEmpty()) {
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        gap = gaps[gaps.size() / 2];
    }
    const StairLook look = stair_look(gap);

    const QPen line(Qt::black, kLine);
    add_curve(plot, chart.rectifying, line);
    add_curve(plot, chart.stripping, line);
    add_curve(plot, chart.equilibrium, line);
    add_curve(plot, chart.xd_line, line);
    add_curve(plot, chart.xw_line, line);
    add_curve(plot, chart.markers, Qt::NoPen, QCPCurve::lsNone,
              QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::black, Qt::black, look.marker_size));
    add_curve(plot, chart.stairs, QPen(Qt::black, look.stair_width));

    auto* diagonal = new QCPItemStraightLine(&plot);
    diagonal->point1->setCoords(0.0, 0.0);
    diagonal->point2->setCoords(1.0, 1.0);
    QPen dashed(Qt::black, kLine, Qt::DashLine);
    diagonal->setPen(dashed);

    const QPixmap pixmap = plot.toPixmap(kWidth, kHeight, kScale);
    if (pixmap.isNull()) {
        throw std::runtime_error("无法绘制阶梯图");
    }
    QImage image = pixmap.toImage();
    const int dots_per_metre = qRound(kDpi / 0.0254);
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    return image;
}

QByteArray encode_png(const QImage& image) {
    const QImage grey = grey_copy(image);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!(grey.isNull() ? image : grey).save(&buffer, "PNG")) {
        throw std::runtime_error("无法生成PNG图片");
    }
    return png;
}

StairChartWriter::StairChartWriter(QImage image, QString path, QObject* parent)
    : QThread(parent), image_(std::move(image)), path_(std::move(path)) {}

void StairChartWriter::run() {
    try {
        const QByteArray png = encode_png(image_);
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) {
            error_ = file.errorString();
            return;
        }
        if (file.write(png) != png.size()) {
            error_ = file.errorString();
            file.cancelWriting();
            return;
        }
        if (!file.commit()) {
            error_ = file.errorString();
            return;
        }
        read_back_ = !QImage(path_).isNull();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
    } catch (...) {
        error_ = QStringLiteral("未知错误");
    }
}

} // namespace plate_by_plate
