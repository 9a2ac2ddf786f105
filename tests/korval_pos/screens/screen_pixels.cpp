#include "screen_pixels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace korval::test {

QImage shownOnScreen(QWidget* widget)
{
    if (!widget->isVisible()) return {};
    QScreen* screen = widget->screen();
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (!screen || !screen->geometry().contains(global)) return {};
    widget->window()->repaint();
    QCoreApplication::processEvents();
    QTest::qWait(30);  // the server has drawn what it was sent
    // The whole screen's pixels there, windows over the widget included.
    const QRect local = global.translated(-screen->geometry().topLeft());
    QImage shot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != widget->size())
        shot = shot.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shot;
}

void expectOnDisplayAsDrawn(QWidget* widget)
{
    const QImage shown = shownOnScreen(widget);
    ASSERT_FALSE(shown.isNull()) << "the widget is not wholly on the screen";
    // The window drawn by the toolkit itself, where the widget stands: what lies under
    // and over the widget included, as on the screen.
    QWidget* window = widget->window();
    const QImage drawn = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 24) ++differing;
        }
    const long all = static_cast<long>(shown.width()) * shown.height();
    EXPECT_LE(differing, all / 50) << differing << " of " << all << " pixels on the screen differ from the drawing";
}

}  // namespace korval::test
