#pragma once
// What a list table shows, as plain values the screen builds: the columns, and for each
// record one row of cells. The table's delegate draws them; nothing here is a widget, so
// a page of any length costs only the rows that are looked at.
#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

// How the cells of a column are drawn.
enum class CellKind {
    Text,      // icon and text on one line, an optional grey line below; cut with an ellipsis
    Pill,      // a rounded badge tinted with the cell's colour, holding icon and text
    Currency,  // the text (an amount) followed by the currency sign; the grey line below
    Avatar,    // a small tile in the cell's colour holding the icon (an initial), then the text
    Actions,   // the cell's action icons side by side
    Picture,   // a 40 × 40 rounded box: the cell's picture cropped to fill, else its icon on grey
};

struct ListColumn {
    QString label;
    int flex = 2;                            // share of the row's width
    Qt::Alignment align = Qt::AlignLeading;  // of the header text, and of the cells unless cellAlign says
    CellKind kind = CellKind::Text;
    std::optional<Qt::Alignment> cellAlign = std::nullopt;

    Qt::Alignment cellAlignment() const { return cellAlign.value_or(align); }
};

// A 36 × 36 icon button of an action cell. A disabled one is drawn dimmed, does nothing
// when pressed and still shows its tooltip (which should say why). One without an icon
// keeps its place empty, so that the actions of all rows stand in line.
struct ListActionIcon {
    QString name;  // what the action is called in lookups: "edit", "delete"
    QString icon;
    QColor color;
    std::function<void()> onPressed;
    QString tooltip;
    bool enabled = true;

    bool isPlaceholder() const { return icon.isEmpty(); }
    bool pressable() const { return enabled && !isPlaceholder() && onPressed; }
};

struct ListCell {
    QString text;
    QString detail;  // the smaller grey line below the text
    QString icon;
    QColor color;  // of the text, badge or tile; none: the kind's own
    std::vector<ListActionIcon> actions;
    // A record's picture: a bare name of the images folder (korval_pos/widgets/item_picture.h).
    std::optional<QString> picture;
};

struct ListTableRow {
    std::vector<ListCell> cells;  // one per column, in column order
};

}  // namespace korval
