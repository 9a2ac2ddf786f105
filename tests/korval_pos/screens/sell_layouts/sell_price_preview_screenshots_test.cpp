// Pictures of the price preview dialogs over the sell screen at 1366 × 768 in both
// languages: saving a cart, and the list of stored previews.
#include "sell_fixture.h"

#include "../screenshot_support.h"
#include "korval_pos/main_window.h"
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

namespace korval::test {
namespace {

// Drives the sell window with scans, F6 and clicks, first in English and then in Arabic, and
// writes two pictures for each. Three rounds fill the cart, save it and close the document shown
// afterwards, which has to leave the cart empty. The next F6 then opens the list of stored
// previews instead of the save dialog. The fixture supplies the window, the shop and the scans.
class SellPricePreviewScreenshotsTest : public SellScreenFixture {};

TEST_F(SellPricePreviewScreenshotsTest, SaveAndListDialogsInBothLanguages)
{
    std::size_t stored = 0;  // the shop keeps the first language's previews too
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        settings().setString(QStringLiteral("locale"), code16);
        // The locale is stored before the old window goes, so the new one is opened under that
        // language.
        m_window.reset();
        openSell(cashier);
        window().resize(kScreen);
        ModalHost& modals = window().modals();
        const auto top = [&]() { return modals.topCard(); };
        for (int round = 0; round < 3; ++round) {
            for (const char* barcode : {"1001", "1001", "2001"}) scan(QString::fromLatin1(barcode));
            QTest::keyClick(window().windowHandle(), Qt::Key_F6);
            PricePreviewSaveDialog* save = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (save = qobject_cast<PricePreviewSaveDialog*>(top())) != nullptr; }, 3000));
            if (round == 0) {
                // Waits 200 ms past the fade, so the picture does not catch a half-drawn card.
                QTest::qWait(PricePreviewSaveDialog::kFadeMs + 200);
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("price-preview-save"), code16));
            }
            QTest::mouseClick(save->saveButton(), Qt::LeftButton);
            ViewInvoice* view = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (view = qobject_cast<ViewInvoice*>(top())) != nullptr; }, 3000));
            QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 3000));
            ++stored;
        }
        QTest::keyClick(window().windowHandle(), Qt::Key_F6);
        PricePreviewListDialog* list = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (list = qobject_cast<PricePreviewListDialog*>(top())) != nullptr; }, 3000));
        // The cards have to match the running count, three in the first language and six in the
        // second, before the picture is taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->cards().size() == stored; }, 3000));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("price-preview-list"), code16));
        list->closeButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 3000));
    }
}

}  // namespace
}  // namespace korval::test
