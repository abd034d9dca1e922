/*
 * Keeps named colour schemes, each an ordered list of line types with colour numbers, and answers
 * which colour a line type has in the current scheme. Only the name of the current scheme is
 * stored, and each lookup goes back to the list, so replacing that scheme changes the next answer.
 * A line type the scheme lacks gets a number from a running cycle, which makes a lookup change the
 * manager's state. Schemes can be chosen by name or through a table of display conditions.
 */
#include "graphical/fig_color_manager.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace graphical {

namespace {

using Scheme = FigColorManager::Scheme;

// A diag of 0 leaves the diagonal out of the scheme altogether, so asking for its colour later
// falls through to the automatic cycle.
Scheme make(int eq, int diag, int distill, int strip, int steps) {
    Scheme s;
    s.append({QStringLiteral("equilibrium_curve"), eq});
    if (diag > 0) {
        s.append({QStringLiteral("diagonal_line"), diag});
    }
    s.append({QStringLiteral("distill_line"), distill});
    s.append({QStringLiteral("strip_line"), strip});
    s.append({QStringLiteral("step_lines"), steps});
    return s;
}

} // namespace

FigColorManager::FigColorManager() : current_scheme_(QStringLiteral("default")) {
    color_schemes_.append({QStringLiteral("default"), make(1, 0, 3, 4, 2)});
    color_schemes_.append({QStringLiteral("warm"), make(1, 2, 6, 1, 2)});
    color_schemes_.append({QStringLiteral("cool"), make(5, 4, 5, 6, 4)});
    color_schemes_.append({QStringLiteral("contrast"), make(1, 7, 5, 2, 6)});
}

// An unknown name gives an empty scheme, which callers cannot tell from a scheme stored without
// entries.
Scheme FigColorManager::scheme(const QString& scheme_name) const {
    for (const auto& entry : color_schemes_) {
        if (entry.first == scheme_name) {
            return entry.second;
        }
    }
    return {};
}

// Repeated questions about a missing line type can give different colours, since each one advances
// the cycle.
int FigColorManager::get_color(const QString& line_type) {
    for (const auto& entry : scheme(current_scheme_)) {
        if (entry.first == line_type) {
            return entry.second;
        }
    }
    return get_auto_color();
}

int FigColorManager::get_auto_color() {
    // The cycle covers 1 to 6: an index of 5 gives 6, and an index of 6 starts again at 1.
    const int color = 1 + color_index_ % 6;
    ++color_index_;
    return color;
}

// An unknown name returns false and leaves the current scheme in force.
bool FigColorManager::set_scheme(const QString& scheme_name) {
    for (const auto& entry : color_schemes_) {
        if (entry.first == scheme_name) {
            current_scheme_ = scheme_name;
            return true;
        }
    }
    return false;
}

// An existing name is overwritten in its place, so names stay unique and their order is kept. The
// new scheme is not selected by this call.
void FigColorManager::add_custom_scheme(const QString& scheme_name, const Scheme& colors_dict) {
    for (auto& entry : color_schemes_) {
        if (entry.first == scheme_name) {
            entry.second = colors_dict;
            return;
        }
    }
    color_schemes_.append({scheme_name, colors_dict});
}

QStringList FigColorManager::get_available_schemes() const {
    QStringList names;
    for (const auto& entry : color_schemes_) {
        names.append(entry.first);
    }
    return names;
}

// A condition that is not in the table selects "default" and returns that call's result, so true
// does not mean the condition was known.
bool FigColorManager::auto_select_scheme(const QString& condition) {
    static const QList<QPair<QString, QString>> conditions = {
        {QStringLiteral("default"), QStringLiteral("default")},
        {QStringLiteral("presentation"), QStringLiteral("contrast")},
        {QStringLiteral("print"), QStringLiteral("contrast")},
        {QStringLiteral("screen"), QStringLiteral("cool")},
        {QStringLiteral("warm_display"), QStringLiteral("warm")},
        {QStringLiteral("colorful"), QStringLiteral("custom")},
    };
    for (const auto& entry : conditions) {
        if (entry.first != condition) {
            continue;
        }
        // "custom" is a marker in this table and not a scheme name: it asks for a freshly shuffled
        // scheme.
        if (entry.second == QLatin1String("custom")) {
            std::array<int, 6> colors{1, 2, 3, 4, 5, 6};
            // Shuffling six different numbers and taking the first five gives each line type its
            // own colour. Selecting this condition again overwrites "auto_colorful" with a new
            // mix.
            std::shuffle(colors.begin(), colors.end(), *QRandomGenerator::global());
            Scheme s;
            s.append({QStringLiteral("equilibrium_curve"), colors[0]});
            s.append({QStringLiteral("diagonal_line"), colors[1]});
            s.append({QStringLiteral("distill_line"), colors[2]});
            s.append({QStringLiteral("strip_line"), colors[3]});
            s.append({QStringLiteral("step_lines"), colors[4]});
            add_custom_scheme(QStringLiteral("auto_colorful"), s);
            return set_scheme(QStringLiteral("auto_colorful"));
        }
        return set_scheme(entry.second);
    }
    return set_scheme(QStringLiteral("default"));
}

FigColorManager::ColorInfo FigColorManager::get_color_info(const QString& line_type) {
    static const QStringList names = {QStringLiteral("红色"),     QStringLiteral("黄色"),
                                      QStringLiteral("绿色"),     QStringLiteral("青色"),
                                      QStringLiteral("蓝色"),     QStringLiteral("紫色"),
                                      QStringLiteral("白色/黑色")};
    ColorInfo info;
    // The colour is asked for once and kept, because a second lookup could return another
    // automatic colour.
    info.code = get_color(line_type);
    // The names cover codes 1 to 7 at index code - 1; a code such as 9 becomes "颜色9".
    info.name = info.code >= 1 && info.code <= 7
                    ? names[info.code - 1]
                    : QStringLiteral("颜色") + QString::number(info.code);
    return info;
}

// The one shared manager is built on the first call. The language guards that construction against
// concurrent first calls, but not later use of the manager.
FigColorManager& fig_color_manager() {
    static FigColorManager manager;
    return manager;
}

} // namespace graphical
