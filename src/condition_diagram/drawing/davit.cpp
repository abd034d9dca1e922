/*
 * Draws the column's davit as 110 numbered sketch elements, all placed from one base point on the
 * shell wall and the dimensions of one table row. The column's axis is x = 0 and the top tangent
 * line y = 0; the post stands on the negative side and its arm reaches back towards the column.
 * draw_david builds the shared frame and hands it to one function per component. These functions
 * pass nothing to each other, so levels such as the foot or the sleeve's lower edge are derived
 * again in each and must be changed together.
 */
#include "condition_diagram/drawing/davit.h"

#include "condition_diagram/drawing/primitives.h"

#include <cmath>

namespace condition_diagram {

namespace {

// The row's values under their own names, and the base point every component starts from.
struct Frame {
    // Held by reference, so the row must outlive the frame; draw_david keeps the frame within its
    // own call.
    const DavidSize& d;
    double x0;
    double y0;
    double A(int n) const { return d.a(n); }
};

void line(cad::Sketch& ms, double x1, double y1, double x2, double y2,
          const QString& layer = kLayerOutline) {
    ms.line({x1, y1, 0}, {x2, y2, 0}, layer);
}

// Draws the plate on the shell wall, the guide plate standing out from it and the sleeve around
// the post. The guide plate's top face lies at y0 - A3, the level from which H is measured down to
// the foot.
void upper_support(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double e = f.d.e;
    const double A1 = f.A(1), A2 = f.A(2), A3 = f.A(3), A4 = f.A(4), A5 = f.A(5), A6 = f.A(6),
                 A12 = f.A(12);
    const double xa = x0 - e;
    // Lower edge of the sleeve. A4 cancels out, so the sleeve is 50 high in total: with A6 = 10
    // and A4 = 12 it stands 10 above the guide plate, passes 12 through it and hangs 28 below. A6
    // + A4 must stay under 50 for a part to show below.
    const double ys = y0 - A3 - A4 - (50 - A6 - A4);
    const double left_len_daoxiangban = 60;
    // The guide plate runs 60 past the sleeve's far wall; bent_pipe relies on the same 60 for its
    // clips and its axis.
    const double x_end = xa - A5 / 2 - left_len_daoxiangban;

    line(ms, x0, y0, x0 - A1, y0);                                  // 1
    line(ms, x0, y0 - A2, x0 - A1, y0 - A2);                        // 2
    line(ms, x0 - A1, y0, x0 - A1, y0 - A2);                        // 3
    // Slanted edge of the bracket, from the sleeve's lower corner on the column side to a point
    // A12 above the wall plate's bottom.
    line(ms, xa + A5 / 2, ys, x0 - A1, y0 - A2 + A12);              // 4
    line(ms, x0 - A1, y0 - A3, x_end, y0 - A3);                     // 5
    line(ms, x0 - A1, y0 - A3 - A4, x_end, y0 - A3 - A4);           // 6
    line(ms, x_end, y0 - A3, x_end, y0 - A3 - A4);                  // 7
    line(ms, xa + A5 / 2, y0 - A3, xa + A5 / 2, y0 - A3 + A6);      // 8
    line(ms, xa - A5 / 2, y0 - A3, xa - A5 / 2, y0 - A3 + A6);      // 9
    line(ms, xa + A5 / 2, y0 - A3 + A6, xa - A5 / 2, y0 - A3 + A6); // 10
    line(ms, xa + A5 / 2, y0 - A3 - A4, xa + A5 / 2, ys);           // 11
    line(ms, xa - A5 / 2, y0 - A3 - A4, xa - A5 / 2, ys);           // 12
    line(ms, xa + A5 / 2, ys, xa - A5 / 2, ys);                     // 13
}

// Draws the post below the sleeve, with its collar and its narrowed foot. The pipe walls start at
// the sleeve's lower edge and upper_post_and_arm resumes them at its top, which leaves the 50
// inside the sleeve free of pipe lines.
void post_pipe(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double e = f.d.e, OD = f.d.OD, H = f.d.H;
    const double A3 = f.A(3), A4 = f.A(4), A6 = f.A(6), A7 = f.A(7), A8 = f.A(8), A9 = f.A(9),
                 A10 = f.A(10), A11 = f.A(11);
    const double xa = x0 - e;
    // The same sleeve edge as in upper_support; if the two differ, the pipe no longer meets the
    // sleeve.
    const double ys = y0 - A3 - A4 - (50 - A6 - A4);
    const double yf = y0 - A3 - H;
    // The full pipe width ends A10 above the foot level. Below that the foot is A8 high in all: a
    // taper from OD to A7 over A8 - A9, then a straight end of A9.
    const double yt = yf + A10;

    line(ms, xa + OD / 2, ys, xa + OD / 2, yt);                          // 14
    line(ms, xa - OD / 2, ys, xa - OD / 2, yt);                          // 15
    // The collar is a block 15 wide and 10 thick on each side of the pipe, with its top 10 below
    // the sleeve.
    line(ms, xa + OD / 2, ys - 10, xa + OD / 2 + 15, ys - 10);           // 16
    line(ms, xa + OD / 2, ys - 10 - 10, xa + OD / 2 + 15, ys - 10 - 10); // 17
    line(ms, xa + OD / 2 + 15, ys - 10, xa + OD / 2 + 15, ys - 10 - 10); // 18
    line(ms, xa - OD / 2, ys - 10, xa - OD / 2 - 15, ys - 10);           // 19
    line(ms, xa - OD / 2, ys - 10 - 10, xa - OD / 2 - 15, ys - 10 - 10); // 20
    line(ms, xa - OD / 2 - 15, ys - 10, xa - OD / 2 - 15, ys - 10 - 10); // 21
    line(ms, xa - OD / 2, yt, xa + OD / 2, yt);                          // 22
    line(ms, xa - OD / 2, yt, xa - A7 / 2, yt - (A8 - A9));              // 23
    line(ms, xa + OD / 2, yt, xa + A7 / 2, yt - (A8 - A9));              // 24
    line(ms, xa - A7 / 2, yt - (A8 - A9), xa + A7 / 2, yt - (A8 - A9));  // 25
    line(ms, xa - A7 / 2, yt - (A8 - A9), xa - A7 / 2, yt - A8);         // 26
    line(ms, xa + A7 / 2, yt - (A8 - A9), xa + A7 / 2, yt - A8);         // 27
    line(ms, xa - A7 / 2, yt - A8, xa + A7 / 2, yt - A8);                // 28
    line(ms, xa - OD / 2 - A11, yt - A8, xa - OD / 2 - A11, yf);         // 29
    line(ms, xa + OD / 2 + A11, yt - A8, xa + OD / 2 + A11, yf);         // 30
}

// Draws the lower bracket: a wall plate A14 high whose top is A15 above the foot level, an upper
// shelf with its top face at the foot level, and a lower shelf.
void lower_support(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double H = f.d.H;
    const double A3 = f.A(3), A13 = f.A(13), A14 = f.A(14), A15 = f.A(15), A16 = f.A(16),
                 A17 = f.A(17), A18 = f.A(18), A19 = f.A(19);
    const double yf = y0 - A3 - H;

    line(ms, x0, yf + A15, x0 - A13, yf + A15);             // 31
    line(ms, x0, yf + A15 - A14, x0 - A13, yf + A15 - A14); // 32
    line(ms, x0 - A13, yf + A15, x0 - A13, yf + A15 - A14); // 33
    line(ms, x0 - A13, yf, x0 - A17, yf);                   // 34
    line(ms, x0 - A13, yf - A16, x0 - A17, yf - A16);       // 35
    line(ms, x0 - A17, yf, x0 - A17, yf - A16);             // 36
    // Depth of the lower shelf's underside below the foot level, which puts it A19 above the wall
    // plate's lower end. With A14 = 300, A15 = 50 and A19 = 20 the plate ends 250 below the foot
    // level and the shelf's underside lies at 230.
    const double h_xiadianban = A14 - A15 - A19;
    line(ms, x0 - A13, yf - h_xiadianban + A16, x0 - A18, yf - h_xiadianban + A16); // 37
    line(ms, x0 - A13, yf - h_xiadianban, x0 - A18, yf - h_xiadianban);             // 38
    line(ms, x0 - A18, yf - h_xiadianban + A16, x0 - A18, yf - h_xiadianban);       // 39
    // The outer edge drops 50 straight down from the upper shelf, then slants to the lower shelf's
    // top corner.
    line(ms, x0 - A17, yf - A16, x0 - A17, yf - A16 - 50);                          // 40
    line(ms, x0 - A17, yf - A16 - 50, x0 - A18, yf - h_xiadianban + A16);           // 41
}

// Draws the post above the sleeve, the quarter bend towards the column, the arm and its end plate.
void upper_post_and_arm(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double OD = f.d.OD, H = f.d.H, L = f.d.L, Rb = f.d.R, S = f.d.S, e = f.d.e, l = f.d.l;
    const double A3 = f.A(3), A6 = f.A(6), A20 = f.A(20), A21 = f.A(21), A22 = f.A(22);
    const double xa = x0 - e;
    // Height where the bend starts. A6 cancels out, leaving the arm's axis L above the foot level,
    // less one bend radius; ym below is that axis.
    const double yb = y0 - A3 + A6 + (L - H - A6 - Rb);
    const double xb = x0 + Rb - e;
    const double ym = y0 - A3 + A6 + (L - H - A6);
    // The arm runs l beyond the lifting point, which lies S from the post's axis.
    const double xe = x0 - e + S + l;
    // The end plate's lower edge hangs A21 below the arm's underside; the plate is A20 high and
    // A22 thick.
    const double yp = ym - OD / 2 - A21;
    const cad::Point centre{xb, yb, 0};

    line(ms, xa + OD / 2, y0 - A3 + A6, xa + OD / 2, yb);       // 42
    line(ms, xa - OD / 2, y0 - A3 + A6, xa - OD / 2, yb);       // 43
    draw_centerline(ms, {xa, yb, 0}, {xa, y0 - H - 60, 0});     // 44
    // Angles run counter-clockwise from +x, so 90 to 180 degrees joins the arm's start above the
    // centre to the post on its left. The three arcs share a centre, which keeps walls and centre
    // line parallel.
    ms.arc(centre, Rb - OD / 2, M_PI / 2, M_PI, kLayerOutline); // 45
    ms.arc(centre, Rb + OD / 2, M_PI / 2, M_PI, kLayerOutline); // 46
    ms.arc(centre, Rb, M_PI / 2, M_PI, kLayerCentre);           // 47
    line(ms, xb, ym + OD / 2, xe, ym + OD / 2);                 // 48
    line(ms, xb, ym - OD / 2, xe, ym - OD / 2);                 // 49
    line(ms, xe, yp, xe, yp + A20);                             // 50
    line(ms, xe + A22, yp, xe + A22, yp + A20);                 // 51
    line(ms, xe + A22, yp, xe, yp);                             // 52
    line(ms, xe, yp + A20, xe + A22, yp + A20);                 // 53
}

// Where the height's dimension line stands: S - e - 7 OD from the post's axis, the row's own
// place for it, unless that is on the post, within its pipe or less than kOnPostWall clear of
// its walls. There the line would read as the post's wall or centre line and its text would
// have only the post's outline to stand on (OD 168 with S 1400 and 1500, OD 219 with S 1800,
// OD 273 with S 2200 and 2400): the line stands one pipe diameter clear of the post's wall on
// the side away from the column instead, its text beside it clear of the post.
double height_line_x(const Frame& f) {
    constexpr double kOnPostWall = 10;
    const double OD = f.d.OD;
    const double axis = f.x0 - f.d.e;
    // The distance from the post's axis is S - e - 7 OD. For OD 168, S 1400 and an e of, say, 250
    // it is -26, within the limit of 84 + 10, so the line moves to 252 beyond the axis. With S
    // 2000 it is 574 and the row's own place stands.
    const double own = (f.x0 - f.d.e + f.d.S) - f.d.e - 7 * OD;
    // The comparison is strict: a line exactly kOnPostWall clear of the wall keeps its place.
    if (std::fabs(own - axis) < OD / 2 + kOnPostWall)
        return axis - OD / 2 - OD;
    return own;
}

// Draws the U-shaped lifting eye through the arm, then the davit's two dimensions. The bar is A25
// thick and its legs' axes stand A23 to either side of the lifting point.
void lifting_eye(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double S = f.d.S, e = f.d.e, OD = f.d.OD, L = f.d.L, H = f.d.H, Rb = f.d.R;
    const double A3 = f.A(3), A6 = f.A(6), A23 = f.A(23), A24 = f.A(24), A25 = f.A(25),
                 A26 = f.A(26);
    const double Cx = x0 - e + S;
    // Centre of the U's half circle, A26 below the arm's underside; the terms in A6 cancel.
    const double Cy = y0 - A3 + A6 + (L - H - A6 - OD / 2 - A26);
    const cad::Point C{Cx, Cy, 0};
    const double xLo = Cx - A23 - A25 / 2;
    const double xLi = Cx - A23 + A25 / 2;
    const double xRo = Cx + A23 + A25 / 2;
    const double xRi = Cx + A23 - A25 / 2;
    // The arm's underside and top. Between them the legs pass through the pipe and go on the
    // hidden layer.
    const double yw1 = Cy + A26;
    const double yw2 = Cy + A26 + OD;
    // A24 counts from the half circle's centre, so the legs show above the arm only if A24 exceeds
    // A26 + OD. With A26 = 50, OD = 100 and A24 = 170 they stand out by 20.
    const double yLeg = Cy + A24;
    const double yd = Cy + A26 + OD / 2;
    const cad::Point M{Cx, yd, 0};

    ms.arc(C, A23 + A25 / 2, M_PI, 2 * M_PI, kLayerOutline); // 54
    ms.arc(C, A23 - A25 / 2, M_PI, 2 * M_PI, kLayerOutline); // 55
    line(ms, xLo, Cy, xLo, yw1);                             // 56
    line(ms, xLi, Cy, xLi, yw1);                             // 57
    line(ms, xRo, Cy, xRo, yw1);                             // 58
    line(ms, xRi, Cy, xRi, yw1);                             // 59
    line(ms, xLo, yw1, xLo, yw2, kLayerHidden);              // 60
    line(ms, xLi, yw1, xLi, yw2, kLayerHidden);              // 61
    line(ms, xLo, yw2, xLo, yLeg);                           // 62
    line(ms, xLi, yw2, xLi, yLeg);                           // 63
    line(ms, xLo, yLeg, xLi, yLeg);                          // 64
    line(ms, xRo, yw1, xRo, yw2, kLayerHidden);              // 65
    line(ms, xRi, yw1, xRi, yw2, kLayerHidden);              // 66
    line(ms, xRo, yw2, xRo, yLeg);                           // 67
    line(ms, xRi, yw2, xRi, yLeg);                           // 68
    line(ms, xRo, yLeg, xRi, yLeg);                          // 69
    draw_centerline(ms, {Cx, Cy - 80, 0}, {Cx, yLeg, 0});    // 70
    // The two measured points lie S apart in x, so this dimension reads the reach; the next one
    // spans foot level to arm axis and reads L.
    draw_dimrotatedannotation(ms, M, {x0 - e, y0 - A3 + A6 + (L - H - A6 - Rb), 0}, M,
                              0); // 71
    draw_dimrotatedannotation(ms, {x0 - e, y0 - A3 - H, 0}, M, {height_line_x(f), yd, 0},
                              M_PI / 2); // 72
}

// Draws a half-ring loop on the post's column side, made of a bar A30 thick bent to the mean
// radius A27.
void post_loop(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double OD = f.d.OD, e = f.d.e, H = f.d.H, L = f.d.L, Rb = f.d.R;
    const double A3 = f.A(3), A27 = f.A(27), A28 = f.A(28), A29 = f.A(29), A30 = f.A(30);
    const double xc = x0 - e + OD / 2 + A28;
    // The loop's centre lies A29 below the start of the bend, the level called yb in
    // upper_post_and_arm.
    const double yc = y0 - A3 - H + L - Rb - A29;
    const cad::Point C{xc, yc, 0};

    // The start angle is larger than the end angle on purpose: the arc runs from 270 degrees
    // through 0 to 90 and gives the half facing the column.
    ms.arc(C, A27 + A30 / 2, 1.5 * M_PI, 0.5 * M_PI, kLayerOutline); // 73
    ms.arc(C, A27 - A30 / 2, 1.5 * M_PI, 0.5 * M_PI, kLayerOutline); // 74
    // A28 is the gap between the pipe's wall and the ring's centre, so these straight pieces end
    // exactly on the wall.
    line(ms, xc, yc + A27 + A30 / 2, xc - A28, yc + A27 + A30 / 2);  // 75
    line(ms, xc, yc + A27 - A30 / 2, xc - A28, yc + A27 - A30 / 2);  // 76
    line(ms, xc, yc - A27 + A30 / 2, xc - A28, yc - A27 + A30 / 2);  // 77
    line(ms, xc, yc - A27 - A30 / 2, xc - A28, yc - A27 - A30 / 2);  // 78
}

// Draws the handle bars, 800 above the base point and standing 70 out from the pipe on both sides.
// Each side takes six lines, which are the elements 79 to 90.
void handle(cad::Sketch& ms, const Frame& f) {
    const double OD = f.d.OD, e = f.d.e;
    const double A31 = f.A(31), A32 = f.A(32);
    const double h_shouba = 800;
    const double len_waishen = 70;
    const double bx = f.x0 - e;
    const double by = f.y0 + h_shouba;

    for (int side : {1, -1}) {
        // Column side (+x) first, then the far side, each upper rectangle before the lower.
        const auto X = [&](double base, double off) { return side > 0 ? base + off : base - off; };
        const double wall = X(bx, OD / 2);
        const double outer = X(wall, len_waishen);
        line(ms, wall, by + A31 / 2, outer, by + A31 / 2);
        line(ms, wall, by - A31 / 2, outer, by - A31 / 2);
        line(ms, outer, by + A31 / 2, outer, by - A31 / 2);
        // The lower bar repeats the upper one shifted down by A32; the two stay apart only if A32
        // is larger than A31.
        line(ms, wall, by + A31 / 2 - A32, outer, by + A31 / 2 - A32);
        line(ms, wall, by - A31 / 2 - A32, outer, by - A31 / 2 - A32);
        line(ms, outer, by + A31 / 2 - A32, outer, by - A31 / 2 - A32);
    }
}

// Draws the thin pipe beside the post, from its round lower end up through the guide plate and two
// clips, then round a bend to its horizontal end away from the column. The walls are drawn in
// pieces that stop at each plate, so the plates appear in front.
void bent_pipe(cad::Sketch& ms, const Frame& f) {
    const double x0 = f.x0, y0 = f.y0;
    const double e = f.d.e, OD = f.d.OD;
    const double A3 = f.A(3), A4 = f.A(4), A5 = f.A(5), A33 = f.A(33), A34 = f.A(34), A35 = f.A(35);
    // Clip length from the post's wall to the guide plate's outer end, so that both end flush.
    // With A5 = 140 and OD = 108 it is 60 + 70 - 54 = 76.
    const double len_erban = 60 + A5 / 2 - OD / 2;
    // The fixed pieces below add up to 200 and the bend adds 40, so A34 is the full height from
    // the lower end's centre to the horizontal axis. With A34 = 600 this piece is 360, and 200 +
    // 360 + 40 gives 600 again.
    const double len4 = A34 - 200 - 40;
    // Comes to 40 - A4, so A4 must stay below 40 for the pipe to reach under the guide plate.
    const double len1 = 100 - A4 - 50 - 10;
    // The bend's radius of 40 is taken off, so the tip ends A35 from the vertical axis.
    const double len_shuipingguan = A35 - 40;
    // The pipe's axis runs through the middle of the guide plate's 60 overhang.
    const double bx = x0 - e - A5 / 2 - 30.0;
    const double by = y0 - A3 - A4 - len1;

    ms.arc({bx, by, 0}, 10, M_PI, 2 * M_PI, kLayerOutline);                    // 91
    line(ms, bx - A33 / 2, by, bx - A33 / 2, by + len1);                       // 92
    line(ms, bx + A33 / 2, by, bx + A33 / 2, by + len1);                       // 93
    line(ms, bx - A33 / 2, by + len1 + A4, bx - A33 / 2, by + len1 + 50 + A4); // 94
    line(ms, bx + A33 / 2, by + len1 + A4, bx + A33 / 2, by + len1 + 50 + A4); // 95

    double px = x0 - e - OD / 2;
    double py = by + len1 + A4 + 50;
    line(ms, px, py, px - len_erban, py);                  // 96
    line(ms, px, py + 10, px - len_erban, py + 10);        // 97
    line(ms, px - len_erban, py, px - len_erban, py + 10); // 98
    line(ms, bx - A33 / 2, by + len1 + 50 + A4 + 10, bx - A33 / 2,
         by + len1 + 50 + A4 + 10 + 90); // 99
    line(ms, bx + A33 / 2, by + len1 + 50 + A4 + 10, bx + A33 / 2,
         by + len1 + 50 + A4 + 10 + 90); // 100

    // The second clip sits 100 above the first: its thickness of 10 plus 90 of pipe.
    px = x0 - e - OD / 2;
    py = by + len1 + A4 + 50 + 10 + 90;
    line(ms, px, py, px - len_erban, py);                  // 101
    line(ms, px, py + 10, px - len_erban, py + 10);        // 102
    line(ms, px - len_erban, py, px - len_erban, py + 10); // 103
    line(ms, bx - A33 / 2, by + len1 + 50 + A4 + 20 + 90, bx - A33 / 2,
         by + len1 + 50 + A4 + 20 + 90 + len4); // 104
    line(ms, bx + A33 / 2, by + len1 + 50 + A4 + 20 + 90, bx + A33 / 2,
         by + len1 + 50 + A4 + 20 + 90 + len4); // 105

    // The bend's centre lies 40 to the left of the pipe's axis, so the quarter arc starts on the
    // vertical piece and ends heading away from the column.
    const double cx = bx - 40;
    const double cy = by + len1 + 50 + A4 + 20 + 90 + len4;
    ms.arc({cx, cy, 0}, 40 + A33 / 2, 0, 0.5 * M_PI, kLayerOutline); // 106
    ms.arc({cx, cy, 0}, 40 - A33 / 2, 0, 0.5 * M_PI, kLayerOutline); // 107
    const double ccx = cx;
    const double ccy = cy + 40;
    line(ms, ccx, ccy + A33 / 2, ccx - len_shuipingguan, ccy + A33 / 2); // 108
    line(ms, ccx, ccy - A33 / 2, ccx - len_shuipingguan, ccy - A33 / 2); // 109
    line(ms, ccx - len_shuipingguan, ccy + A33 / 2, ccx - len_shuipingguan,
         ccy - A33 / 2); // 110
}

} // namespace

// R is the distance from the column's axis to the shell wall, not the row's bend radius, which has
// the same name. The base point thus lies on the wall, david.l below the top tangent line. The
// calls follow the element numbers.
void draw_david(cad::Sketch& ms, double R, const DavidSize& david) {
    const Frame f{david, -R, -david.l};
    upper_support(ms, f);
    post_pipe(ms, f);
    lower_support(ms, f);
    upper_post_and_arm(ms, f);
    lifting_eye(ms, f);
    post_loop(ms, f);
    handle(ms, f);
    bent_pipe(ms, f);
}

} // namespace condition_diagram
