// The journal list and its entry view over a shop with the standard chart in a real
// database file: entries written as they stand, purchases posted as the store posts
// them, driven with the mouse.
#include "../painted_text.h"
#include "../screenshot_support.h"
#include "../screen_pixels.h"
#include "../shell_fixture.h"
#include "../../widgets/list_table_probe.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/screens/finance/journal_entries_screen.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/widgets/accounts/journal_entry_view.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/list_empty_state.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_shared/utils/value_readers.h"
#include "test_fixtures/standard_chart.h"

#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace korval::test {
namespace {

using JournalColumn = JournalEntriesScreen::Column;

// Puts entries into the database and reads back what the journal list and the entry view display.
// storeEntry writes rows straight to the tables, while the voucher tests go through the purchase
// helper. open() then stores the language, makes a window, signs the keeper in and pushes a route,
// so its first load sees what was stored before the call. Loading runs on after a click or a push,
// so tests wait on settled() or on a row count before they read cells. The last test needs no list
// and builds JournalEntryView directly.
class JournalEntriesScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        keeper = addUser(QStringLiteral("Salma Idris"), QStringLiteral("salma"), QStringLiteral("pw"),
                         {QStringLiteral("bonds"), QStringLiteral("buy"), QStringLiteral("purchases")});
    }

    static DateTime march(int day, int hour = 10) { return *DateTime::local(2025, 3, day, hour, 0, 0); }

    // An entry as it stands: serial number `serial`, a debit and a credit of `amount`.
    void storeEntry(int serial, const char* type, const DateTime& date, double amount,
                    const std::optional<QString>& note = std::nullopt)
    {
        // The serial is padded to 24 digits for the id and to 9 for the number, so 7 becomes
        // 000000007 and text order agrees with numeric order.
        const QString id = QStringLiteral("%1").arg(serial, 24, 10, QLatin1Char('0'));
        db().insert(QStringLiteral("journal_entries"),
                    JournalEntry{.id = id, .serialNo = QStringLiteral("%1").arg(serial, 9, 10, QLatin1Char('0')),
                                 .createdAt = date, .date = date, .type = QString::fromLatin1(type),
                                 .user = *keeper.id, .userName = keeper.name, .note = note}
                        .toMap());
        for (const JournalEntryLine& line :
             {JournalEntryLine::debitLine(standardAccountId(QStringLiteral("12101")), QStringLiteral("الخزينة الرئيسية"),
                                          QStringLiteral("12101"), amount),
              JournalEntryLine::creditLine(standardAccountId(QStringLiteral("421")), QStringLiteral("المبيعات"),
                                           QStringLiteral("421"), amount)}) {
            Json row = line.toMap();
            row["journalEntryId"] = ss(id);
            db().insert(QStringLiteral("journal_entry_lines"), row);
        }
    }

    // The locale is stored before the window is made and the user is set before the push, so the
    // screen is built with both in place. A route that leads to another kind of screen gives null,
    // which callers must check.
    JournalEntriesScreen* open(const char* route = "/journal-entries", const char* locale = "en")
    {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(keeper);
        EXPECT_TRUE(navigator().push(QString::fromLatin1(route)));
        auto* screen = topAs<JournalEntriesScreen>();
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(settled(screen));
        }
        return screen;
    }
    // Runs the event loop for up to three seconds until the load ends, and returns true at once
    // when nothing is loading. A failed load counts as settled too, since just the loading flag is
    // read.
    static bool settled(JournalEntriesScreen* s)
    {
        return QTest::qWaitFor([&] { return !s->isLoading(); }, 3000);
    }
    // Opens the chip's menu and clicks the entry with this label.
    static bool choose(MenuChip* chip, const QString& label)
    {
        QTest::mouseClick(chip, Qt::LeftButton);
        QMenu* menu = chip->openMenu();
        // The click position comes from the menu's laid-out geometry, so the menu has to be on
        // screen first.
        if (!menu || !QTest::qWaitForWindowExposed(menu)) return false;
        // The first entry whose text contains the label is taken, so a label must not also be part
        // of an earlier entry's text.
        for (QAction* action : menu->actions())
            if (action->text().contains(label)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return true;
            }
        // No entry matched: an open popup would take the next mouse click for itself.
        menu->close();
        return false;
    }
    // Reads the number cells as displayed, top to bottom, so the result carries Arabic-Indic
    // digits and tells both which rows passed the filters and in what order.
    QStringList serials(JournalEntriesScreen* screen)
    {
        QStringList out;
        for (int row = 0; row < static_cast<int>(screen->rows().size()); ++row)
            out << cellText(screen->table(), row, JournalColumn::NumberColumn);
        return out;
    }

    User keeper;
};

TEST_F(JournalEntriesScreenTest, TheTwoHundredNewestOfTwoHundredFiftyInArabicWhateverTheLanguage)
{
    SqliteDatabase::Transaction tx(db());
    // Serial 250 gets no note and the rest an empty one, so the top two rows cover both cases.
    // Days cycle through 1 to 28, so date and number disagree: serial 223 is dated 28 March, a day
    // after serial 250, yet must rank below it.
    for (int serial = 1; serial <= 250; ++serial)
        storeEntry(serial, "manual", march(1 + serial % 28), 10 + serial, serial == 250 ? std::nullopt
                                                                                          : std::optional(QString()));
    tx.commit();
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        auto* screen = open("/journal-entries", locale);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->rows().size(), 200u);
        EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("٢٠٠ قيد"));
        EXPECT_EQ(screen->table()->headerLabels(),
                  (QStringList{"الرقم", "التاريخ", "النوع", "الملاحظة", "المبلغ", "المستخدم", ""}));
        // Serial numbers digit for digit, leading zeros too; the newest first.
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::NumberColumn), QStringLiteral("٠٠٠٠٠٠٢٥٠"));
        // Row 199 is the last of the 200, and 250 - 199 = 51; serials 1 to 50 are left out.
        EXPECT_EQ(cellText(screen->table(), 199, JournalColumn::NumberColumn), QStringLiteral("٠٠٠٠٠٠٠٥١"));
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::TypeColumn), QStringLiteral("قيد يدوي"));
        // The amount is 10 + 250, and the day below is 1 + 250 % 28 = 27. Unlike the serial
        // numbers, amounts and dates keep Latin digits.
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::AmountColumn), QStringLiteral("260.00"));
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::DateColumn), QStringLiteral("2025-03-27"));
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::UserColumn), QStringLiteral("Salma Idris"));
        // No note is a dash; an empty note an empty cell.
        EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::NoteColumn), QStringLiteral("—"));
        EXPECT_EQ(cellText(screen->table(), 1, JournalColumn::NoteColumn), QString());
        navigator().pop();
    }
}

TEST_F(JournalEntriesScreenTest, APurchasesVouchersAreListedAndOpenWithTheirTwoLines)
{
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled) VALUES ('tea', 'شاي', 'tea-box', 0, 0, 0);"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
    // 150 in cash and 90.5 electronically make up the 240.5 of the single box. Each portion
    // becomes a voucher of its own, which is why one purchase gives two rows below.
    ASSERT_TRUE(service().purchaseHelper->createPurchase(
        keeper, Buy{.supplier = QStringLiteral("s"), .supplierName = QStringLiteral("Nile"), .user = *keeper.id,
                    .type = QStringLiteral("Dual"), .cash = 150, .ePayment = 90.5, .total = 240.5,
                    .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                      .unit = QStringLiteral("tea-box"), .qty = 1, .price = 240.5}},
                    .createdAt = DateTime::now()}));
    auto* screen = open("/bonds");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 2u);
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("٢ قيد"));
    EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::TypeColumn), QStringLiteral("شراء"));
    // The electronic portion is listed above the cash one, so row 1 is the row to click for the
    // treasury line.
    EXPECT_EQ(cellText(screen->table(), 0, JournalColumn::AmountColumn), QStringLiteral("90.50"));
    EXPECT_EQ(cellText(screen->table(), 1, JournalColumn::AmountColumn), QStringLiteral("150.00"));

    // A click on the cash portion opens it: purchases debited, the treasury credited.
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rowCentre(screen->table(), 1));
    // The cast gives null when the top card is of another kind, so this also proves that the click
    // opened an entry.
    auto* view = qobject_cast<JournalEntryView*>(window().context().modals.topCard());
    ASSERT_NE(view, nullptr);
    // A voucher: numbered among the vouchers, not the journal entries.
    EXPECT_TRUE(view->titleLabel()->text().startsWith(QStringLiteral("سند رقم "))) << view->titleLabel()->text().toStdString();
    EXPECT_EQ(view->typeChip()->text(), QStringLiteral("شراء"));
    ASSERT_EQ(view->lineCount(), 2);
    // Each row's texts are account, debit, credit and note. The account number goes on a second
    // line in Arabic-Indic digits, and a missing amount or note is a dash.
    EXPECT_EQ(view->lineTexts(0), (QStringList{"المشتريات\n#٥٤١", "150.00", "—", "—"}));
    EXPECT_EQ(view->lineTexts(1), (QStringList{"الخزينة الرئيسية\n#١٢١٠١", "—", "150.00", "—"}));
    EXPECT_EQ(view->totalDebitLabel()->text(), QStringLiteral("150.00"));
    EXPECT_EQ(view->totalCreditLabel()->text(), QStringLiteral("150.00"));
    EXPECT_EQ(view->balanceChip()->text(), QStringLiteral("✔ متوازن"));
    EXPECT_EQ(view->closeButton()->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 3000));
    EXPECT_EQ(screen->rows().size(), 2u);
}

// A purchase's voucher and a journal entry that carry the same number: the number column
// tells the voucher apart, in both languages, as the display shows the list.
TEST_F(JournalEntriesScreenTest, AVoucherAndAnEntryOfOneNumberReadApart)
{
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled) VALUES ('tea', 'شاي', 'tea-box', 0, 0, 0);"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-box', 'tea', 'Box', 12);"));
    ASSERT_TRUE(service().purchaseHelper->createPurchase(
        keeper, Buy{.supplier = QStringLiteral("s"), .supplierName = QStringLiteral("Nile"), .user = *keeper.id,
                    .type = QStringLiteral("Cash"), .cash = 40, .total = 40,
                    .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("شاي"),
                                      .unit = QStringLiteral("tea-box"), .qty = 1, .price = 40}},
                    .createdAt = DateTime::now()}));
    const QString number = Read::lenientText(*db().queryOne(QStringLiteral("SELECT serialNo FROM bonds LIMIT 1")), "serialNo");
    ASSERT_FALSE(number.isEmpty());
    // One minute older than the voucher, so with the newest first the voucher is row 0 and the
    // entry row 1.
    const DateTime earlier = DateTime::now().addMs(-60 * 1000);
    db().insert(QStringLiteral("journal_entries"),
                JournalEntry{.id = QStringLiteral("0"), .serialNo = number, .createdAt = earlier, .date = earlier,
                             .type = QStringLiteral("sale"), .user = *keeper.id, .userName = keeper.name}
                    .toMap());
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        auto* screen = open("/journal-entries", code);
        ASSERT_NE(screen, nullptr);
        window().setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QTest::qWait(100);
        ASSERT_EQ(screen->rows().size(), 2u);
        const QString voucher = cellText(screen->table(), 0, JournalColumn::NumberColumn);
        const QString entry = cellText(screen->table(), 1, JournalColumn::NumberColumn);
        EXPECT_EQ(entry, arabicIndicDigits(number));
        EXPECT_EQ(voucher, QStringLiteral("سند ") + arabicIndicDigits(number));
        EXPECT_NE(voucher, entry);
        ASSERT_FALSE(shownOnScreen(screen->table()).isNull());
        // A cell's text can be right and still be cut off when drawn, so the prefix is looked for
        // in the painted lines as well.
        EXPECT_TRUE(paintedLines(screen->table()).join(QLatin1Char(' ')).contains(QStringLiteral("سند")));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("journal-voucher-and-entry"), QString::fromLatin1(code)));
    }
}

TEST_F(JournalEntriesScreenTest, TypeAndDaysNarrowTogetherAndTheLastDayCountsToItsEnd)
{
    // The entries sit on both sides of each limit of 10 to 12 March: 1 is an hour before the
    // range, 2 on its first instant, 3 and 4 at 18:00 on the last day, and 5 on the first instant
    // after it. An upper limit at the start of 12 March would lose 3 and 4.
    storeEntry(1, "manual", march(9, 23), 1);
    storeEntry(2, "manual", march(10, 0), 2);
    storeEntry(3, "manual", march(12, 18), 3);
    storeEntry(4, "sale", march(12, 18), 4);
    storeEntry(5, "manual", march(13, 0), 5);
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->clearDaysButton()->isVisible());

    QTest::mouseClick(screen->dateChip(), Qt::LeftButton);
    DateRangePicker* picker = screen->dateChip()->picker();
    ASSERT_NE(picker, nullptr);
    picker->fromEdit()->setDate(QDate(2025, 3, 10));
    picker->toEdit()->setDate(QDate(2025, 3, 12));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // The row count alone could match while a load is still running, so both conditions must hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().size() == 3u && !screen->isLoading(); }, 3000));
    EXPECT_EQ(serials(screen), (QStringList{"٠٠٠٠٠٠٠٠٤", "٠٠٠٠٠٠٠٠٣", "٠٠٠٠٠٠٠٠٢"}));
    EXPECT_TRUE(screen->dateChip()->text().contains(QStringLiteral("2025-03-10 — 2025-03-12")));

    // The type is added to the range still in force: the sale, number 4, drops out, while 1 and 5
    // stay out although they are manual.
    ASSERT_TRUE(choose(screen->typeChip(), QStringLiteral("قيد يدوي")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().size() == 2u && !screen->isLoading(); }, 3000));
    EXPECT_EQ(serials(screen), (QStringList{"٠٠٠٠٠٠٠٠٣", "٠٠٠٠٠٠٠٠٢"}));
    EXPECT_TRUE(screen->typeChip()->shownLabel().contains(QStringLiteral("قيد يدوي")));

    ASSERT_TRUE(choose(screen->typeChip(), QStringLiteral("قيد ختامي")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().empty() && !screen->isLoading(); }, 3000));
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    EXPECT_TRUE(screen->emptyState()->message().startsWith(QStringLiteral("لا توجد قيود يومية")));
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("٠ قيد"));

    // Clearing the days leaves the type filter on, so the list stays empty. The wait watches the
    // button because the row count does not change here.
    QTest::mouseClick(screen->clearDaysButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->clearDaysButton()->isVisible() && !screen->isLoading(); }, 3000));
    ASSERT_TRUE(choose(screen->typeChip(), QStringLiteral("كل الأنواع")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().size() == 5u && !screen->isLoading(); }, 3000));

    ASSERT_TRUE(choose(screen->sortChip(), QStringLiteral("الأقدم أولاً")));
    // serialNo is the stored text, so its digits are Latin here. The empty check comes first
    // because front() on an empty container is undefined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->rows().empty() && screen->rows().front().serialNo == "000000001"; }, 3000));
}

TEST_F(JournalEntriesScreenTest, AFailedLoadKeepsTheListAndSaysSo)
{
    storeEntry(1, "manual", march(1), 1);
    auto* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->rows().size(), 1u);
    db().execute(QStringLiteral("DROP TABLE journal_entry_lines"));
    // With the table dropped this reload fails. The one stored entry is manual, so a successful
    // reload would show one row too, and the error message checked below is what tells the two
    // apart.
    screen->setType(QStringLiteral("manual"));
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Rows);
    QStringList errors;
    for (auto* m : window().findChildren<FloatingMessage*>())
        if (m->kind() == FloatingMessage::Kind::Error) errors << m->text();
    EXPECT_TRUE(errors.contains(QStringLiteral("Error loading data")));
}

TEST_F(JournalEntriesScreenTest, TheEntryViewMarksBalanceDashesAndMissingNumbers)
{
    // Sets both sides freely, zero, negative and NaN included, which a one-sided debit or credit
    // line could not express.
    const auto line = [](const char* name, const char* no, double debit, double credit,
                         std::optional<QString> note = std::nullopt) {
        return JournalEntryLine{.accountNo = QString::fromLatin1(no), .accountName = QString::fromUtf8(name),
                                .debit = debit, .credit = credit, .note = std::move(note)};
    };
    // An empty balance means that the chip and the totals are not checked for that case.
    struct Case {
        const char* name;
        std::optional<QString> note;
        std::vector<JournalEntryLine> lines;
        QString balance;
        QString totalDebit;
        QString totalCredit;
        std::vector<QStringList> rows;
    };
    // The lines also vary their notes and numbers: an unset note is a dash, an empty one an empty
    // cell, and an account without a number shows its name with no second line. The second case
    // shows that a difference of 0.01 already counts as unbalanced.
    const Case cases[] = {
        {"balanced", QStringLiteral("إيجار مارس"), {line("الصندوق", "12101", 150, 0), line("الإيجار", "513", 0, 150, QString())},
         "✔ متوازن", "150.00", "150.00",
         {{"الصندوق\n#١٢١٠١", "150.00", "—", "—"}, {"الإيجار\n#٥١٣", "—", "150.00", ""}}},
        {"a cent apart", QString(), {line("الصندوق", "", 100.01, 0), line("الإيجار", "513", 0, 100)},
         "⚠ غير متوازن", "100.01", "100.00",
         {{"الصندوق", "100.01", "—", "—"}, {"الإيجار\n#٥١٣", "—", "100.00", "—"}}},
        // Totals are what the lines add up to; the cells show only amounts above 0.
        {"nothing above zero", std::nullopt, {line("الصندوق", "12101", 0, 0), line("الإيجار", "513", -5, std::nan(""))},
         QString(), QString(), QString(),
         {{"الصندوق\n#١٢١٠١", "—", "—", "—"}, {"الإيجار\n#٥١٣", "—", "—", "—"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalEntryView view(JournalEntry{.serialNo = QStringLiteral("000000042"), .date = march(5, 14),
                                           .type = QStringLiteral("wip_to_finished"), .userName = QStringLiteral("Salma"),
                                           .note = c.note, .lines = c.lines});
        EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("قيد رقم ٠٠٠٠٠٠٠٤٢"));
        // This type appears as the stored key itself, whereas the manual and purchase types above
        // have Arabic labels.
        EXPECT_EQ(view.typeChip()->text(), QStringLiteral("wip_to_finished"));
        EXPECT_EQ(view.dateLine()->text(), QStringLiteral("2025-03-05 14:00 • Salma"));
        // An empty note gets no line, the same as an unset one, so just the first case has it.
        EXPECT_EQ(view.noteLine() != nullptr, c.note && !c.note->isEmpty());
        // Must hold before the loop, which indexes the expected rows by the view's own line count.
        ASSERT_EQ(view.lineCount(), static_cast<int>(c.rows.size()));
        for (int i = 0; i < view.lineCount(); ++i) EXPECT_EQ(view.lineTexts(i), c.rows[static_cast<std::size_t>(i)]);
        if (!c.balance.isEmpty()) {
            EXPECT_EQ(view.balanceChip()->text(), c.balance);
            EXPECT_EQ(view.totalDebitLabel()->text(), c.totalDebit);
            EXPECT_EQ(view.totalCreditLabel()->text(), c.totalCredit);
        }
    }
}

}  // namespace
}  // namespace korval::test
