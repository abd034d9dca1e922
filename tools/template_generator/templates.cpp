#include "templates.h"

#include "condition_diagram/drawing/sheet_frames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using cad::Point;
using namespace cad::engine;

namespace templates {

namespace {

// Adds entities to one block (or to model space when block is null).
class Pen {
public:
    Pen(Drawing& dwg, BlockDef* block) : dwg_(dwg), block_(block) {}

    Pen& on(const QString& layer) {
        layer_ = layer;
        return *this;
    }

    // From here on every point is shrunk by k towards the fixed point, and every text height
    // by k as well, but to no less than min_text_height.
    Pen& shrunk(const Point& fixed, double k, double min_text_height) {
        fixed_ = fixed;
        k_ = k;
        min_text_ = min_text_height;
        return *this;
    }

    void line(double x1, double y1, double x2, double y2) {
        Record r = make(Kind::Line);
        r.p1 = at(x1, y1);
        r.p2 = at(x2, y2);
        put(r);
    }
    void rect(double x1, double y1, double x2, double y2) {
        Record r = make(Kind::Polyline);
        r.vertices = {at(x1, y1), at(x2, y1), at(x2, y2), at(x1, y2)};
        r.closed = true;
        put(r);
    }
    void circle(double x, double y, double radius) {
        Record r = make(Kind::Circle);
        r.p1 = at(x, y);
        r.radius = radius * k_;
        put(r);
    }
    // A text centred in the cell (x1, y1)-(x2, y2), turned by rotation (radians).
    void cell(double x1, double y1, double x2, double y2, const QString& text, double height,
              double rotation = 0.0) {
        Record r = make(Kind::MText);
        r.p1 = at((x1 + x2) / 2, (y1 + y2) / 2);
        r.attachment = 5;
        r.height = text_height(height);
        r.text = text;
        r.style = QStringLiteral("Standard");
        r.rotation = rotation;
        put(r);
    }
    void text(double x, double y, const QString& content, double height) {
        Record r = make(Kind::Text);
        r.p1 = at(x, y);
        r.height = text_height(height);
        r.text = content;
        r.style = QStringLiteral("Standard");
        put(r);
    }
    void insert(const QString& name, double x, double y) {
        Record r = make(Kind::Insert);
        r.name = name;
        r.p1 = at(x, y);
        put(r);
    }

private:
    Record make(Kind kind) {
        Record r = dwg_.make(kind);
        r.layer = layer_;
        return r;
    }
    void put(const Record& r) {
        if (block_) {
            block_->entities.push_back(r);
        } else {
            dwg_.model_space.push_back(r);
        }
    }
    Point at(double x, double y) const {
        return Point{fixed_.x + (x - fixed_.x) * k_, fixed_.y + (y - fixed_.y) * k_, 0};
    }
    double text_height(double height) const {
        return k_ == 1.0 ? height : std::max(height * k_, min_text_);
    }

    Drawing& dwg_;
    BlockDef* block_;
    QString layer_ = QStringLiteral("0");
    Point fixed_{0, 0, 0};
    double k_ = 1.0;
    double min_text_ = 0.0;
};

void common_tables(Drawing& dwg) {
    // The drawings are shrunk to paper size, so the patterns are paper millimetres: short
    // enough that a davit's hidden leg or a manhole's centre line (a few millimetres on paper)
    // still shows its dashes.
    dwg.set_linetype(LinetypeDef{QStringLiteral("CENTER"),
                                 QStringLiteral("Center ____ _ ____ _ ____ _ ____"),
                                 {15.875, -3.175, 3.175, -3.175}});
    dwg.set_linetype(LinetypeDef{
        QStringLiteral("DASHED"), QStringLiteral("Dashed __ __ __ __"), {3.175, -1.5875}});
    TextStyleDef standard;
    standard.name = QStringLiteral("Standard");
    standard.font = QStringLiteral("txt.shx");
    standard.bigfont = QStringLiteral("gbcbig.shx");
    standard.width_factor = 0.8;
    dwg.set_text_style(standard);
}

// A drawing sheet at paper size: sheet edge, border with a binding margin on the left and
// the title block in the lower right corner, whose lower-left corner is returned.
Point sheet(Pen& pen, double x0, double y0, double width, double height, double margin) {
    pen.on(QStringLiteral("0")).rect(x0, y0, x0 + width, y0 + height);
    pen.on(QStringLiteral("设备轮廓线"))
        .rect(x0 + 25, y0 + margin, x0 + width - margin, y0 + height - margin);
    return Point{x0 + width - margin, y0 + margin, 0}; // lower-right corner of the border
}

// A table: column widths, row height, rows of cell texts, from the bottom-right corner up.
// Returns the y of its top edge.
double table(Pen& pen, double right, double bottom, const std::vector<double>& widths,
             double row_height, const std::vector<QStringList>& rows, double text_height) {
    double total = 0;
    for (double w : widths) {
        total += w;
    }
    const double left = right - total;
    const double top = bottom + row_height * static_cast<double>(rows.size());
    pen.on(QStringLiteral("设备轮廓线")).rect(left, bottom, right, top);
    for (size_t i = 1; i < rows.size(); ++i) {
        const double y = top - row_height * static_cast<double>(i);
        pen.on(QStringLiteral("0")).line(left, y, right, y);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const double y2 = top - row_height * static_cast<double>(r);
        const double y1 = y2 - row_height;
        const QStringList& cells = rows[r];
        double x = left;
        if (cells.size() == 1) {
            // A caption row over the whole width.
            pen.on(QStringLiteral("文本")).cell(left, y1, right, y2, cells[0], text_height);
            continue;
        }
        for (int c = 0; c < cells.size() && c < static_cast<int>(widths.size()); ++c) {
            const double w = widths[static_cast<size_t>(c)];
            if (c > 0) {
                pen.on(QStringLiteral("0")).line(x, y1, x, y2);
            }
            if (!cells[c].isEmpty()) {
                pen.on(QStringLiteral("文本")).cell(x, y1, x + w, y2, cells[c], text_height);
            }
            x += w;
        }
    }
    return top;
}

// A title block of 180 x 56 with its lower-right corner at (right, bottom): signatures on
// the left, title, unit, scale, drawing number and sheet count on the right.
void title_block(Pen& pen, double right, double bottom, const QString& title, const QString& scale,
                 const QString& number) {
    const double l = right - 180;
    pen.on(QStringLiteral("设备轮廓线")).rect(l, bottom, right, bottom + 56);
    pen.on(QStringLiteral("0"));
    // Left: signatures, four rows of 14.
    for (int i = 1; i < 4; ++i) {
        pen.line(l, bottom + 14 * i, l + 80, bottom + 14 * i);
    }
    pen.line(l + 80, bottom, l + 80, bottom + 56);
    pen.line(l + 18, bottom, l + 18, bottom + 56);
    pen.line(l + 52, bottom, l + 52, bottom + 56);
    const QStringList roles{QStringLiteral("批准"), QStringLiteral("审核"), QStringLiteral("校核"),
                            QStringLiteral("设计")};
    for (int i = 0; i < 4; ++i) {
        pen.on(QStringLiteral("文本"))
            .cell(l, bottom + 14 * i, l + 18, bottom + 14 * (i + 1), roles[i], 3.5);
    }
    // Right: title, unit, scale, drawing number, sheets.
    pen.on(QStringLiteral("0"));
    pen.line(l + 80, bottom + 28, right, bottom + 28);
    pen.line(l + 80, bottom + 35, right, bottom + 35);
    pen.line(l + 80, bottom + 14, right, bottom + 14);
    pen.line(l + 100, bottom + 14, l + 100, bottom + 28);
    pen.line(l + 125, bottom + 14, l + 125, bottom + 28);
    pen.line(l + 145, bottom + 14, l + 145, bottom + 28);
    pen.on(QStringLiteral("文本"));
    pen.cell(l + 80, bottom + 35, right, bottom + 56, title, 7);
    pen.cell(l + 80, bottom + 28, right, bottom + 35, QStringLiteral("（设计单位）"), 3.5);
    pen.cell(l + 80, bottom + 14, l + 100, bottom + 28, QStringLiteral("比例"), 3.5);
    pen.cell(l + 100, bottom + 14, l + 125, bottom + 28, scale, 3.5);
    pen.cell(l + 125, bottom + 14, l + 145, bottom + 28, QStringLiteral("图号"), 3.5);
    pen.cell(l + 145, bottom + 14, right, bottom + 28, number, 3.5);
    pen.cell(l + 80, bottom, right, bottom + 14, QStringLiteral("共 1 张    第 1 张"), 3.5);
}

// Everything a condition-diagram frame holds beside the border, stacked in its lower right
// corner as the frame's layout gives it: title block, nozzle table, parts table and above
// them the notes block qvd.
void cd_frame_content(Drawing& dwg, BlockDef& block, const condition_diagram::FrameLayout& f) {
    using namespace condition_diagram;
    const Point corner{f.border.x2, f.border.y1, 0};
    Pen pen(dwg, &block);
    pen.shrunk(corner, f.table_scale, 2.5);
    title_block(pen, corner.x, corner.y, QStringLiteral("精馏塔工艺条件图"),
                QStringLiteral("第四个"), QStringLiteral("QV-01"));
    const std::vector<QStringList> nozzles{
        {QStringLiteral("管口表")},
        {QStringLiteral("符号"), QStringLiteral("连接标准"), QStringLiteral("管口规格"),
         QStringLiteral("法兰"), QStringLiteral("用途")},
        {QStringLiteral("N1"), QStringLiteral("第二十五个"), QStringLiteral("第十九个"),
         QStringLiteral("第三十个"), QStringLiteral("釜液出口")},
        {QStringLiteral("N2"), QStringLiteral("第二十六个"), QStringLiteral("第二十个"),
         QStringLiteral("第三十一个"), QStringLiteral("进料口")},
        {QStringLiteral("N3"), QStringLiteral("第二十七个"), QStringLiteral("第二十一个"),
         QStringLiteral("第三十二个"), QStringLiteral("回流液进口")},
        {QStringLiteral("N4"), QStringLiteral("第二十八个"), QStringLiteral("第二十二个"),
         QStringLiteral("第三十三个"), QStringLiteral("塔顶气相出口")},
        {QStringLiteral("N5"), QStringLiteral("第二十九个"), QStringLiteral("第二十三个"),
         QStringLiteral("第三十四个"), QStringLiteral("釜底气相进口")},
        {QStringLiteral("第三十五个"), QStringLiteral("—"), QStringLiteral("第三十六个"),
         QStringLiteral("—"), QStringLiteral("第三十七个")},
    };
    static_assert(kNozzleTableRows == 8, "the nozzle table's rows");
    const double nozzle_top = table(pen, corner.x, corner.y + kTitleBlockHeight,
                                    {22, 40, 36, 44, 38}, kTableRowHeight, nozzles, 3.5);
    const std::vector<QStringList> parts{
        {QStringLiteral("主要部件")},
        {QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("数量")},
        {QStringLiteral("椭圆封头"), QStringLiteral("第二十四个"), QStringLiteral("2")},
        {QStringLiteral("裙座"), QStringLiteral("Q235-B"), QStringLiteral("1")},
    };
    static_assert(kPartsTableRows == 4, "the parts table's rows");
    const double parts_top =
        table(pen, corner.x, nozzle_top, {40, 100, 40}, kTableRowHeight, parts, 3.5);
    // The notes keep their size; they start at the tables' left edge.
    const double k = f.table_scale;
    Pen notes(dwg, &block);
    notes.on(QStringLiteral("文本"))
        .insert(QStringLiteral("qvd"), corner.x - k * kTablesWidth,
                corner.y + k * (parts_top - corner.y) + kNotesGap);
}

void notes_block(Drawing& dwg) {
    BlockDef& qvd = dwg.add_block(QStringLiteral("qvd"));
    Pen pen(dwg, &qvd);
    pen.on(QStringLiteral("文本"));
    pen.text(0, 30, QStringLiteral("技术要求"), 5);
    pen.text(4, 21, QStringLiteral("1. 本设备按 GB/T 150 制造、检验和验收。"), 3.5);
    pen.text(4, 13, QStringLiteral("2. 管口方位以管口方位图为准。"), 3.5);
    pen.text(4, 5, QStringLiteral("3. 塔盘安装水平度允差按相关标准执行。"), 3.5);
}

// A tray in side view over 10 x 10 block units: the plate from the base point across the
// column (direction +1 or -1), the outlet weir and the downcomer plate reaching most of a
// spacing down at the far side.
void tray_block(Drawing& dwg, const QString& name, double dir) {
    BlockDef& b = dwg.add_block(name);
    Pen pen(dwg, &b);
    pen.on(QStringLiteral("设备轮廓线"));
    for (const auto& l : condition_diagram::tray_symbol_lines(dir))
        pen.line(l[0], l[1], l[2], l[3]);
}

} // namespace

Drawing condition_diagram_template() {
    Drawing dwg;
    common_tables(dwg);
    dwg.set_layer(LayerDef{QStringLiteral("设备轮廓线"), 7, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("中心线"), 1, QStringLiteral("CENTER")});
    dwg.set_layer(LayerDef{QStringLiteral("标注"), 3, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("文本"), 7, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("虚线"), 2, QStringLiteral("DASHED")});
    for (int n : {20, 30, 40, 50, 60, 70, 80, 100, 150, 200}) {
        DimStyleDef d;
        d.name = QStringLiteral("qv1-%1").arg(n);
        // Sizes on paper: the drawing is shrunk by 1/n after it is drawn, and the linear
        // factor makes every dimension show its full-size length.
        d.arrow_size = condition_diagram::kDimArrowSize;
        d.text_height = condition_diagram::kDimTextHeight;
        d.ext_offset = condition_diagram::kDimExtOffset;
        d.ext_extend = condition_diagram::kDimExtExtend;
        d.text_gap = condition_diagram::kDimTextGap;
        d.linear_factor = n;
        d.decimals = 0;
        dwg.set_dim_style(d);
    }
    dwg.active_dim_style = QStringLiteral("qv1-30");
    tray_block(dwg, QStringLiteral("偶数板"), 1.0);
    tray_block(dwg, QStringLiteral("奇数板"), -1.0);
    notes_block(dwg);
    for (const char* name : {"A1", "A2", "A3"}) {
        const auto f = condition_diagram::frame_layout(QString::fromLatin1(name));
        BlockDef& b = dwg.add_block(QStringLiteral("c") + QChar::fromLatin1(name[1]));
        Pen pen(dwg, &b);
        sheet(pen, f->sheet.x1, f->sheet.y1, f->sheet.x2 - f->sheet.x1, f->sheet.y2 - f->sheet.y1,
              f->border.y1 - f->sheet.y1);
        cd_frame_content(dwg, b, *f);
    }
    dwg.current_layer = QStringLiteral("0");
    dwg.limits_max = Point{594, 841, 0};
    return dwg;
}

Drawing tray_template() {
    Drawing dwg;
    common_tables(dwg);
    dwg.set_layer(LayerDef{QStringLiteral("点划线"), 1, QStringLiteral("CENTER")});
    dwg.set_layer(LayerDef{QStringLiteral("设备轮廓线"), 7, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("文本"), 7, QStringLiteral("Continuous")});
    for (int n : {2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70}) {
        DimStyleDef d;
        d.name = QStringLiteral("tb1-%1").arg(n);
        d.arrow_size = 2.5;
        d.text_height = 3.5;
        d.ext_offset = 1.0;
        d.ext_extend = 2.0;
        d.text_gap = 1.0;
        d.linear_factor = n;
        d.decimals = 0;
        dwg.set_dim_style(d);
    }
    dwg.active_dim_style = QStringLiteral("tb1-4");
    struct Sheet {
        const char* name;
        double w, h, margin;
        double k; // the title block's size against the full 180 x 56 block
    };
    // Landscape sheets with the base point at the sheet's centre. On A3 and A4 a tray the
    // scale allows may come down to about 60 and 40 mm above the border's bottom edge where
    // the title block stands, so there the block, with all its rows, is smaller (150 x 47 and
    // 100 x 31); none of its texts is lower than 2.5 mm.
    const Sheet sheets[] = {{"TBC1", 841, 594, 10, 1.0},
                            {"TBC2", 594, 420, 10, 1.0},
                            {"TBC3", 420, 297, 5, 150.0 / 180.0},
                            {"TBC4", 297, 210, 5, 100.0 / 180.0}};
    for (const Sheet& s : sheets) {
        BlockDef& b = dwg.add_block(QString::fromLatin1(s.name));
        Pen pen(dwg, &b);
        const Point c = sheet(pen, -s.w / 2, -s.h / 2, s.w, s.h, s.margin);
        pen.shrunk(c, s.k, 2.5);
        title_block(pen, c.x, c.y, QStringLiteral("塔板布置图"), QStringLiteral("factor"),
                    QStringLiteral("QV-TB-01"));
    }
    dwg.limits_min = Point{-420.5, -297, 0};
    dwg.limits_max = Point{420.5, 297, 0};
    return dwg;
}

Drawing stage_diagram_template() {
    Drawing dwg;
    common_tables(dwg);
    dwg.set_layer(LayerDef{QStringLiteral("坐标轴"), 7, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("对角线"), 8, QStringLiteral("Continuous")});
    dwg.set_layer(LayerDef{QStringLiteral("文本"), 7, QStringLiteral("Continuous")});
    Pen pen(dwg, nullptr);
    pen.on(QStringLiteral("坐标轴")).rect(0, 0, 1, 1);
    pen.on(QStringLiteral("对角线")).line(0, 0, 1, 1);
    const double h = 0.022;
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        pen.on(QStringLiteral("坐标轴"));
        pen.line(t, 0, t, -0.015);
        pen.line(0, t, -0.015, t);
        const QString label = QString::number(t, 'f', 1);
        pen.on(QStringLiteral("文本"));
        pen.cell(t - 0.03, -0.05, t + 0.03, -0.02, label, h);
        pen.cell(-0.08, t - 0.015, -0.02, t + 0.015, label, h);
    }
    pen.on(QStringLiteral("文本"));
    pen.cell(0.3, -0.11, 0.7, -0.07, QStringLiteral("液相组成 x（摩尔分数）"), h * 1.2);
    pen.cell(-0.15, 0.3, -0.11, 0.7, QStringLiteral("气相组成 y（摩尔分数）"), h * 1.2,
             3.14159265358979323846 / 2);
    pen.cell(0.2, 1.02, 0.8, 1.07, QStringLiteral("图解法求理论板数"), h * 1.5);
    dwg.current_layer = QStringLiteral("0");
    dwg.limits_min = Point{-0.2, -0.15, 0};
    dwg.limits_max = Point{1.1, 1.1, 0};
    dwg.plot.paper_width = 297;
    dwg.plot.paper_height = 210;
    return dwg;
}

} // namespace templates
