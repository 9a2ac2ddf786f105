#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QPalette>

namespace korval::theme {

QString css(const QColor& colour) { return colour.name(QColor::HexRgb); }

QString css(const QColor& colour, double opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(qRound(opacity * 255));
}

void apply(QApplication& app)
{
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, kPrimary);
    palette.setColor(QPalette::Button, kPrimary);
    palette.setColor(QPalette::ButtonText, Qt::white);
    app.setPalette(palette);
    app.setStyleSheet(QStringLiteral(
                          "QLineEdit, QComboBox { background: %1; border: none; border-radius: 8px; padding: 8px; }"
                          "QLineEdit:focus, QComboBox:focus { border: 2px solid %2; }"
                          "QPushButton { background: %3; color: white; border-radius: 8px; min-width: 88px;"
                          " min-height: 36px; padding: 0 12px; }"
                          "QPushButton:disabled { background: rgba(0,0,0,30); color: rgba(0,0,0,90); }"
                          "QToolTip { color: black; background: white; }")
                          .arg(css(kPrimaryLight), css(kFocusBorder), css(kPrimary)));
}

}  // namespace korval::theme
