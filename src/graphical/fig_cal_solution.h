#pragma once

// One stage count of the graphical method: McCabe-Thiele steps between the two operating
// lines and the tabulated equilibrium curve, read by linear interpolation in the table.

#include "graphical/vle_table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace graphical {

// The input record of one calculation, built from the tab's six fields and its points.
struct FigPar {
    double xd = 0.0;
    double xw = 0.0;
    PointList equil_data;
    double distill_k = 0.0;
    double distill_b = 0.0;
    double strip_k = 0.0;
    double strip_b = 0.0;
};

class FigCalSolution {
public:
    // The stepping stops with a reason once it has made this many steps.
    static constexpr int kMaxSteps = 500;

    // Throws std::invalid_argument for equal slopes (the lines have no intersection).
    explicit FigCalSolution(const FigPar& fig_par);

    // Steps from xd down to the reboiler; returns distill_stages + strip_stages, the number of
    // theoretical stages without the reboiler. When the stepping cannot go on (an operating
    // line outside the table, a step that does not descend, too many steps, an intersection
    // outside xw..xd) it stops, leaves stop_reason set and returns -1.
    int fig_cal();
    bool complete() const { return stop_reason.isEmpty() && !theoretical_steps.empty(); }

    double fig_cal_y_from_distill_eq(double current_x) const;
    double fig_cal_y_from_strip_eq(double current_x) const;
    std::pair<double, double> fig_cal_intersection() const;
    // The x of the tabulated curve at current_y (first segment in table order that brackets
    // it, ends included), or none.
    static std::optional<double> fig_cal_x_from_phase_equilibrium_curve(const PointList& equil_data,
                                                                        double current_y);
    // The y of the tabulated curve at current_x, or none.
    static std::optional<double> fig_cal_y_from_phase_equilibrium_curve(const PointList& equil_data,
                                                                        double current_x);

    // The summary line: "理论板数(不包括再沸器)：n块,其中精馏段：…块;进料板在第…块".
    QString summary_line() const;
    // One line per stage point, from stage 1 down to the reboiler, each ending in a line feed.
    QString build_distribution() const;
    // Writes distribution to a DOCX report and opens it; done gets the success or failure text
    // for the board, on context's thread.
    void fig_write_to_docx(const QString& file_path, QObject* context,
                           std::function<void(const QString& result)> done) const;

    double xd;
    double xw;
    PointList equil_data;
    double distill_k;
    double distill_b;
    double strip_k;
    double strip_b;
    double xe = 0.0;
    double ye = 0.0;
    int distill_stages = 0;
    int strip_stages = 0;
    PointList theoretical_steps;
    QString distribution;
    // Entry n is n written in subscript digits, n = 0..61.
    QStringList subscript;
    // Why the last fig_cal stopped early; empty after a complete count.
    QString stop_reason;
};

// n written with the subscript digits U+2080..U+2089 ("₁₀" for 10); any n >= 0.
QString subscript_text(int n);

} // namespace graphical
