#pragma once
// Where the screenshot tests write their pictures (screenshotDir, test_support.h) and
// the screen size they are taken at.
#include "screen_pixels.h"
#include "test_support.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace korval::test {

// A common laptop screen.
inline const QSize kScreen(1366, 768);

// Writes "<dir>/<name>-<code>.png"; false when it could not be written. A widget wholly
// on the screen is taken from the display itself (on X11, the server's pixels), as the
// user sees it; any other is drawn for the picture.
inline bool saveScreenshot(QWidget& widget, const QString& name, const QString& code)
{
    expectLaidOutApart(&widget);
    const QImage shown = shownOnScreen(&widget);
    const QImage picture = shown.isNull() ? widget.grab().toImage() : shown;
    return picture.save(QStringLiteral("%1/%2-%3.png").arg(screenshotDir(), name, code));
}

}  // namespace korval::test
