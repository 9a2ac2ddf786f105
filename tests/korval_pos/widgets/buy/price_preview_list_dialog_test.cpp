// The price preview list over a real database: pages of ten, the search as typed,
// deleting after the question, viewing and printing a preview's document, and picking.
#include "../../providers/sell_shop_fixture.h"
#include "../../../pdf_probe.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/main_window.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/printing/printer_program.h"
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "recording_program.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives the dialog through real clicks and key presses and compares what it shows with what the
// helper holds. SetUp() signs in a cashier and shows the window; each test stores previews with
// addPreviews(), calls open(), which returns once loading has ended, and acts on the page's cards.
// Whatever the dialog hands back is collected in answers, and print jobs end up in the recording
// program. Cards that open above the list are fetched with top(), and a test waits for the list to
// be the top card again before it uses it further.
class PricePreviewListDialogTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        cashier = addUser(QStringLiteral("Cashier"), QStringLiteral("cashier"), QStringLiteral("pass1"), {QStringLiteral("sell")});
        // Set before startWindow(), so the recorder is already in place when the window and its
        // services come up.
        printerProgram = &program;
        startWindow();
        app().setUser(cashier);
        window().resize(1366, 768);
        window().show();
    }
    void TearDown() override
    {
        // Print jobs may still be running on the global pool and may use program, a member of this
        // fixture, so they get up to ten seconds to end before anything is torn down.
        QThreadPool::globalInstance()->waitForDone(10000);
        SellShopFixture::TearDown();
    }
    // Stores `count` previews, the first the oldest; every third for Huda Salem.
    std::vector<PricePreview> addPreviews(int count)
    {
        std::vector<PricePreview> out;
        for (int i = 0; i < count; ++i) {
            PricePreview p;
            p.user = *cashier.id;
            p.userName = cashier.name;
            // With i counted from 0 this picks 0, 3, 6 and 9; the others have no customer name at
            // all.
            if (i % 3 == 0) p.customerName = customerHuda.name;
            p.items = {PricePreviewItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                        .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"),
                                        .qty = double(i + 1), .price = 10, .tax = 1.5, .taxPerc = 15}};
            // One piece costs 10 plus 15 percent tax, so the third preview (i = 2) has quantity 3,
            // tax 4.5 and total 34.5.
            p.tax = 1.5 * (i + 1);
            p.total = 11.5 * (i + 1);
            // Times start an hour back and move on ten seconds per preview. m_made carries on over
            // calls, so after ten previews the next call's first one is stamped 3500 seconds ago,
            // later than the tenth at 3510, and counts as the newest.
            p.createdAt = DateTime::now().addMs((-3600 + 10 * m_made++) * 1000);
            out.push_back(*service().pricePreviewHelper->createPreview(cashier, p));
        }
        return out;
    }
    PricePreviewListDialog* open()
    {
        // Emptied for each dialog, so answers[0] belongs to the one opened last.
        answers.clear();
        auto* dialog = PricePreviewListDialog::ask(window().modals(), app(), *service().pricePreviewHelper,
                                                   *m_services.printing, [this](std::optional<PricePreview> p) { answers.push_back(p); });
        // The list is not ready when ask() returns. A timeout is reported, but the dialog is still
        // returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isLoading() && dialog->isVisible(); }, 3000));
        return dialog;
    }
    // Keeps the order of the list, so a comparison checks the sorting as well as the matches.
    QStringList shownNumbers(PricePreviewListDialog* dialog)
    {
        QStringList out;
        for (const PricePreview& p : dialog->shownPreviews()) out << p.previewNo;
        return out;
    }
    // Looks the button up by its object name; the result is null when the card has no such child.
    static QToolButton* button(QWidget* card, const char* name) { return card->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Waits up to three seconds for a card of type T to come to the top. On a timeout the result
    // is null and the test is not stopped, so callers that go on to use the card assert on it
    // first.
    template <class T>
    T* top()
    {
        T* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (card = qobject_cast<T*>(window().modals().topCard())) != nullptr; }, 3000));
        return card;
    }

    // Replaces the text by keyboard, as a user would. An empty text sends no keys after the
    // Backspace, so type(dialog, QString()) just clears the search.
    void type(PricePreviewListDialog* dialog, const QString& text)
    {
        QLineEdit* input = dialog->searchField()->input();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // Shows the page's first card laid out, then clicks inside it.
    void clickFirstCard(PricePreviewListDialog* dialog)
    {
        // A card that has not been laid out may be too small to contain the point (20, 20). A
        // failed assertion here leaves this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->cards().empty() && dialog->cards().front()->height() > 40; }, 3000));
        QTest::mouseClick(dialog->cards().front(), Qt::LeftButton, {}, QPoint(20, 20));
    }

    User cashier;
    int m_made = 0;
    RecordingProgram program;
    // One entry per closed dialog: the picked preview, or an empty optional when it was closed
    // without picking.
    std::vector<std::optional<PricePreview>> answers;
};

// Covers the edge of the page size: ten previews fit one page and hide the pager, the eleventh
// brings a second page.
TEST_F(PricePreviewListDialogTest, PagesOfTenNewestFirstAndTheSearchGoesBackToTheFirst)
{
    std::vector<PricePreview> stored = addPreviews(10);
    PricePreviewListDialog* dialog = open();
    EXPECT_EQ(dialog->cards().size(), 10u);
    EXPECT_FALSE(dialog->pager()->isVisible());
    dialog->closeButton()->click();

    stored.push_back(addPreviews(1).front());
    dialog = open();
    EXPECT_EQ(dialog->shownPreviews().front().previewNo, stored.back().previewNo);  // newest first
    EXPECT_TRUE(dialog->pager()->isVisible());
    EXPECT_EQ(dialog->pageText(), QStringLiteral("1 / 2"));
    EXPECT_FALSE(dialog->previousButton()->isEnabled());
    EXPECT_TRUE(dialog->nextButton()->isEnabled());
    // The page turns within the click, so the checks follow without a wait.
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->pageText(), QStringLiteral("2 / 2"));
    EXPECT_EQ(dialog->cards().size(), 1u);
    EXPECT_TRUE(dialog->previousButton()->isEnabled());
    EXPECT_FALSE(dialog->nextButton()->isEnabled());

    // The typed prefix matches all eleven numbers, so the return to page 0 comes from the search
    // itself and not from a shorter list. shownPreviews() holds every match, while cards() holds
    // the current page.
    QTest::keyClicks(dialog->searchField()->input(), QStringLiteral("pv-"));
    EXPECT_EQ(dialog->page(), 0);
    EXPECT_EQ(dialog->shownPreviews().size(), 11u);
}

TEST_F(PricePreviewListDialogTest, SearchMatchesNumberOrCustomerNameInLowerCaseAsTyped)
{
    const std::vector<PricePreview> stored = addPreviews(5);  // Huda: the 1st and the 4th
    PricePreviewListDialog* dialog = open();
    const QString first = stored[0].previewNo;
    const QString second = stored[1].previewNo;
    const QString fourth = stored[3].previewNo;
    // The last row's expected list is read from the dialog while the table is built, before
    // anything is typed, so clearing the search must bring back the full list.
    const struct {
        QString typed;
        QStringList expected;  // newest first
    } cases[] = {
        {first.toLower(), {first}},
        {QStringLiteral("HUDA"), {fourth, first}},
        {QStringLiteral(" "), {fourth, first}},  // a blank is searched for, not ignored
        {second.right(4), {second}},
        {QStringLiteral("nobody"), {}},
        {QString(), shownNumbers(dialog)},
    };
    // All rows use the same dialog, so each search must replace the one before; the empty row
    // comes right after the row that found nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(dialog, c.typed);
        EXPECT_EQ(shownNumbers(dialog), c.expected);
        if (c.expected.isEmpty()) { EXPECT_EQ(dialog->emptyText(), BuyTexts::of().previewNoneFound()); }
    }
}

TEST_F(PricePreviewListDialogTest, DeletingAsksFirstAndPickingReturnsThePreviewWithItsLines)
{
    const std::vector<PricePreview> stored = addPreviews(2);
    PricePreviewListDialog* dialog = open();
    QWidget* newest = dialog->cards().front();

    QTest::mouseClick(button(newest, "deletePreview"), Qt::LeftButton);
    auto* question = top<ConfirmDialog>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->question(), BuyTexts::of().previewDeleteTitle() + QLatin1Char(' ') + stored[1].previewNo + QLatin1Char('?'));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    // The question has to be gone before the list can be clicked again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog; }, 3000));
    EXPECT_EQ(service().pricePreviewHelper->findPreviews().size(), 2u);

    // The card is fetched anew, so nothing depends on the earlier pointer still being valid after
    // the question.
    QTest::mouseClick(button(dialog->cards().front(), "deletePreview"), Qt::LeftButton);
    QTest::mouseClick(top<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->shownPreviews().size() == 1; }, 3000));
    // The shrunken list alone would not prove the deletion, so the store is asked too.
    EXPECT_FALSE(service().pricePreviewHelper->findPreview(*stored[1].id));
    EXPECT_EQ(dialog->cards().size(), 1u);

    clickFirstCard(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 3000));
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(*answers[0], stored[0]);
    EXPECT_EQ(answers[0]->items.size(), 1u);
    EXPECT_TRUE(service().pricePreviewHelper->findPreview(*stored[0].id));  // picking keeps it stored
}

TEST_F(PricePreviewListDialogTest, ViewingShowsTheDocumentAndPrintsOnlyOnAPrimaryPrinter)
{
    const PricePreview stored = addPreviews(1).front();
    std::vector<std::pair<MessageData, bool>> alerts;
    // The lambda writes to alerts, which is declared first and therefore outlives this scope.
    AlertStack::PresenterScope capture([&](const MessageData& m, bool isError) { alerts.emplace_back(m, isError); });
    // The pass without a primary printer must come first: program keeps its calls across both
    // passes, so the expected counts are 0 and then 1.
    for (const bool primary : {false, true}) {
        SCOPED_TRACE(primary);
        PosPrinter printer;
        printer.id = QStringLiteral("p1");
        printer.name = QStringLiteral("Counter");
        printer.address = QStringLiteral("queue-counter");
        printer.type = QStringLiteral("80mm");
        printer.isPrimary = primary;
        service().printersCache = {printer};
        PricePreviewListDialog* dialog = open();
        QTest::mouseClick(button(dialog->cards().front(), "viewPreview"), Qt::LeftButton);
        auto* view = top<ViewInvoice>();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->actionButton()->text().contains(CommonTexts::of().print()));
        // Taken before the print click, because the view is no longer the top card afterwards and
        // its path is still needed for the comparison.
        const QString path = view->file();
        EXPECT_TRUE(PdfProbe::fromFile(path).text().contains(stored.previewNo));
        QTest::mouseClick(view->actionButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_services.printing->pendingJobs() == 0; }, 5000));
        // With no primary printer the job count can be 0 from the start, so a short extra wait
        // gives an unwanted print time to appear.
        QTest::qWait(50);
        const auto calls = program.calls();
        ASSERT_EQ(calls.size(), primary ? 1u : 0u);
        // The program receives the file that was viewed and the printer's address, not its id or
        // name.
        if (primary) { EXPECT_EQ(calls[0], std::make_pair(path, QStringLiteral("queue-counter"))); }
        // Without one the application's printing says so.
        if (!primary) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.empty(); }, 3000));
            EXPECT_TRUE(alerts.back().second);
            EXPECT_EQ(alerts.back().first.message, ShellTexts::of().printNoPrimary());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog; }, 3000));
        // Closing without a pick still answers, with an empty optional.
        dialog->closeButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 3000));
        EXPECT_FALSE(answers[0]);
    }
}

TEST_F(PricePreviewListDialogTest, AStoreThatCannotBeReadShowsTheEmptyStateAndSaysSo)
{
    addPreviews(2);
    // Only the table of lines goes; the previews' own rows stay, so it is the reading of the lines
    // that fails.
    db().execute(QStringLiteral("DROP TABLE price_preview_items"));
    PricePreviewListDialog* dialog = open();
    EXPECT_TRUE(dialog->cards().empty());
    // The empty text is the same as for a search without matches, so the floating message is what
    // tells the two apart.
    EXPECT_EQ(dialog->emptyText(), BuyTexts::of().previewNoneFound());
    const auto messages = window().findChildren<FloatingMessage*>();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.back()->text(), KitTexts::of().listLoadFailed());
}

}  // namespace
}  // namespace korval::test
