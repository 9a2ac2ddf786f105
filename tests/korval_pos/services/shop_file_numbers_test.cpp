// Document numbers are never given twice by a shop file put back from a copy, and nothing
// is said saved into a shop file removed while the application runs.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/shop_file_preparation.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/buy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace korval::test {
namespace {

class ShopFileNumbersTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
    }
    static Sell teaSale()
    {
        const SellItem line{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                            .unitName = QStringLiteral("Piece"), .qty = 1, .price = 10, .tax = 1.5};
        return Sell{.type = QStringLiteral("Cash"), .cash = 11.5, .total = 11.5, .items = {line}, .createdAt = DateTime::now()};
    }
    static Buy teaPurchase()
    {
        return Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile"), .type = QStringLiteral("Cash"),
                   .cash = 60, .total = 60,
                   .items = {BuyItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                     .unit = QStringLiteral("tea-piece"), .qty = 10, .price = 6}},
                   .createdAt = DateTime::now()};
    }
    static Bond pettyVoucher()
    {
        return Bond{.fromAccount = standardAccountId(QStringLiteral("12101")), .toAccount = standardAccountId(QStringLiteral("541")),
                    .type = QStringLiteral("manual"), .price = 4.25, .createdAt = DateTime::now()};
    }
    JournalEntry manualEntry()
    {
        const auto line = [](const char* no, double debit, double credit) {
            return JournalEntryLine{.accountId = standardAccountId(QLatin1String(no)), .accountNo = QLatin1String(no),
                                    .accountName = QLatin1String(no), .debit = debit, .credit = credit};
        };
        return JournalEntry{.serialNo = service().counters().getCurrentJournalEntryNo(), .createdAt = DateTime::now(),
                            .date = DateTime::now(), .type = QStringLiteral("manual"), .sourceType = QStringLiteral("Manual"),
                            .lines = {line("541", 3, 0), line("12101", 0, 3)}};
    }
    QString sell()
    {
        const Outcome<Sell> sold = service().salesHelper->createSale(keeper, teaSale());
        EXPECT_TRUE(sold);
        return sold ? sold->invoiceNo : QString();
    }
    void removeBeside(const QString& pattern, const QString& except = {})
    {
        QDir dir = QFileInfo(dbPath()).dir();
        for (const QString& name : dir.entryList({pattern}, QDir::Files))
            if (except.isEmpty() || !name.endsWith(except)) dir.remove(name);
    }

    const User keeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("buy"), QStringLiteral("purchases"),
                                QStringLiteral("bonds"), QStringLiteral("settingsManage")}};
};

// Sales 1 to 5, a sound copy made after the third, a voucher and an entry after it; the
// file then lost in each way a copy comes back: restored before opening (a damaged file,
// a deleted one), restored by the settings user from inside, or an older copy carried on
// with. The next sale is number 6, and the next voucher and entry follow the last given.
TEST_F(ShopFileNumbersTest, AFilePutBackFromACopyNeverGivesANumberTwice)
{
    struct Case {
        const char* name;
        std::function<void(const QString& copy)> lose;  // the file closed, then lost
        FileHealth::Choice answer;
        bool fromInside = false;
    };
    const Case cases[] = {
        {"cut short, restored",
         [this](const QString&) {
             QFile f(dbPath());
             ASSERT_TRUE(f.resize(f.size() - 3 * 4096));
         },
         FileHealth::Choice::RestoreBackup},
        {"deleted, restored", [this](const QString&) { removeBeside(QStringLiteral("tolva.db*"), QStringLiteral("-health")); },
         FileHealth::Choice::RestoreBackup},
        {"older copy carried on with",
         [this](const QString& copy) {
             removeBeside(QStringLiteral("tolva.db*"), QStringLiteral("-health"));
             ASSERT_TRUE(QFile::copy(copy, dbPath()));
         },
         FileHealth::Choice::CarryOn},
        {"restored from inside", nullptr, FileHealth::Choice::RestoreBackup, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.reset();
        removeBeside(QStringLiteral("tolva*"));
        openService();
        openServiceWithDevice();
        seedStandardChart(service());
        addTea();
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(sell(), QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')));
        const QString copy = ShopFileCopies::write(db(), QStringLiteral("daily"));
        for (int n = 4; n <= 5; ++n) EXPECT_EQ(sell(), QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')));
        const Outcome<Bond> voucher = service().bondHelper->createBond(keeper, pettyVoucher());
        ASSERT_TRUE(voucher);
        const Outcome<JournalEntry> entry = service().journalEntryHelper->createJournalEntry(keeper, manualEntry());
        ASSERT_TRUE(entry);
        const QString lastBond = storedCounter("currentBond");
        const QString lastEntry = entry->serialNo;

        if (c.fromInside) {
            const Outcome<QString> restored = service().answerFileProblem(keeper, c.answer);
            ASSERT_TRUE(restored);
            EXPECT_EQ(*restored, copy);
            m_service.reset();  // the application starts again after a restore
        } else {
            m_service.reset();
            c.lose(copy);
            prepareShopFile(dbPath(), [](PrepareStep) {});
            EXPECT_THROW(openService(), ShopFileLostHistory);
            m_service.reset();
            const Outcome<QString> answered = DatabaseService::answerBeforeOpening(dbPath(), c.answer);
            ASSERT_TRUE(answered);
        }
        openService();
        EXPECT_EQ(rowCount("sales"), 3);  // the copy's
        EXPECT_EQ(sell(), QStringLiteral("000000006"));
        const Outcome<Bond> nextVoucher = service().bondHelper->createBond(keeper, pettyVoucher());
        ASSERT_TRUE(nextVoucher);
        EXPECT_GT(storedCounter("currentBond").toLongLong(), lastBond.toLongLong());
        const Outcome<JournalEntry> nextEntry = service().journalEntryHelper->createJournalEntry(keeper, manualEntry());
        ASSERT_TRUE(nextEntry);
        EXPECT_GT(nextEntry->serialNo.toLongLong(), lastEntry.toLongLong());
        // Raised once: the record no longer asks for it, and later numbers go on from there.
        openService();
        EXPECT_TRUE(FileHealth(dbPath(), QDateTime::currentDateTimeUtc()).countersFloor().isEmpty());
        EXPECT_EQ(sell(), QStringLiteral("000000007"));
        m_service.reset();
    }
}

// The shop file removed while the application runs: the next document of every kind is
// refused, said plainly in both languages, and nothing is written to the unlinked file;
// at the next start the record still says the file held data, and the missing file is
// asked about instead of a new one being made.
TEST_F(ShopFileNumbersTest, AFileRemovedWhileOpenRefusesEveryDocumentAndIsAskedAboutAtTheNextStart)
{
    EXPECT_EQ(sell(), QStringLiteral("000000001"));
    // As "rm tolva.db*" leaves it, the record beside included.
    removeBeside(QStringLiteral("tolva.db*"));
    ASSERT_TRUE(db().fileMoved());
    const QString before = snapshot();
    const WordedRefusal gone{{RefusalCode::ShopFileReplaced, {}},
                             QStringLiteral("The shop file was removed or replaced while the application was running; "
                                            "nothing was saved. Restart the application."),
                             QStringLiteral("حُذف ملف المتجر أو استُبدل أثناء عمل البرنامج؛ لم يُحفظ شيء. أعد تشغيل البرنامج.")};
    const struct {
        const char* door;
        std::function<Refusals()> write;
    } doors[] = {
        {"a sale", [&] { return service().salesHelper->createSale(keeper, teaSale()).refusals(); }},
        {"a purchase", [&] { return service().purchaseHelper->createPurchase(keeper, teaPurchase()).refusals(); }},
        {"a voucher", [&] { return service().bondHelper->createBond(keeper, pettyVoucher()).refusals(); }},
        {"a journal entry", [&] { return service().journalEntryHelper->createJournalEntry(keeper, manualEntry()).refusals(); }},
    };
    for (const auto& d : doors) {
        SCOPED_TRACE(d.door);
        expectRefusals(d.write(), {gone});
        EXPECT_EQ(snapshot(), before);
    }
    // Any other write's transaction is refused as well.
    EXPECT_THROW(SqliteDatabase::Transaction tx(db()), ShopFileGone);
    EXPECT_FALSE(QFile::exists(dbPath()));

    m_service.reset();
    EXPECT_FALSE(QFile::exists(dbPath()));
    prepareShopFile(dbPath(), [](PrepareStep) {});
    try {
        openService();
        FAIL() << "a new shop file was made";
    } catch (const ShopFileLostHistory& lost) {
        EXPECT_EQ(lost.problem(), FileHealth::Problem::Missing);
    }
    EXPECT_FALSE(QFile::exists(dbPath()));
}

}  // namespace
}  // namespace korval::test
