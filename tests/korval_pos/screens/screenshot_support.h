#pragma once
// Where the screenshot tests write their pictures (screenshotDir, test_support.h) and
// the screen size they are taken at.
#include "test_support.h"

#include <QSize>
#include <QString>
#include <QWidget>

namespace korval::test {

// A common laptop screen.
inline const QSize kScreen(1366, 768);

// Writes "<dir>/<name>-<code>.png"; false when it could not be written.
inline bool saveScreenshot(QWidget& widget, const QString& name, const QString& code)
{
    return widget.grab().save(QStringLiteral("%1/%2-%3.png").arg(screenshotDir(), name, code));
}

}  // namespace korval::test
