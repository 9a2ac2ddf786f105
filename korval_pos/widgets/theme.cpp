#include "korval_pos/widgets/theme.h"

#include "korval_pos/widgets/wheel_guard.h"
#include "korval_shared/utils/log.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

// The font resources live in the shared static library: their initialiser must be referenced.
static void initUiFontResources() { Q_INIT_RESOURCE(fonts); }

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

void styleAsCard(QWidget* widget, int radius)
{
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: %2px; }")
                              .arg(widget->objectName())
                              .arg(radius));
}

QString closeButtonStyle()
{
    return QStringLiteral("QToolButton { color: #546E7A; background: transparent; border: none; font-size: 16px;"
                          " padding: 4px; } QToolButton:hover { color: %1; }")
        .arg(css(kError));
}

QString clearButtonStyle()
{
    return QStringLiteral("QToolButton { color: #64748B; background: transparent; border: none; padding: 0 2px; }"
                          " QToolButton:hover { color: #0F172A; }");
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
                          // A drop-down's open list draws its highlighted entry in the box's
                          // selection colours, which otherwise take the box's own background:
                          // white names on a pale or white highlight. The brand's dark teal
                          // keeps white text readable (the lighter teal does not).
                          "QComboBox { selection-background-color: %4; selection-color: white; }"
                          "QPushButton { background: %3; color: white; border-radius: 8px; min-width: 88px;"
                          " min-height: 36px; padding: 0 12px; }"
                          "QPushButton:disabled { background: rgba(0,0,0,30); color: rgba(0,0,0,90); }"
                          "QToolTip { color: black; background: white; }")
                          .arg(css(kPrimaryLight), css(kFocusBorder), css(kPrimary), css(kBrand)));
    WheelGuard::install(app);
}

void installUiFonts()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    initUiFontResources();
    // The resolved family, not the configured one: a fontconfig alias such as "Sans Serif" is no
    // family of its own, so the list would start with a symbol font and draw the digits with it.
    QStringList families{QFontInfo(QApplication::font()).family()};
    for (const char* file : {"NotoSansSymbols2-Regular.ttf", "NotoSansSymbols-Regular.ttf"}) {
        const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(file);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            logLine(QStringLiteral("The symbol font %1 could not be loaded").arg(path));
            continue;
        }
        families += QFontDatabase::applicationFontFamilies(id);
    }
    QFont font = QApplication::font();
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace korval::theme
