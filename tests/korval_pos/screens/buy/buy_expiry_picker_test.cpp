// The expiry calendar as it is painted on the display: the days it refuses look refused.
#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QCalendarWidget>
#include <QImage>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace korval::test {
namespace {

// The darkest grey of the cell of that day of the shown month: its figures.
int darkestOfDay(QTableView* view, int day)
{
    const QImage shot = view->viewport()->grab().toImage();
    QAbstractItemModel* model = view->model();
    for (int row = 1; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            if (cell.data().toInt() != day) continue;
            const QRect rect = view->visualRect(cell);
            const qreal ratio = shot.devicePixelRatio();
            int darkest = 255;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    darkest = std::min(darkest, qGray(shot.pixel(int(x * ratio), int(y * ratio))));
            return darkest;
        }
    return -1;
}

TEST(BuyExpiryPickerTest, DaysBeforeTodayAreDrawnAsRefused)
{
    QWidget root;
    root.resize(900, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ModalHost modals(&root);
    // Sunday 15 March 2026; the 10th and the 17th are both Tuesdays, away from the
    // weekend's own colour, and in the month shown.
    auto* picker = new BuyExpiryPicker(std::nullopt, QDate(2026, 3, 15));
    modals.open(picker);
    picker->calendar()->setCurrentPage(2026, 3);
    QTest::qWait(500);  // the entrance has played
    auto* view = picker->calendar()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const int past = darkestOfDay(view, 10);
    const int ahead = darkestOfDay(view, 17);
    const int today = darkestOfDay(view, 15);
    ASSERT_GE(past, 0);
    ASSERT_GE(ahead, 0);
    // Figures of a day ahead are dark; a past day's are grey, well lighter.
    EXPECT_LT(ahead, 100);
    EXPECT_GT(past - ahead, 60) << "past " << past << ", ahead " << ahead;
    EXPECT_LT(today, 100);  // today may still be chosen
}

}  // namespace
}  // namespace korval::test
