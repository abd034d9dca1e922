#pragma once

// Named colour schemes of the stage diagram. A colour is a CAD colour index; an element a
// scheme does not name draws the colours 1 to 6 in rotation.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace graphical {

class FigColorManager {
public:
    // Element name -> colour index, in the order of first entry.
    using Scheme = QList<QPair<QString, int>>;

    struct ColorInfo {
        int code = 0;
        QString name;
    };

    FigColorManager();

    int get_color(const QString& line_type);
    int get_auto_color();
    bool set_scheme(const QString& scheme_name);
    void add_custom_scheme(const QString& scheme_name, const Scheme& colors_dict);
    QStringList get_available_schemes() const;
    bool auto_select_scheme(const QString& condition = QStringLiteral("default"));
    ColorInfo get_color_info(const QString& line_type);

    const QString& current_scheme() const { return current_scheme_; }
    // The scheme of that name (empty when there is none).
    Scheme scheme(const QString& scheme_name) const;

private:
    QList<QPair<QString, Scheme>> color_schemes_;
    QString current_scheme_;
    int color_index_ = 0;
};

// The graphical component's one colour-scheme object, made on first use.
FigColorManager& fig_color_manager();

} // namespace graphical
