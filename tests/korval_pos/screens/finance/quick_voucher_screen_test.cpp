// The quick voucher screen driven as a bookkeeper drives it over a real database: the
// worked transfer down to the balances and the queue, compound lines, what blocks a
// save, printing after the entry is stored, and the kinds a user may post.
#include "quick_voucher_shop.h"

#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/number_fault_text.h"
#include "korval_pos/l10n/quick_voucher_texts.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "../../widgets/checkout/typed_text.h"
#include "../painted_text.h"
#include "../screenshot_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

using Kind = VoucherKind;

// The tests type, pick and click as a user would and then read the result in two places: on the
// page, and in the tables through the helpers. The sums below rest on 1211 starting at 1000.00 and
// on 42 being the next serial number.
class QuickVoucherScreenTest : public QuickVoucherShop {
protected:
    // The stored entries with their lines. The list is used for the ids, and each entry is then
    // read again by its id for its lines.
    std::vector<JournalEntry> entries()
    {
        std::vector<JournalEntry> out;
        for (const JournalEntry& e : service().journalEntryHelper->findJournalEntries())
            out.push_back(*service().journalEntryHelper->findJournalEntryWithLines(*e.id));
        return out;
    }

    // The page opened by `keeper` in the window at 1366 × 768, the interface in `code`;
    // m_screen is none when it did not open.
    void openAt1366(const User& keeper, const char* code)
    {
        // Cleared first, so a push that is refused leaves none and not a pointer into a window
        // already closed.
        m_screen = nullptr;
        // The language is stored before the window opens, so the window starts in it instead of
        // being switched.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/device-mode"));
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        // The user has to be signed in before the push, because the route opens by the user's
        // rights.
        app().setUser(keeper);
        if (navigator().push(QStringLiteral("/bond"))) m_screen = topAs<BondScreen>();
    }
};

TEST_F(QuickVoucherScreenTest, TheWorkedTransferIsStoredOnceUnderItsOwnIdAndMovesTheChart)
{
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    EXPECT_TRUE(screen().chip(Kind::Transfer)->isChecked());
    EXPECT_EQ(screen().previewTexts(), QStringList{QStringLiteral("اختر الحسابات وأدخل المبلغ لمعاينة القيد")});
    // The badge shows the number the entry is going to take; saving must store this one and move
    // the badge to 43.
    EXPECT_TRUE(screen().previewBadge()->text().contains(QStringLiteral("#000000042")));

    pick(screen().fromPicker(), QStringLiteral("1211"));
    pick(screen().toPicker(), QStringLiteral("1221"));
    typeAmount(screen().amountField(), QStringLiteral("250"));
    screen().noteField()->insertPlainText(QStringLiteral("إيداع البنك"));
    // The account paid into is debited and stands first, the source is credited. The 250.00 is
    // covered by the source, so no balance hint shows.
    EXPECT_EQ(screen().previewTexts(),
              (QStringList{QStringLiteral("DR|1221 — بنك النيل|250.00"), QStringLiteral("CR|1211 — الخزينة|250.00")}));
    EXPECT_FALSE(screen().balanceHint()->isVisible());
    ASSERT_TRUE(screen().saveButton()->isEnabled());

    // The setup may have queued rows of its own; they are cut off by this count further down.
    const std::size_t queuedBefore = queuedRows(db()).size();
    // Put in place after the form is filled, so it counts the statements of the save and nothing
    // before.
    StatementCounter statements(db());
    QTest::mouseClick(screen().saveButton(), Qt::LeftButton);

    const std::vector<JournalEntry> stored = entries();
    ASSERT_EQ(stored.size(), 1u);
    const JournalEntry& e = stored[0];
    EXPECT_EQ(e.serialNo, QStringLiteral("000000042"));
    // The entry is its own source, which takes an id known before the insert; the statement counts
    // below rule out a later update.
    EXPECT_EQ(e.sourceId, e.id);
    EXPECT_EQ(e.sourceType, QStringLiteral("Manual"));
    EXPECT_EQ(e.type, QStringLiteral("cash_transfer"));
    EXPECT_EQ(e.note, QStringLiteral("إيداع البنك"));
    EXPECT_EQ(e.userName, QStringLiteral("سلمى"));
    ASSERT_EQ(e.lines.size(), 2u);
    EXPECT_EQ(e.lines[0].accountNo, QStringLiteral("1221"));
    EXPECT_DOUBLE_EQ(e.lines[0].debit, 250);
    EXPECT_EQ(e.lines[1].accountNo, QStringLiteral("1211"));
    EXPECT_DOUBLE_EQ(e.lines[1].credit, 250);
    // Written once: no second pass to set its source.
    EXPECT_EQ(statements.count(QStringLiteral("INSERT INTO \"journal_entries\"")), 1);
    EXPECT_EQ(statements.count(QStringLiteral("UPDATE \"journal_entries\"")), 0);
    // Entries are the cloud's to keep: what goes up is each account the posting reached, once.
    std::vector<QueuedRow> queued = queuedRows(db());
    // New rows stand at the end of the queue, so what is left are those of this save.
    queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(queuedBefore));
    QStringList reached;
    for (const QueuedRow& row : queued) {
        EXPECT_EQ(row.tableName, QStringLiteral("accounts"));
        reached << row.recordId;
    }
    reached.sort();
    // The posting climbs from both accounts to the root: 1211, 121, 12, 1 and 1221, 122, 12, 1.
    // The two paths meet at 12, and 12 and 1 must be queued once, which leaves six rows and not
    // eight. The queue's order doesn't matter, hence the sort.
    EXPECT_EQ(reached, (QStringList{"acc-1", "acc-12", "acc-121", "acc-1211", "acc-122", "acc-1221"}));

    // 250 leaves 1211 and its parent 121, from 1000 to 750, and arrives in 1221 and 122. Their
    // common parents lose and gain the same sum and stay at 1000.
    const std::pair<const char*, double> balances[] = {{"1221", 250}, {"122", 250}, {"1211", 750},
                                                       {"121", 750},  {"12", 1000}, {"1", 1000}};
    for (const auto& [no, expected] : balances) EXPECT_DOUBLE_EQ(balanceOf(no), expected) << no;
    EXPECT_EQ(service().counters().getCurrentJournalEntryNo(), QStringLiteral("000000043"));

    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).join(u'\n').contains(QStringLiteral("تم حفظ القيد #000000042")));
    // Reset for the next one, the kind kept.
    EXPECT_TRUE(screen().chip(Kind::Transfer)->isChecked());
    EXPECT_FALSE(screen().fromPicker()->value());
    EXPECT_TRUE(screen().fromPicker()->field()->text().isEmpty());
    EXPECT_EQ(screen().amountField()->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(screen().noteField()->toPlainText().isEmpty());
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    EXPECT_TRUE(screen().previewBadge()->text().contains(QStringLiteral("#000000043")));
}

TEST_F(QuickVoucherScreenTest, CompoundLinesSaveOnlyWhenEveryLineIsWholeAndTheSidesBalance)
{
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    QTest::mouseClick(screen().chip(Kind::Compound), Qt::LeftButton);
    ASSERT_TRUE(screen().compoundCard()->isVisible());
    EXPECT_FALSE(screen().savePrintButton()->isVisible());
    ASSERT_EQ(screen().compoundLineCount(), 2);
    // Two blank lines differ by 0.00 and still don't count as balanced: equal sides are not enough
    // without an amount.
    EXPECT_TRUE(screen().badgeLabel()->text().contains(QStringLiteral("فرق")));
    EXPECT_TRUE(screen().badgeLabel()->text().contains(QStringLiteral("0.00")));
    EXPECT_EQ(screen().previewTexts(), QStringList{QStringLiteral("لم يتم إدخال بنود بعد")});
    // An entry needs two sides, so with two lines neither can be removed, and the button says why.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(screen().lineRemove(i)->isEnabled());
        EXPECT_EQ(screen().lineRemove(i)->toolTip(), QStringLiteral("الحد الأدنى بندين"));
    }

    pick(screen().linePicker(0), QStringLiteral("51801"));
    typeAmount(screen().lineDebit(0), QStringLiteral("100"));
    pick(screen().linePicker(1), QStringLiteral("1211"));
    typeAmount(screen().lineCredit(1), QStringLiteral("100"));
    EXPECT_TRUE(screen().badgeLabel()->text().contains(QStringLiteral("متوازن")));
    EXPECT_TRUE(screen().saveButton()->isEnabled());

    // A third, empty line holds the save back until it goes.
    QTest::mouseClick(screen().addLineButton(), Qt::LeftButton);
    ASSERT_EQ(screen().compoundLineCount(), 3);
    // The blank line adds nothing to either side, so the badge stays balanced while Save is held
    // back. Balance and whole lines are two separate conditions, and Save needs both.
    EXPECT_TRUE(screen().badgeLabel()->text().contains(QStringLiteral("متوازن")));
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    EXPECT_EQ(screen().lineRemove(2)->toolTip(), QStringLiteral("حذف"));
    // Amounts on both sides of one line block too; the typed side clears the other.
    typeAmount(screen().lineCredit(0), QStringLiteral("5"));
    // Typing a credit of 5 empties the debit of 100 in the same line, so the sides are 0 against
    // 105 and Save stays off.
    EXPECT_TRUE(screen().lineDebit(0)->text().isEmpty());
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    typeAmount(screen().lineDebit(0), QStringLiteral("100"));
    EXPECT_TRUE(screen().lineCredit(0)->text().isEmpty());
    // With the debit typed back in, the blank line is the last thing in the way; without it Save
    // comes on.
    QTest::mouseClick(screen().lineRemove(2), Qt::LeftButton);
    ASSERT_EQ(screen().compoundLineCount(), 2);
    ASSERT_TRUE(screen().saveButton()->isEnabled());

    QTest::mouseClick(screen().saveButton(), Qt::LeftButton);
    const std::vector<JournalEntry> stored = entries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, QStringLiteral("manual"));
    EXPECT_EQ(stored[0].sourceId, stored[0].id);
    ASSERT_EQ(stored[0].lines.size(), 2u);
    EXPECT_EQ(stored[0].lines[0].accountNo, QStringLiteral("51801"));
    EXPECT_DOUBLE_EQ(stored[0].lines[0].debit, 100);
    EXPECT_EQ(stored[0].lines[1].accountNo, QStringLiteral("1211"));
    EXPECT_DOUBLE_EQ(stored[0].lines[1].credit, 100);
    // 1000 less the 100 credited leaves 900, and the same 100 is debited to 51801.
    EXPECT_DOUBLE_EQ(balanceOf("1211"), 900);
    EXPECT_DOUBLE_EQ(balanceOf("51801"), 100);
    EXPECT_EQ(screen().compoundLineCount(), 2);
    EXPECT_FALSE(screen().linePicker(0)->value());
}

TEST_F(QuickVoucherScreenTest, WhatTheSimpleFormRefusesAndWarnsOf)
{
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    pick(screen().fromPicker(), QStringLiteral("1211"));
    // The same account on both sides, with an amount that would be fine by itself, so it's the
    // account that blocks.
    pick(screen().toPicker(), QStringLiteral("1211"));
    typeAmount(screen().amountField(), QStringLiteral("10"));
    EXPECT_TRUE(screen().sameAccountHint()->isVisible());
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    EXPECT_FALSE(screen().savePrintButton()->isEnabled());

    pick(screen().toPicker(), QStringLiteral("1221"));  // typed over the chosen label
    ASSERT_EQ(screen().draft().to->accountNo, QStringLiteral("1221"));
    EXPECT_FALSE(screen().sameAccountHint()->isVisible());
    // Over the source's balance: a warning that does not block.
    typeAmount(screen().amountField(), QStringLiteral("1000.01"));
    // 1211 holds 1000.00, so 1000.01 is one cent too much.
    EXPECT_TRUE(screen().balanceHint()->isVisible());
    EXPECT_TRUE(screen().saveButton()->isEnabled());
    // A text that is no amount blocks and is not read as another number.
    typeAmount(screen().amountField(), QStringLiteral("1,5"));
    // Read as 1.5 or as 15 it could be saved as a sum the user didn't mean, so Save is off
    // instead.
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    // Zero is a number and is still refused: an entry needs an amount.
    typeAmount(screen().amountField(), QStringLiteral("0"));
    EXPECT_FALSE(screen().saveButton()->isEnabled());
    EXPECT_EQ(count("journal_entries"), 0);
}

// At 1366 × 768 the form keeps its place while it is filled: the balance chips, the hints
// and the refusals come and go without moving Save; every refused amount says why, in
// the page's Arabic.
TEST_F(QuickVoucherScreenTest, TheFormKeepsItsPlaceAndEveryRefusedAmountSaysWhy)
{
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    window().setGeometry(QRect(QPoint(0, 0), kScreen));
    QTest::qWait(100);
    // Where Save stands in the window, measured against its place on the empty form after each
    // change.
    const auto saveAt = [this] { return screen().saveButton()->mapTo(&window(), QPoint(0, 0)); };
    const QPoint start = saveAt();
    // A click and single keys, so that the field goes through focus and each half-typed text.
    // Selecting all first makes the new text replace the old one, and the short wait lets the
    // layout settle before Save is measured.
    const auto typeByMouse = [this](NumberField* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::qWait(20);
    };
    pick(screen().fromPicker(), QStringLiteral("1211"));
    QTest::qWait(50);
    EXPECT_EQ(saveAt(), start) << "the source's balance chip";
    // The chosen account's "✕" is drawn with the pointer away from it.
    QTest::mouseMove(&window(), QPoint(5, kScreen.height() - 5));
    QTest::qWait(50);
    // Taken from what is shown on the screen, because the button could exist and be enabled and
    // yet not have its mark painted.
    const QImage clear = shownOnScreen(screen().fromPicker()->clearButton());
    ASSERT_FALSE(clear.isNull());
    // Counts the dark pixels, those with a grey value under 180. More than 5 are asked for, so a
    // stray pixel or two doesn't pass for the mark.
    int ink = 0;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x) ink += qGray(clear.pixel(x, y)) < 180;
    EXPECT_GT(ink, 5) << "the clear mark is drawn only under the pointer";
    pick(screen().toPicker(), QStringLiteral("1211"));
    QTest::qWait(50);
    EXPECT_TRUE(screen().sameAccountHint()->isVisible());
    EXPECT_EQ(saveAt(), start) << "the same-account hint";
    pick(screen().toPicker(), QStringLiteral("1221"));
    typeByMouse(screen().amountField(), QStringLiteral("1000.01"));
    EXPECT_TRUE(screen().balanceHint()->isVisible());
    EXPECT_EQ(saveAt(), start) << "the over-balance hint";

    const KitTexts& ar = KitTexts::arabic();
    const NumberRule rule = NumberRule::amount();
    // Each text fails in its own way: below zero, an exponent that isn't read as a number, a
    // comma, and a number above the rule's limit.
    const struct {
        const char* typed;
        NumberFault fault;
    } refused[] = {{"-5", NumberFault::NegativeRefused}, {"1e15", NumberFault::NotANumber},
                   {"1,5", NumberFault::GroupingMark}, {"1000000000", NumberFault::TooLarge}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        typeByMouse(screen().amountField(), QString::fromLatin1(r.typed));
        EXPECT_TRUE(screen().amountFaultLabel()->isVisible());
        EXPECT_EQ(screen().amountFaultLabel()->text(), numberFaultText(r.fault, rule, ar));
        EXPECT_FALSE(screen().saveButton()->isEnabled());
        EXPECT_EQ(saveAt(), start);
        // Without an amount each line keeps its side: the account paid into is debited.
        EXPECT_EQ(screen().previewTexts(),
                  (QStringList{QStringLiteral("DR|1221 — بنك النيل|0.00"), QStringLiteral("CR|1211 — الخزينة|0.00")}));
        if (r.fault == NumberFault::GroupingMark) {
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("quick-voucher-refused"), QStringLiteral("ar")));
        }
    }
    typeByMouse(screen().amountField(), QStringLiteral("25"));
    EXPECT_FALSE(screen().amountFaultLabel()->isVisible());
    EXPECT_TRUE(screen().saveButton()->isEnabled());
    EXPECT_EQ(saveAt(), start);
    EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("quick-voucher-filled"), QStringLiteral("ar")));
    // The note starts at the right, as the screen reads.
    QTest::mouseClick(screen().noteField()->viewport(), Qt::LeftButton);
    typeText(screen().noteField(), QStringLiteral("تحويل إلى البنك"));
    // The text has to begin within 12 pixels of the reading side. The second check keeps a
    // negative result, which would also be under 12, from passing.
    EXPECT_LE(raggedStart(screen().noteField(), Qt::RightToLeft), 12);
    EXPECT_GE(raggedStart(screen().noteField(), Qt::RightToLeft), 0);

    // A compound line says it too.
    QTest::mouseClick(screen().chip(Kind::Compound), Qt::LeftButton);
    typeByMouse(screen().lineDebit(0), QStringLiteral("1,5"));
    EXPECT_TRUE(screen().linesFaultLabel()->isVisible());
    EXPECT_EQ(screen().linesFaultLabel()->text(), numberFaultText(NumberFault::GroupingMark, rule, ar));
    typeByMouse(screen().lineDebit(0), QStringLiteral("1.5"));
    EXPECT_FALSE(screen().linesFaultLabel()->isVisible());
    EXPECT_EQ(count("journal_entries"), 0);
}

// An amount typed before the accounts: Save and "Save and print" wait and say why, in
// the page's Arabic whatever the interface language, on the display at 1366 × 768; the
// preview keeps its notice; a lone CR line keeps its tag one line high; a heading's
// number or a text left unchosen in a picker is named.
TEST_F(QuickVoucherScreenTest, ASaveThatWaitsSaysWhyInBothLanguages)
{
    // Added once, ahead of the loop: both passes open a new window for the same user.
    const User keeper = addUser(QStringLiteral("سلمى"), QStringLiteral("salma"), QStringLiteral("pw12"), {QStringLiteral("bonds")});
    const QuickVoucherTexts& s = QuickVoucherTexts::arabic();
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        openAt1366(keeper, code);
        ASSERT_NE(m_screen, nullptr);
        QTest::qWait(100);
        QLabel* reason = screen().saveReasonLabel();
        // Read off the display: wholly on the screen, every word of the text painted (the
        // words of an Arabic line come in the screen's order, right to left).
        const auto shows = [&](const QString& text) {
            EXPECT_FALSE(shownOnScreen(reason).isNull());
            // Splits at anything that isn't a letter or a digit, so punctuation, the ⓘ sign and
            // direction marks don't take part in the comparison.
            static const QRegularExpression between(QStringLiteral("[^\\p{L}\\p{N}]+"));
            const QStringList painted = paintedLines(reason).join(QLatin1Char(' ')).split(between, Qt::SkipEmptyParts);
            for (const QString& word : text.split(between, Qt::SkipEmptyParts))
                if (!painted.contains(word)) return false;
            return true;
        };

        typeAmount(screen().amountField(), QStringLiteral("250"));
        QTest::qWait(50);
        EXPECT_FALSE(screen().saveButton()->isEnabled());
        EXPECT_FALSE(screen().savePrintButton()->isEnabled());
        ASSERT_TRUE(reason->isVisible());
        EXPECT_TRUE(shows(s.chooseBothAccounts())) << paintedLines(reason).join(QLatin1Char('|')).toStdString();
        // The reason is on both buttons as a tooltip as well as in the label.
        EXPECT_EQ(screen().savePrintButton()->toolTip(), s.chooseBothAccounts());
        EXPECT_EQ(screen().saveButton()->toolTip(), s.chooseBothAccounts());
        EXPECT_EQ(screen().previewTexts(), QStringList{s.previewChoose()});
        // A click on the disabled button must do nothing, and the count shows that no entry was
        // stored.
        QTest::mouseClick(screen().savePrintButton(), Qt::LeftButton);
        EXPECT_EQ(count("journal_entries"), 0);

        // Only "From": its CR line alone keeps its tag one line high.
        pick(screen().fromPicker(), QStringLiteral("1211"));
        QTest::qWait(50);
        EXPECT_EQ(screen().previewTexts(), QStringList{QStringLiteral("CR|1211 — الخزينة|250.00")});
        // The tag is found by its text among the visible labels; with one line in the preview
        // there is one CR to find.
        QLabel* tag = nullptr;
        for (QLabel* label : screen().findChildren<QLabel*>())
            if (label->text() == QStringLiteral("CR") && label->isVisible()) tag = label;
        ASSERT_NE(tag, nullptr);
        // One line high means no taller than its own size hint, with a pixel to spare; a lone line
        // in the preview leaves room in which the tag could be stretched.
        EXPECT_LE(tag->height(), tag->sizeHint().height() + 1);
        EXPECT_TRUE(shows(s.chooseBothAccounts()));

        // A heading's number typed into "To" and left there.
        const QPoint saveAt = screen().saveButton()->mapTo(&window(), QPoint(0, 0));
        screen().toPicker()->field()->setFocus();
        QTest::keyClicks(screen().toPicker()->field(), QStringLiteral("122"));
        // Escape leaves the text in the field without an account being chosen, which is the state
        // under test. pick() isn't used here, as it would choose one.
        QTest::keyClick(screen().toPicker()->field(), Qt::Key_Escape);
        QTest::qWait(50);
        EXPECT_FALSE(screen().draft().to);
        // The label wraps the number in direction marks so that it reads correctly inside Arabic;
        // the painted check below goes without them, because shows() splits them away.
        EXPECT_EQ(reason->text(), QStringLiteral("ⓘ  ") + s.headingAccountFormat().arg(isolated(QStringLiteral("122"), true)));
        EXPECT_TRUE(shows(s.headingAccountFormat().arg(QStringLiteral("122"))))
            << paintedLines(reason).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(screen().saveButton()->mapTo(&window(), QPoint(0, 0)), saveAt);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("quick-voucher-waiting"), QString::fromLatin1(code)));
        // A text that names no account.
        screen().toPicker()->field()->selectAll();
        QTest::keyClicks(screen().toPicker()->field(), QStringLiteral("zz"));
        QTest::keyClick(screen().toPicker()->field(), Qt::Key_Escape);
        // 122 exists but is a heading above 1221, while zz is no account at all, so the two get
        // different messages.
        EXPECT_TRUE(reason->text().contains(s.noAccountChosenFormat().arg(isolated(QStringLiteral("zz"), true))))
            << reason->text().toStdString();

        // Both accounts: Save goes, and nothing is said.
        pick(screen().toPicker(), QStringLiteral("1221"));
        EXPECT_TRUE(screen().saveButton()->isEnabled());
        EXPECT_TRUE(screen().savePrintButton()->isEnabled());
        EXPECT_FALSE(reason->isVisible());
        EXPECT_TRUE(screen().saveButton()->toolTip().isEmpty());
        EXPECT_EQ(screen().saveButton()->mapTo(&window(), QPoint(0, 0)), saveAt);
        // Closes this pass's window, and with it the labels and pickers the pointers above lead
        // to, before the next pass opens its own.
        m_window.reset();
    }
}

TEST_F(QuickVoucherScreenTest, ChangingKindDropsOnlyTheAccountsTheNewKindDoesNotTake)
{
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    QTest::mouseClick(screen().chip(Kind::Receipt), Qt::LeftButton);
    pick(screen().fromPicker(), QStringLiteral("12501"));  // customer
    pick(screen().toPicker(), QStringLiteral("1211"));     // cash
    QTest::mouseClick(screen().chip(Kind::Payment), Qt::LeftButton);
    // A payment doesn't take a customer as its source nor cash as its destination, so both sides
    // are emptied.
    EXPECT_FALSE(screen().draft().from);
    EXPECT_FALSE(screen().draft().to);

    QTest::mouseClick(screen().chip(Kind::Receipt), Qt::LeftButton);
    pick(screen().fromPicker(), QStringLiteral("12801"));  // budget: in both source sets
    QTest::mouseClick(screen().chip(Kind::Payment), Qt::LeftButton);
    ASSERT_TRUE(screen().draft().from);
    EXPECT_EQ(screen().draft().from->accountNo, QStringLiteral("12801"));
    EXPECT_EQ(screen().fromPicker()->value()->accountNo, QStringLiteral("12801"));
}

TEST_F(QuickVoucherScreenTest, AFailingPrinterLeavesOneStoredEntryAndAFreshForm)
{
    usePrimaryPrinter();
    // Set before the save, so the one print job of this test fails.
    printer.fails = true;
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    pick(screen().fromPicker(), QStringLiteral("1211"));
    pick(screen().toPicker(), QStringLiteral("1221"));
    typeAmount(screen().amountField(), QStringLiteral("250"));
    QTest::mouseClick(screen().savePrintButton(), Qt::LeftButton);

    // Checked without a wait: the entry is stored and the form cleared before the outcome of the
    // print is known.
    EXPECT_EQ(count("journal_entries"), 1);
    EXPECT_EQ(count("bonds"), 0);
    EXPECT_FALSE(screen().fromPicker()->value());
    const QString failed = QStringLiteral("تم حفظ القيد #000000042؛ فشلت الطباعة");
    // The print result arrives later. Its message must give the stored number, so the user can
    // tell that the voucher needn't be entered again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return floating(FloatingMessage::Kind::Error).join(u'\n').contains(failed); }, 10000));
    EXPECT_EQ(printer.printed().size(), 1);
    // The failure neither removes the entry nor stores it again.
    EXPECT_EQ(count("journal_entries"), 1);
}

TEST_F(QuickVoucherScreenTest, APrintedVoucherCarriesTheStoredSerialAndItsAccounts)
{
    usePrimaryPrinter();
    ASSERT_NE(openAs({QStringLiteral("bonds")}), nullptr);
    pick(screen().fromPicker(), QStringLiteral("1211"));
    pick(screen().toPicker(), QStringLiteral("1221"));
    typeAmount(screen().amountField(), QStringLiteral("250"));
    QTest::mouseClick(screen().savePrintButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !floating(FloatingMessage::Kind::Success).isEmpty(); }, 10000));
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).join(u'\n').contains(QStringLiteral("تم حفظ القيد #000000042")));
    ASSERT_EQ(printer.printed().size(), 1);
    // Kept beside the screenshots, to be rendered and read.
    QFile::remove(QDir(test::screenshotDir()).filePath(QStringLiteral("voucher-transfer.pdf")));
    // QFile::copy() doesn't overwrite, so the copy of an earlier run has to be removed first.
    QFile::copy(printer.printed().front(), QDir(test::screenshotDir()).filePath(QStringLiteral("voucher-transfer.pdf")));
    const PdfProbe pdf = PdfProbe::fromFile(printer.printed().front());
    ASSERT_TRUE(pdf.ok());
    for (const QString& part : {QStringLiteral("000000042"), QStringLiteral("250.00")})
        EXPECT_TRUE(PdfProbe::reads(pdf.text(), part)) << part.toStdString() << "\n" << pdf.text().toStdString();
}

TEST_F(QuickVoucherScreenTest, AReceiptKeeperPostsOnlyIncomingKindsAndAForcedTransferStoresNothing)
{
    ASSERT_NE(openAs({QStringLiteral("catch_receipt")}), nullptr);
    QStringList enabled;
    // Collected in the order of voucherKinds(), so the comparison below checks that order too.
    for (const VoucherKindDef& def : voucherKinds())
        if (screen().chip(def.kind)->isEnabled()) enabled << def.typeCode;
    EXPECT_EQ(enabled, (QStringList{"customer_payment", "cash_in"}));
    EXPECT_TRUE(screen().chip(Kind::Receipt)->isChecked());

    // The chip is disabled for this user, so the kind is set by a direct call. This checks that
    // saving asks for the right itself and doesn't lean on the chip.
    screen().selectKind(Kind::Transfer);
    pick(screen().fromPicker(), QStringLiteral("1211"));
    pick(screen().toPicker(), QStringLiteral("1221"));
    typeAmount(screen().amountField(), QStringLiteral("250"));
    // Taken after the form is filled and just before the save. A digest also catches a changed
    // row, which a count would miss.
    const auto before = digestTables(db());
    QTest::mouseClick(screen().saveButton(), Qt::LeftButton);
    EXPECT_EQ(screen().errorText(), QStringLiteral("ليس لديك صلاحية لهذا الإجراء"));
    EXPECT_EQ(digestTables(db()), before);
    // The form keeps what was typed.
    EXPECT_EQ(screen().draft().amountCents, 25000);
    ASSERT_TRUE(screen().draft().from);
}

TEST(QuickVoucherDraftRules, TheBalanceWarningReadsTheSourceBySide)
{
    struct Case {
        const char* type;
        double balance;
        long long amountCents;
        bool warns;
    };
    // A debtor account warns past what it holds, any other past its balance's size.
    const Case cases[] = {{"debtor", -50, 1, true},        {"debtor", 100, 10000, false}, {"debtor", 100, 10001, true},
                          {"creditor", -50, 5000, false},  {"creditor", -50, 5001, true}, {"creditor", 50, 5001, true}};
    // 100.00 is 10000 cents: that much from a debtor account holding 100 is fine and 10001 warns.
    // A debtor at -50 holds nothing, so one cent warns. For the creditor the sign is dropped: at
    // -50 and at 50 the limit is 5000 cents, and 5001 warns.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.balance) + " " + std::to_string(c.amountCents));
        QuickVoucherDraft d;
        d.from = Account{.id = QStringLiteral("a"), .type = QString::fromLatin1(c.type), .balance = c.balance};
        d.amountCents = c.amountCents;
        EXPECT_EQ(d.amountExceedsBalance(), c.warns);
    }
}

// The window's frame (title, window controls, user strip) reads as the interface
// language does, also after a switch while the page is open; the Arabic form below it
// reads right to left in both.
TEST_F(QuickVoucherScreenTest, TheFrameFollowsTheLanguageAndTheArabicFormReadsRightToLeft)
{
    const User keeper = addUser(QStringLiteral("سلمى"), QStringLiteral("salma"), QStringLiteral("pw12"), {QStringLiteral("bonds")});
    for (const char* opened : {"en", "ar"}) {
        SCOPED_TRACE(opened);
        openAt1366(keeper, opened);
        ASSERT_NE(m_screen, nullptr);
        auto* frame = screen().findChild<TitleBar*>();
        ASSERT_NE(frame, nullptr);
        // The language the page was opened in comes first, then the other one, so the second round
        // is a switch with the page open.
        for (const char* code : {opened, QLatin1String(opened) == QLatin1String("en") ? "ar" : "en"}) {
            SCOPED_TRACE(std::string("now ") + code);
            app().setLocale(QString::fromLatin1(code));
            QTest::qWait(50);
            const bool arabic = QLatin1String(code) == QLatin1String("ar");
            const int middle = window().width() / 2;
            // The middle of a widget in window coordinates, which makes left and right comparable
            // across the frame and the form.
            const auto xOf = [&](QWidget* w) { return w->mapTo(&window(), QPoint(w->width() / 2, 0)).x(); };
            EXPECT_EQ(frame->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // The window controls at the end of the frame, the back control at its start.
            EXPECT_EQ(xOf(frame->maximizeButton()) > middle, !arabic);
            // Compared with !arabic, one line covers both languages: back is left of the middle in
            // English and not in Arabic.
            EXPECT_EQ(xOf(frame->backButton()) < middle, !arabic);
            EXPECT_EQ(xOf(frame->languagePill()) > middle, !arabic);
            // The form: the first kind at the right, "from" right of "to".
            EXPECT_GT(xOf(screen().chip(Kind::Transfer)), xOf(screen().chip(Kind::Compound)));
            EXPECT_GT(xOf(screen().fromPicker()), xOf(screen().toPicker()));
            EXPECT_EQ(screen().fromPicker()->layoutDirection(), Qt::RightToLeft);
        }
        m_window.reset();
    }
}

TEST_F(QuickVoucherScreenTest, TheRouteOpensForAnyVoucherRoleOnly)
{
    // Neither right is for vouchers, so the push is refused and openAs() gives none.
    EXPECT_EQ(openAs({QStringLiteral("sell"), QStringLiteral("customers")}), nullptr);
}

}  // namespace
}  // namespace korval::test
