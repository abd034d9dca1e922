#pragma once

// The stage-diagram worker: draws the equilibrium curve, both operating lines and the stair
// steps of one finished calculation into the template "kevra/fig.dxf", saves the drawing and,
// when asked, plots it to a PDF beside it.

#include "graphical/fig_cal_solution.h"

#include "cad/cad.h"
#include "cad/sketch.h"

#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace graphical {

inline const QString kFigTemplate = QStringLiteral("kevra/fig.dxf");

// The colours of one drawing, taken from the colour scheme on the UI thread before the start.
struct FigColors {
    int strip_line = 4;
    int distill_line = 3;
    int step_lines = 2;
};

// The stair: (xd, xd), (x0, xd), then (x(i-1), yi), (xi, yi) for every further stage, and last
// (x(n-1), x(n-1)) on the diagonal: 2n + 1 points. Empty for an empty stage list.
std::vector<cad::Point> jieti_points(double xd, const PointList& theoretical_steps);

// The PDF beside the drawing: the file name's extension ".dxf" (any case) becomes ".pdf";
// a name without it gets ".pdf" appended. Folders are left as they are.
QString pdf_path_for(const QString& drawing_path);

// Adds a polyline through the points, or a line, to the record (colour set unless it is 0 or
// absent).
void fig_draw_polyline(cad::Sketch& sketch, const std::vector<cad::Point>& points, int color = 0);
void fig_draw_line(cad::Sketch& sketch, const cad::Point& pt1, const cad::Point& pt2,
                   int color = 0);

// The stage diagram of a complete calculation: the equilibrium curve through the VLE points
// in table order (no colour), the stripping line from (xw, xw) and the rectifying line from
// (xd, xd) to the intersection (xe, ye), then the stair segments, each in its colour.
// Throws cad::DrawingError for a calculation that is not complete and for fewer than two
// VLE points.
cad::Sketch fig_sketch(const FigCalSolution& solution, const FigColors& colors);

// Polls for the PDF a plot writes: at most 12 polls 5 counted seconds apart; a file that is
// new against the stamp taken before the plot and keeps its size over 2 seconds is complete.
// wait(seconds) sleeps (scaled by the application's pacing). Logs each poll that finds
// nothing new. True when the PDF is complete, false when the wait ran out.
bool wait_for_pdf(const QString& pdf_path, const cad::FileStamp& before,
                  const std::function<void(double)>& wait);

class FigCADThread : public QThread {
    Q_OBJECT
public:
    // solution must be complete (fig_cal ran to the reboiler); the worker only reads it.
    FigCADThread(std::shared_ptr<const FigCalSolution> solution, QString pdf_path, bool if_print,
                 FigColors colors);

    const QString& pdf_path() const { return pdf_path_; }
    bool if_print() const { return if_print_; }

signals:
    void fig_start();
    void pdf_start();
    void pdf_timeout();
    void fig_successed();
    void fig_failed();

protected:
    void run() override;

private:
    bool fig_draw();
    void export_pdf(cad::CadSession& session, const QString& drawing_path);

    const std::shared_ptr<const FigCalSolution> solution_;
    const QString pdf_path_;
    const bool if_print_;
    const FigColors colors_;
};

} // namespace graphical
