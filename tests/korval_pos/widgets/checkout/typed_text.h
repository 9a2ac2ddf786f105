#pragma once
// Typing any text into a widget, key by key: QTest::keyClicks takes Latin-1 only.
#include <QString>
#include <QTest>

namespace korval::test {

inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace korval::test
