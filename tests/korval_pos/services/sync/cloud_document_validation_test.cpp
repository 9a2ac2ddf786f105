// Cloud documents are checked before they touch the ledger or the trade tables, on
// every road in: a pushed "action" and a pulled table alike. A refused document stores
// nothing and leaves one entry, with its table and id, in the sync log.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/sync/action_handler.h"
#include "korval_pos/services/sync/cloud_document_validator.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/bond.h"
#include "test_fixtures/standard_chart.h"

#include "cloud_stand_in.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <limits>

namespace korval::test {
namespace {

// Amounts are taken as JSON and not as double, so that a case can send text such as "NaN" or
// "100.004". The account number is turned into the id that the seeded chart uses.
Json line(const QString& accountNo, const Json& debit, const Json& credit)
{
    return Json{{"accountId", ss(standardAccountId(accountNo))}, {"debit", debit}, {"credit", credit}};
}

Json entry(const char* id, Json lines)
{
    return Json{{"_id", id}, {"serialNo", "000000007"}, {"type", "Manual"}, {"lines", std::move(lines)}};
}

class CloudDocumentValidationTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
    }
    // Looks at the table directly, so a document counts as stored only if its row was really
    // written.
    bool stored(const QString& table, const QString& id)
    {
        return db().queryOne(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE id = ?"), {jText(id)})
            .has_value();
    }
    // Entries of the sync log that refuse this table's document.
    int refusals(const QString& table, const QString& id)
    {
        // The id is followed by a colon in the pattern, so an id that is the beginning of a longer
        // one does not match the longer one's entries.
        return readFile(m_dir.filePath(QStringLiteral("logs/sync_errors.log")))
            .count(QStringLiteral("Refused cloud document ") + table + u'/' + id + QStringLiteral(": "));
    }
    double balance(const char* accountNo)
    {
        return db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo})
            ->at("balance")
            .get<double>();
    }
};

TEST_F(CloudDocumentValidationTest, PushedDocumentsThatDoNotHoldAreRefusedWithOneLogEntry)
{
    const double inf = std::numeric_limits<double>::infinity();
    // One character over the limit, so 10,001; the accepted text further down has exactly 10,000.
    const QString longName(CloudDocumentValidator::kMaxTextLength + 1, u'x');
    struct Case {
        const char* name;
        const char* type;
        const char* table;
        Json document;
    };
    // Several entries balance on purpose, so that only the rule under test can refuse them: -5
    // against -5, infinity against infinity, 0 against 0 on a single line, and 100 against 100
    // within one line.
    const std::vector<Case> refused = {
        {"debit 100, credit 1", "journal_entry", "journal_entries",
         entry("je-1", {line("12101", 100, 0), line("421", 0, 1)})},
        {"debit \"NaN\"", "journal_entry", "journal_entries",
         entry("je-2", {line("12101", "NaN", 0), line("421", 0, 0)})},
        {"negative amounts", "journal_entry", "journal_entries",
         entry("je-3", {line("12101", -5, 0), line("421", 0, -5)})},
        {"infinite debit", "journal_entry", "journal_entries",
         entry("je-4", {line("12101", inf, 0), line("421", 0, inf)})},
        {"unknown account", "journal_entry", "journal_entries",
         entry("je-5", {Json{{"accountId", "nope"}, {"debit", 10}, {"credit", 0}}, line("421", 0, 10)})},
        {"a cent apart", "journal_entry", "journal_entries",
         entry("je-6", {line("12101", 100.01, 0), line("421", 0, 100)})},
        // What the journal refuses of its own entries, refused from the cloud too.
        {"no lines", "journal_entry", "journal_entries", entry("je-7", Json::array())},
        {"a single line", "journal_entry", "journal_entries", entry("je-8", {line("12101", 0, 0)})},
        {"one line, debit equal to credit", "journal_entry", "journal_entries",
         entry("je-9", {line("12101", 100, 100)})},
        {"purchase total \"NaN\"", "purchase", "purchases", Json{{"_id", "p-1"}, {"total", "NaN"}}},
        {"purchase line of -3", "purchase", "purchases",
         Json{{"_id", "p-2"}, {"total", 10}, {"items", Json::array({Json{{"_id", "pl-1"}, {"qty", -3}, {"price", 5}}})}}},
        {"voucher price \"Infinity\"", "bond", "bonds", Json{{"_id", "b-1"}, {"serialNo", "1"}, {"price", "Infinity"}}},
        {"name of 10,001 characters", "item", "items", Json{{"_id", "i-1"}, {"name", ss(longName)}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const QString id = qs(c.document["_id"].get<std::string>());
        // A document that fails the checks is not an error for the caller: apply returns normally,
        // and the log entry is the only trace of it.
        EXPECT_NO_THROW(ActionHandler(service().syncService->stores()).apply(QString::fromLatin1(c.type), QStringLiteral("create"), c.document));
        EXPECT_FALSE(stored(QString::fromLatin1(c.table), id));
        EXPECT_EQ(refusals(QString::fromLatin1(c.table), id), 1);
    }
    // A refused entry must leave nothing partial behind, neither lines without their entry nor a
    // balance that has already moved.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM journal_entry_lines"))->at("n"), 0);
    EXPECT_EQ(balance("12101"), 0.0);

    // What holds goes in: balanced to the cent (amounts as text too), 10,000 characters
    // of Arabic text (20,000 bytes).
    ActionHandler(service().syncService->stores()).apply(QStringLiteral("journal_entry"), QStringLiteral("create"),
                                   entry("je-ok", {line("12101", "100.004", 0), line("421", 0, 100)}));
    EXPECT_TRUE(stored(QStringLiteral("journal_entries"), QStringLiteral("je-ok")));
    // 100.004 and 100 are the same amount to the cent and pass, while je-6 with 100.01 is a whole
    // cent off. The amount is posted as sent, not rounded to 100.
    EXPECT_EQ(balance("12101"), 100.004);
    // This letter takes two bytes in UTF-8, so the text would be refused if the limit counted
    // bytes instead of characters.
    const QString arabic(CloudDocumentValidator::kMaxTextLength, QChar(0x0639));
    ActionHandler(service().syncService->stores()).apply(QStringLiteral("category"), QStringLiteral("create"),
                                   Json{{"_id", "c-1"}, {"name", ss(arabic)}});
    EXPECT_TRUE(stored(QStringLiteral("categories"), QStringLiteral("c-1")));
    EXPECT_EQ(refusals(QStringLiteral("journal_entries"), QStringLiteral("je-ok")), 0);
}

TEST_F(CloudDocumentValidationTest, PulledDocumentsThatDoNotHoldAreLeftOutOfTheTable)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start()) << cloud.error().toStdString();
    const QString uuid = cloud.firstDeviceUuid();
    QNetworkAccessManager network;
    // Sends one document as the device and gives back the HTTP status. The status is read before
    // deleteLater, which hands the reply over to the event loop for deletion.
    const auto post = [&](const char* table, const Json& document) {
        QNetworkRequest request(QUrl(cloud.baseUrl().toString() + QStringLiteral("/sync/") + QLatin1String(table)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("device-id", uuid.toUtf8());
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(dumpJson(document)));
        waitUntil([&] { return reply->isFinished(); }, 10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    // Two pieces at 5 going back make -10, which agrees with the totals below. The same line is
    // refused in a Sale and kept in a Return, so the type alone decides.
    const Json saleLine = Json{{"_id", "sl-1"}, {"qty", -2}, {"price", 5}};
    const auto voucher = [](const char* id, const Json& price) {
        Json doc = Bond{.id = QString::fromLatin1(id), .serialNo = QStringLiteral("000000001"), .price = 1}.toServerUpdate();
        // Set after conversion because the model's price is a number and could not carry text such
        // as "-Infinity".
        doc["price"] = price;
        return doc;
    };
    struct Case {
        const char* table;
        Json document;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"sales", Json{{"_id", "s-nan"}, {"type", "Sale"}, {"cash", "NaN"}, {"total", 10}}, false},
        {"sales", Json{{"_id", "s-neg"}, {"type", "Sale"}, {"total", -10}, {"items", Json::array({saleLine})}}, false},
        {"sales", Json{{"_id", "s-ret"}, {"type", "Return"}, {"total", -10}, {"items", Json::array({saleLine})}}, true},
        {"purchases", Json{{"_id", "p-nan"}, {"total", "NaN"}}, false},
        {"purchases", Json{{"_id", "p-ok"}, {"total", "12.5"}}, true},
        {"bonds", voucher("b-inf", "-Infinity"), false},
        {"bonds", voucher("b-ok", 12.5), true},
    };
    // The cloud has to accept the bad documents as well. Otherwise they would never be pulled, and
    // their absence would prove nothing about the checks on this side.
    for (const Case& c : cases) ASSERT_EQ(post(c.table, c.document), 201) << c.document.dump();

    openServiceFor(cloud.baseUrl().toString(), uuid);
    for (const char* table : {"sales", "purchases", "bonds"}) {
        std::optional<bool> pulled;
        // The result arrives later through the callback. The optional keeps "not finished yet"
        // apart from "finished and failed", which a plain bool could not.
        service().syncService->recoverDataFromServer(QString::fromLatin1(table), [&](bool ok) { pulled = ok; }, 1);
        ASSERT_TRUE(waitUntil([&] { return pulled.has_value(); }, 20000)) << table;
        // A refused document does not fail the pull: the table counts as recovered, and the valid
        // documents beside it are stored.
        EXPECT_TRUE(*pulled) << table;
    }
    for (const Case& c : cases) {
        const QString id = qs(c.document["_id"].get<std::string>());
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(stored(QString::fromLatin1(c.table), id), c.kept);
        // Also checks the other direction: a document that was kept must have no entry in the log.
        EXPECT_EQ(refusals(QString::fromLatin1(c.table), id), c.kept ? 0 : 1);
    }
}

}  // namespace
}  // namespace korval::test
