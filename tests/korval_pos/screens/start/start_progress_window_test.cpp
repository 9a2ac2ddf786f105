// The window of a start that brings an older file up to date: in the middle of the
// screen, under the application's name, and a bar that moves through every step, its
// pieces and the long wait inside one piece, never back and never past what is done.
#include "../screenshot_support.h"

#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/screens/start/start_progress_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

TEST(StartProgressWindow, CentredTitledAndMovingWithinEveryStep)
{
    for (const bool arabic : {false, true}) {
        StartProgressWindow window(arabic);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 40)
            << window.frameGeometry().center().x() << "," << window.frameGeometry().center().y();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Korval Vendra"));
        EXPECT_EQ(window.titleText(), QStringLiteral("Korval Vendra"));

        const int step = StartProgressWindow::kStepWidth;
        window.showStep(PrepareStep::Schema);
        EXPECT_EQ(window.shownText(), (arabic ? StartTexts::arabic() : StartTexts::english()).updatingSchema());
        // One long piece: the bar goes on moving, and stays short of the piece's end.
        window.showPieces(1, 4);
        const int pieceDone = window.barValue();
        EXPECT_EQ(pieceDone, step / 4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.barValue() > pieceDone; }, 3000));
        QTest::qWait(1500);
        EXPECT_LT(window.barValue(), step / 2);
        const int crept = window.barValue();
        // A later piece done: on from there, never back.
        window.showPieces(3, 4);
        EXPECT_EQ(window.barValue(), 3 * step / 4);
        EXPECT_GT(window.barValue(), crept);
        window.showStep(PrepareStep::Checkpoints);
        EXPECT_EQ(window.barValue(), step);
        window.showPieces(2, 2);
        EXPECT_EQ(window.barValue(), 2 * step);
        window.showOpening();
        EXPECT_GE(window.barValue(), 2 * step);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.barValue() > 2 * step; }, 3000));
        EXPECT_LT(window.barValue(), window.barMaximum());
        window.showPieces(0, 0);  // nothing to tell: nothing moves back
        EXPECT_GT(window.barValue(), 2 * step);
        EXPECT_TRUE(saveScreenshot(window, QStringLiteral("start-progress"), arabic ? QStringLiteral("ar") : QStringLiteral("en")));
    }
}

}  // namespace
}  // namespace korval::test
