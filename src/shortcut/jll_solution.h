#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class QObject;

namespace shortcut {

// A step of the shortcut calculation that cannot go on; the text says why, for the board.
class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// The shortcut method's solution record: the six inputs, the Gilliland ordinate and every
// result from the Fenske minimum stages to the feed stage, plus the calculation text.
// Nearly every intermediate value is rounded to 3 decimals and the next step uses the rounded
// value; the stage count and the feed stage are integers.
class JllSololution {
public:
    JllSololution() = default;

    // Stores the six inputs; jll_Y is kept only when man_jlly is set, otherwise -1 (to be
    // computed from the Gilliland correlation). Results and cal_text keep their values.
    void sec_init(double xf, double xd, double xw, double q, double rvsrmin, double alpha,
                  double jll_Y, bool man_jlly);

    // Runs the five steps in order and stops at the first that fails; error_text then says why.
    // The steps before the failing one have written their fields, the failing step and the
    // later ones have written nothing.
    bool cal_jll();

    // The steps; each throws CalculationError and leaves its fields untouched on a failure.
    void cal_Nmin();
    void cal_xq_yq();
    void cal_Rmin();
    void cal_NT();
    void cal_NF();

    // Equilibrium vapour mole fraction at current_x for constant alpha, 3 decimals.
    double cal_y_from_phase_equilibrium_curve(double current_x) const;

    // Rebuilds cal_text from the fields; only after a successful cal_jll.
    void create_cal_text();

    // Writes cal_text to a DOCX report at file_path and opens it; done gets the result text for
    // the board, on context's thread.
    void write_to_docx(const QString& file_path, QObject* context,
                       std::function<void(const QString& result)> done) const;

    // Inputs.
    double xf = 0, xd = 0, xw = 0, q = 0, rvsrmin = 0, alpha = 0;
    double jll_Y = -1;
    // Results.
    double Nmin = 0, xq = 0, yq = 0, rmin = 0, R = 0, jll_X = 0, NT_source = 0;
    long long NT_round = 0;
    double Nmin_1 = 0, Nmin_2 = 0, NF_source = 0;
    long long NF_round = 0;

    QString cal_text;
    // Why the last cal_jll failed; empty after a success.
    QString error_text;
};

} // namespace shortcut
