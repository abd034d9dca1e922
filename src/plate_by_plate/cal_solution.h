#pragma once

#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QObject;

namespace plate_by_plate {

class StairChartWriter;

// Stage numbers are written with these subscript numerals; entry i is i in subscript
// digits ("₀" … "₆₁").
extern const std::array<QString, 62> subscript;
// Stage n in subscript digits: the table's entry up to 61, the same digits past it ("₆₂",
// "₁₂₀"); n below 0 is written as 0.
QString stage_subscript(int n);
// The most stages a stepping may take. Each stage must bring x down (by at least one unit of
// the fourth decimal), and real columns, close-boiling splitters included, need well under
// this; only a stepping that creeps towards a pinch gets here.
inline constexpr int kMaxStages = 500;

// The stepping of one plate-by-plate calculation: from the top composition xd down, each
// stage takes its vapour composition y from an operating line (rectifying above the
// operating lines' intersection, stripping below it) and its liquid composition x from the
// equilibrium curve of constant relative volatility, until x reaches xw.
class CalSolution {
public:
    CalSolution(double xf, double xd, double xw, double alpha, double distill_k, double distill_b,
                double strip_k, double strip_b);

    // Steps the stages and fills theoretical_steps, cal_text and both counts. Returns the
    // number of theoretical plates without the reboiler, or -1 when the stepping stopped
    // before reaching xw (stop_reason then says why and the result must not be used).
    // Runs once per solution.
    int cal();
    // Draws the stair-step chart (UI thread) and returns the worker, a child of parent and
    // not yet started, that writes it to file_path (made absolute) as PNG off the UI thread.
    // Throws std::runtime_error when the chart cannot be drawn.
    StairChartWriter* plot_curve(const QString& file_path, QObject* parent) const;
    // Once a writer has written its picture: hands it to the image viewer; done gets "打开成功"
    // once the viewer has it, or "打开图片时出错: …" when it cannot be read back or shown. done
    // runs on context's thread (UI thread), never once context is gone.
    static void show_chart(const StairChartWriter& writer, QObject* context,
                           std::function<void(const QString& result)> done);
    // Writes cal_text as a DOCX report and opens it; done gets the writer's result text.
    void write_to_docx(const QString& file_path, QObject* context,
                       std::function<void(const QString& result)> done) const;
    double cal_y_from_distill_eq(double current_x) const;
    double cal_y_from_strip_eq(double current_x) const;
    double cal_x_from_phase_equilibrium_curve(double current_y) const;
    double cal_y_from_phase_equilibrium_curve(double current_x) const;
    std::pair<double, double> cal_intersection() const;

    // True once cal has reached xw within the stage limit.
    bool complete() const { return finished_ && stop_reason.isEmpty(); }

    double xf;
    double xd;
    double xw;
    double alpha;
    double distill_k;
    double distill_b;
    double strip_k;
    double strip_b;
    double xe = 0.0;
    double ye = 0.0;
    int distill_stages = 0;
    int strip_stages = 0;
    // One pair (x, y) per stage from stage 1 at the top to the reboiler.
    std::vector<std::pair<double, double>> theoretical_steps;
    QString cal_text;
    // Why the stepping stopped early; empty for a complete stepping.
    QString stop_reason;

private:
    enum class Line { Rectifying, Stripping };
    // One stage from the liquid composition x of the stage above; false (stop_reason set)
    // when the stage cannot be computed.
    bool step(Line line, double x, int n, double& y, double& x_next);
    QString line_run(Line line, const QString& s, double x, double y) const;
    QString equilibrium_run(const QString& s, double v, double x_next) const;

    bool finished_ = false;
};

// The summary line of a complete calculation.
QString summary_line(const CalSolution& solution, int total);

} // namespace plate_by_plate
