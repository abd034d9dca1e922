#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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

// count evenly spaced values from a to b, both included.
QVector<double> linspace(double a, double b, int count);

// The chart's series for a finished calculation.
StairChart stair_chart_series(const CalSolution& solution);

// Font families tried for the chart's text, in order.
QStringList chart_font_families();

// Renders the chart as a PNG picture of a 10 × 8 inch figure at 300 dots per inch.
// Throws std::runtime_error when it cannot be drawn.
QByteArray render_stair_chart_png(const StairChart& chart);

// Renders the chart and writes it to path whole or not at all (an earlier file stays as it
// was on failure). Throws std::runtime_error when it cannot be drawn or written.
void write_stair_chart(const StairChart& chart, const QString& path);

} // namespace plate_by_plate
