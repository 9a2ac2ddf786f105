#pragma once
// How the stock screens write their figures, the colours that carry meaning there and
// the refresh button they share.
// Quantities are not money: up to three decimals, grouped, no currency mark.
#include <QColor>
#include <QString>

class QPushButton;
class QWidget;

namespace korval {

namespace stockcolours {
inline const QColor kIn{0x00, 0x6C, 0x49};      // green: stock in, a clean audit
inline const QColor kOut{0xBA, 0x1A, 0x1A};     // red: stock out, drift, more stock than movements
inline const QColor kActive{0x00, 0x6A, 0x63};  // teal: a chosen filter, less stock than movements
inline const QColor kNeutral{0x3E, 0x49, 0x47};
}  // namespace stockcolours

// "1,234.5", "0.125", "24", "-3": rounded to three decimals, trailing zeros dropped.
QString quantityText(double quantity);

// The square refresh button of both stock screens; greyed while disabled (loading).
QPushButton* stockRefreshButton(QWidget* parent = nullptr);

}  // namespace korval
