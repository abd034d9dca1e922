#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

namespace plate_by_plate {

class CalSolution;

// One drawn series: its points in drawing order.
struct ChartSeries {
    QVector<double> x;
    QVector<double> y;
};

// Everything the stair-step chart shows of one calculation, in drawing order; the dashed
// diagonal y = x is drawn last, over the rest.
struct StairChart {
    ChartSeries rectifying;  // rectifying operating line, from xe to xd
    ChartSeries stripping;   // stripping operating line, from xw to xe
    ChartSeries equilibrium; // y = αx / (1 + (α − 1)x), from 0 to 1
    ChartSeries xd_line;     // vertical at xd, from 0 up to xd
    ChartSeries xw_line;     // vertical at xw, from 0 up to xw
    ChartSeries markers;     // one point per stage (x_k, y_k)
    ChartSeries stairs;      // the stair path from (xd, xd) down to (x_N, x_N)
};

// How thick the steps are drawn: with many narrow steps the markers and the stair line get
// finer, so the steps stay apart and the operating lines and the curve stay visible.
struct StairLook {
    double marker_size; // marker diameter, logical pixels
    double stair_width; // stair line width, logical pixels
};
// The look for steps whose typical (median) width is gap logical pixels; an ordinary chart
// of a dozen stages keeps the full 8-pixel markers and 1.5-pixel stair line.
StairLook stair_look(double gap);

// count evenly spaced values from a to b, both included.
QVector<double> linspace(double a, double b, int count);

// The chart's series for a finished calculation.
StairChart stair_chart_series(const CalSolution& solution);

// Font families tried for the chart's text, in order.
QStringList chart_font_families();

// Draws the chart as a 10 × 8 inch figure at 300 dots per inch. The chart library draws
// with widgets, so this runs on the UI thread only. Throws std::runtime_error when it cannot
// be drawn.
QImage render_stair_chart(const StairChart& chart);

// The picture as PNG bytes: 8-bit grey where every pixel is an opaque grey (black, white or
// a shade between), the picture's own format otherwise; its resolution goes with it. Any
// thread. Throws std::runtime_error when it cannot be encoded.
QByteArray encode_png(const QImage& image);

// Writes a drawn chart off the UI thread: encodes it (encode_png), writes it to its path
// whole or not at all (an earlier file stays as it was on failure) and reads the written
// file back. Reports through QThread::finished; its results are read after that.
class StairChartWriter : public QThread {
    Q_OBJECT
public:
    StairChartWriter(QImage image, QString path, QObject* parent = nullptr);

    const QString& path() const { return path_; }
    // Empty when the picture was written; otherwise why it was not.
    const QString& error() const { return error_; }
    // Whether the written file reads back as a picture.
    bool read_back() const { return read_back_; }

protected:
    void run() override;

private:
    const QImage image_;
    const QString path_;
    QString error_;
    bool read_back_ = false;
};

} // namespace plate_by_plate
