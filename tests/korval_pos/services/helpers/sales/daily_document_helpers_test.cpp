// Price previews and purchase orders: daily numbering, a document with its lines
// stored and removed as one, and the failures that must leave nothing half-written.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

// Compile-time adapter that lets one typed test body drive the preview helper. The tests reach
// everything that differs between the two documents through these static names, so OrderKind must
// offer the same names with matching signatures. The table and column names end up in raw SQL and
// must match the schema exactly.
struct PreviewKind {
    using Helper = PricePreviewHelper;
    using Doc = PricePreview;
    using Line = PricePreviewItem;
    // Opens each document number, followed by the day and a counter, as in PV-20250301-0001.
    static inline const QString prefix = QStringLiteral("PV-");
    static inline const QString header = QStringLiteral("price_previews");
    static inline const QString lines = QStringLiteral("price_preview_items");
    static inline const QString numberColumn = QStringLiteral("previewNo");
    static inline const QString parentColumn = QStringLiteral("previewId");
    // The tests append the database's own message to this text, giving "Error creating preview:
    // line refused", so the colon and the trailing space matter.
    static inline const QString createError = QStringLiteral("Error creating preview: ");
    static inline const QString deleteError = QStringLiteral("Error deleting preview: ");
    static inline const QString role = QStringLiteral("sell");
    // Must stay below role: static members defined in one class are initialised in the order they
    // are written, and this initialiser reads role.
    static inline const User actor{.id = QStringLiteral("user1"), .roles = {role}};
    static Helper& helper(DatabaseService& s) { return *s.pricePreviewHelper; }
    // Hands out a mutable reference so that a test can preset a number as well as read it. A const
    // document does not bind here, which is why the tests keep stored results in non-const locals.
    static QString& number(Doc& d) { return d.previewNo; }
    static const QString& parent(const Line& l) { return l.previewId; }
    static QString& parent(Line& l) { return l.previewId; }
    // Takes the helper first and the user last, the reverse of the helper's own order, so that the
    // permitted actor can be the default and only the role test has to name another user.
    static Outcome<Doc> create(Helper& h, const Doc& d, const User& u = actor) { return h.createPreview(u, d); }
    static std::optional<Doc> find(Helper& h, const QString& id) { return h.findPreview(id); }
    static std::vector<Doc> findMany(Helper& h, const Filter& f) { return h.findPreviews(f); }
    static Outcome<Done> remove(Helper& h, const QString& id, const User& u = actor) { return h.deletePreview(u, id); }
    static QString next(Helper& h) { return h.getNextPreviewNumber(); }
};

// Counterpart of PreviewKind for purchase orders. A member added to one and used in a typed test
// has to be added here too, or the suite no longer compiles for both kinds.
struct OrderKind {
    using Helper = PurchaseOrderHelper;
    using Doc = PurchaseOrder;
    using Line = PurchaseOrderItem;
    static inline const QString prefix = QStringLiteral("PO-");
    static inline const QString header = QStringLiteral("purchase_orders");
    static inline const QString lines = QStringLiteral("purchase_order_items");
    static inline const QString numberColumn = QStringLiteral("orderNo");
    static inline const QString parentColumn = QStringLiteral("orderId");
    static inline const QString createError = QStringLiteral("Error creating purchase order: ");
    static inline const QString deleteError = QStringLiteral("Error deleting purchase order: ");
    // The role test compares this value with "buy" to choose a role the outsider may hold, so a
    // change here has to be carried over there.
    static inline const QString role = QStringLiteral("buy");
    static inline const User actor{.id = QStringLiteral("user1"), .roles = {role}};
    static Helper& helper(DatabaseService& s) { return *s.purchaseOrderHelper; }
    static QString& number(Doc& d) { return d.orderNo; }
    static const QString& parent(const Line& l) { return l.orderId; }
    static QString& parent(Line& l) { return l.orderId; }
    static Outcome<Doc> create(Helper& h, const Doc& d, const User& u = actor) { return h.createOrder(u, d); }
    static std::optional<Doc> find(Helper& h, const QString& id) { return h.findOrder(id); }
    static std::vector<Doc> findMany(Helper& h, const Filter& f) { return h.findOrders(f); }
    static Outcome<Done> remove(Helper& h, const QString& id, const User& u = actor) { return h.deleteOrder(u, id); }
    static QString next(Helper& h) { return h.getNextOrderNumber(); }
};

// Builds a local time, by default noon, well away from the midnight at which the numbering starts
// again. The result is dereferenced unchecked, so the arguments must form a real date and time.
DateTime at(int y, int m, int d, int hh = 12, int mm = 0, int s = 0, int ms = 0)
{
    return *DateTime::local(y, m, d, hh, mm, s, ms);
}

// Instantiated once per kind. Because the base class of a typed test depends on the type
// parameter, the test bodies must reach these members through this->.
template <class Kind>
class DailyDocumentTest : public ServiceFixture {
protected:
    using Doc = typename Kind::Doc;
    using Line = typename Kind::Line;

    void SetUp() override
    {
        // Has to run first, since setNow reaches the helper through the fixture's service.
        ServiceFixture::SetUp();
        setNow(at(2025, 3, 1));
    }

    typename Kind::Helper& helper() { return Kind::helper(service()); }
    void setNow(DateTime now)
    {
        // Captures the time by value, so the clock stays valid after this call returns and stands
        // still until the next setNow.
        helper().setClock([now] { return now; });
    }

    // Only the item and quantity vary. The tax of 1.5 is 15 percent of the price of 10 for a
    // single unit and is not scaled by qty. Neither an id nor a parent is set, so a test that
    // needs one fills it in itself.
    static Line line(const QString& item, double qty)
    {
        Line l;
        l.item = item;
        l.name = QStringLiteral("صنف ") + item;
        l.unit = QStringLiteral("u1");
        l.unitName = QStringLiteral("حبة");
        l.qty = qty;
        l.price = 10;
        l.tax = 1.5;
        l.taxPerc = 15;
        return l;
    }

    // The total is a fixed 11.5, one line's 10 plus 1.5, whatever lines are passed. createdAt is
    // separate from the helper's clock: it drives sorting and filtering, while the clock supplies
    // the date in the number.
    static Doc document(std::vector<Line> lines = {}, DateTime createdAt = at(2025, 3, 1))
    {
        Doc d;
        d.user = QStringLiteral("user1");
        d.userName = QStringLiteral("Cashier");
        d.total = 11.5;
        d.createdAt = createdAt;
        d.items = std::move(lines);
        return d;
    }

    Doc created(const Doc& d)
    {
        Outcome<Doc> stored = Kind::create(helper(), d);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded
        // here and an empty document returned. Tests that go on to use the id should expect it to
        // be unset in that case.
        EXPECT_TRUE(stored);
        return stored ? *stored : Doc{};
    }

    long long rows(const QString& table)
    {
        // COUNT(*) without grouping yields one row even for an empty table, so the result can be
        // dereferenced. The table name is joined into the SQL and must come from the kind's
        // constants.
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->at("n").template get<long long>();
    }

    // Goes around the helper, which would draw its own number, so that a test can plant gaps,
    // other days or odd prefixes. Only a header is written, without lines.
    void insertHeader(const QString& number)
    {
        Json row = document().toMap();
        row[ss(Kind::numberColumn)] = jText(number);
        db().insert(Kind::header, row);
    }
};

using Kinds = ::testing::Types<PreviewKind, OrderKind>;
TYPED_TEST_SUITE(DailyDocumentTest, Kinds);

TYPED_TEST(DailyDocumentTest, NumbersRunWithinTheDayAndStartAgainAfterMidnight)
{
    const QString day1 = TypeParam::prefix + QStringLiteral("20250301-");
    const QString day2 = TypeParam::prefix + QStringLiteral("20250302-");
    // Asking for the next number does not reserve it: the first document stored below still
    // receives 0001.
    EXPECT_EQ(TypeParam::next(this->helper()), day1 + QStringLiteral("0001"));

    // The last millisecond of the day still belongs to 1 March.
    this->setNow(at(2025, 3, 1, 23, 59, 59, 999));
    auto carried = this->document();
    TypeParam::number(carried) = day1 + QStringLiteral("0777");  // drawn anew, never kept
    QStringList numbers;
    for (const auto& d : {this->document(), carried, this->document()}) {
        auto stored = this->created(d);
        numbers << TypeParam::number(stored);
    }
    EXPECT_EQ(numbers, QStringList({day1 + "0001", day1 + "0002", day1 + "0003"}));

    // Exactly midnight starts a new count. The documents below still carry a createdAt of 1 March,
    // so the new date in their numbers can only come from the clock.
    this->setNow(at(2025, 3, 2, 0, 0, 0));
    EXPECT_EQ(TypeParam::next(this->helper()), day2 + QStringLiteral("0001"));
    auto first = this->created(this->document());
    EXPECT_EQ(TypeParam::number(first), day2 + QStringLiteral("0001"));
    EXPECT_EQ(TypeParam::next(this->helper()), day2 + QStringLiteral("0002"));
}

TYPED_TEST(DailyDocumentTest, TheSequenceCountsOnPastNineThousandNineHundredNinetyNine)
{
    const QString day = TypeParam::prefix + QStringLiteral("20250301-");
    // The gap between 0005 and 9999 tells the highest number apart from a row count: counting the
    // day's two rows would give 0003, while the highest plus one gives 10000. Four digits are thus
    // a minimum width and not a limit.
    this->insertHeader(day + QStringLiteral("0005"));
    this->insertHeader(day + QStringLiteral("9999"));
    // Neither another day nor the lower-case form of the prefix counts.
    this->insertHeader(TypeParam::prefix + QStringLiteral("20250302-12000"));
    // SQLite's LIKE ignores ASCII case by default, so a plain LIKE on the prefix would match this
    // row and continue at 50001.
    this->insertHeader(TypeParam::prefix.toLower() + QStringLiteral("20250301-50000"));

    auto tenThousandth = this->created(this->document());
    EXPECT_EQ(TypeParam::number(tenThousandth), day + QStringLiteral("10000"));
    // Text order would put "...-9999" after "...-10000" and repeat 10000.
    EXPECT_EQ(TypeParam::next(this->helper()), day + QStringLiteral("10001"));
}

TYPED_TEST(DailyDocumentTest, LinesAreStoredUnderTheNewHeaderInTheirOrder)
{
    // This line arrives with an id of its own and a foreign parent. The id must survive, while the
    // parent must be replaced by the new header's id.
    auto stale = this->line(QStringLiteral("i1"), 2);
    stale.id = QStringLiteral("line-1");
    TypeParam::parent(stale) = QStringLiteral("someone-else");
    const auto input = this->document({stale, this->line(QStringLiteral("i2"), 3), this->line(QStringLiteral("i3"), 1)});

    auto stored = this->created(input);
    EXPECT_FALSE(input.id);  // the caller's record keeps its empty id
    ASSERT_TRUE(stored.id);
    // Fatal, because the checks below index three lines.
    ASSERT_EQ(stored.items.size(), 3u);
    EXPECT_EQ(stored.items[0].id, QStringLiteral("line-1"));
    // A line that came without an id is given one on saving.
    EXPECT_TRUE(stored.items[1].id);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TypeParam::parent(stored.items[i]), *stored.id);
        EXPECT_EQ(stored.items[i].item, input.items[i].item);
        EXPECT_EQ(stored.items[i].qty, input.items[i].qty);
    }
    EXPECT_EQ(TypeParam::find(this->helper(), *stored.id), stored);
    EXPECT_FALSE(TypeParam::find(this->helper(), QStringLiteral("unknown")));
}

TYPED_TEST(DailyDocumentTest, ListsAreNewestFirstWithTheirLinesAndFollowTheFilter)
{
    // The three are stored as 1, 20 and 10 February, so neither insertion order nor its reverse
    // matches the expected 20, 10, 1. Their numbers all carry 1 March, the clock's day.
    auto older = this->created(this->document({this->line(QStringLiteral("a"), 1)}, at(2025, 2, 1)));
    auto newer = this->created(
        this->document({this->line(QStringLiteral("b"), 1), this->line(QStringLiteral("c"), 2)}, at(2025, 2, 20)));
    auto bare = this->created(this->document({}, at(2025, 2, 10)));

    const auto all = TypeParam::findMany(this->helper(), {});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], newer);
    EXPECT_EQ(all[1], bare);
    EXPECT_EQ(all[2], older);
    EXPECT_EQ(all[0].items.size(), 2u);
    EXPECT_TRUE(all[1].items.empty());

    // The cutoff of noon on 15 February is bound as ISO text. It drops the document of the 20th
    // and leaves those of the 10th and the 1st, still newest first.
    const auto some = TypeParam::findMany(this->helper(), Filter{"createdAt < ?", {jText(at(2025, 2, 15).toIso())}});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].id, bare.id);
}

TYPED_TEST(DailyDocumentTest, AFailedCreateLeavesNothingStoredAndLogsTheError)
{
    // The trigger touches only the lines table and only the item 'boom', so the header and the
    // 'ok' line are not refused themselves. The zero counts below therefore depend on the whole
    // create being undone.
    this->db().executeScript(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON %1 WHEN NEW.item = 'boom' "
                                            "BEGIN SELECT RAISE(ABORT, 'line refused'); END;")
                                 .arg(TypeParam::lines));
    LogCapture log;
    const auto result = TypeParam::create(
        this->helper(), this->document({this->line(QStringLiteral("ok"), 1), this->line(QStringLiteral("boom"), 1)}));
    // The database error comes back as a failed outcome and not as an exception; its text is found
    // in the log.
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains(TypeParam::createError + QStringLiteral("line refused"))) << ss(log.lines().join("\n"));
    EXPECT_EQ(this->rows(TypeParam::header), 0);
    EXPECT_EQ(this->rows(TypeParam::lines), 0);
    // The number was not used up.
    EXPECT_EQ(TypeParam::next(this->helper()), TypeParam::prefix + QStringLiteral("20250301-0001"));
}

TYPED_TEST(DailyDocumentTest, DeleteRemovesTheLinesThenTheHeader)
{
    // A header may only go once its lines are gone.
    this->db().executeScript(
        QStringLiteral("CREATE TRIGGER lines_first BEFORE DELETE ON %1 WHEN EXISTS (SELECT 1 FROM %2 WHERE %3 = OLD.id) "
                       "BEGIN SELECT RAISE(ABORT, 'lines still there'); END;")
            .arg(TypeParam::header, TypeParam::lines, TypeParam::parentColumn));
    // Both documents are stored while the trigger is in place, since it acts on deletes only. The
    // second one shows that a delete is limited to the lines of its own header.
    auto gone = this->created(this->document({this->line(QStringLiteral("a"), 1), this->line(QStringLiteral("b"), 2)}));
    auto kept = this->created(this->document({this->line(QStringLiteral("c"), 1)}));

    EXPECT_TRUE(TypeParam::remove(this->helper(), *gone.id));
    EXPECT_FALSE(TypeParam::find(this->helper(), *gone.id));
    EXPECT_EQ(this->rows(TypeParam::header), 1);
    EXPECT_EQ(TypeParam::find(this->helper(), *kept.id), kept);

    // An unknown id changes nothing and still reports success.
    EXPECT_TRUE(TypeParam::remove(this->helper(), QStringLiteral("unknown")));
    EXPECT_EQ(this->rows(TypeParam::lines), 1);
}

TYPED_TEST(DailyDocumentTest, AFailedDeleteKeepsTheLines)
{
    // Stored before the trigger exists. As lines are deleted before their header, they are already
    // gone when the header is refused, and only a rollback can make the document compare equal
    // again at the end.
    auto doc = this->created(this->document({this->line(QStringLiteral("a"), 1), this->line(QStringLiteral("b"), 2)}));
    this->db().executeScript(QStringLiteral("CREATE TRIGGER keep_header BEFORE DELETE ON %1 "
                                            "BEGIN SELECT RAISE(ABORT, 'header kept'); END;")
                                 .arg(TypeParam::header));
    LogCapture log;
    EXPECT_FALSE(TypeParam::remove(this->helper(), *doc.id));
    EXPECT_TRUE(log.contains(TypeParam::deleteError + QStringLiteral("header kept")));
    EXPECT_EQ(TypeParam::find(this->helper(), *doc.id), doc);
}

TYPED_TEST(DailyDocumentTest, OnlyTheRoleOfItsScreenSavesAndDeletes)
{
    const auto kept = this->created(this->document({this->line(QStringLiteral("a"), 1)}));
    // Picks the other document's role, so that being allowed to sell does not let a user save
    // purchase orders, or the reverse.
    const QString otherRole = TypeParam::role == QLatin1String("buy") ? QStringLiteral("sell") : QStringLiteral("buy");
    const User outsider{.id = QStringLiteral("user2"), .roles = {otherRole, QStringLiteral("reports")}};
    const Refusals missing{{RefusalCode::MissingRole, {TypeParam::role}}};
    // Read before the refused calls and compared afterwards, which shows that a refused create
    // uses up no number. With one document stored it ends in 0002.
    const QString next = TypeParam::next(this->helper());

    EXPECT_EQ(TypeParam::create(this->helper(), this->document({this->line(QStringLiteral("b"), 1)}), outsider)
                  .refusals(),
              missing);
    EXPECT_EQ(TypeParam::remove(this->helper(), *kept.id, outsider).refusals(), missing);
    EXPECT_EQ(this->rows(TypeParam::header), 1);
    EXPECT_EQ(this->rows(TypeParam::lines), 1);
    EXPECT_EQ(TypeParam::find(this->helper(), *kept.id), kept);
    EXPECT_EQ(TypeParam::next(this->helper()), next);

    // The same delete succeeds for the default actor, so the refusal above was due to the role
    // alone.
    EXPECT_TRUE(TypeParam::remove(this->helper(), *kept.id));
    EXPECT_EQ(this->rows(TypeParam::header), 0);
}

// Not typed, because its test needs both helpers side by side in one database.
class PreviewsAndOrdersTest : public ServiceFixture {};

TEST_F(PreviewsAndOrdersTest, PreviewsAndOrdersAreNumberedApartAndNeitherIsQueuedForUpload)
{
    PricePreview preview;
    preview.user = preview.userName = QStringLiteral("u");
    PurchaseOrder order;
    order.user = order.userName = QStringLiteral("u");
    const DateTime now = at(2025, 7, 9);
    // Each helper keeps its own clock, so both have to be set for the numbers to share a day.
    service().pricePreviewHelper->setClock([now] { return now; });
    service().purchaseOrderHelper->setClock([now] { return now; });
    const QString today = QStringLiteral("20250709");

    const auto storedPreview = service().pricePreviewHelper->createPreview(PreviewKind::actor, preview);
    const auto storedOrder = service().purchaseOrderHelper->createOrder(OrderKind::actor, order);
    ASSERT_TRUE(storedPreview && storedOrder);
    EXPECT_EQ(storedPreview->previewNo, QStringLiteral("PV-") + today + QStringLiteral("-0001"));
    // Also 0001, although a preview was stored just before on the same day: the two sequences do
    // not share a counter.
    EXPECT_EQ(storedOrder->orderNo, QStringLiteral("PO-") + today + QStringLiteral("-0001"));
    EXPECT_TRUE(queuedRows(db()).empty());
}

}  // namespace
}  // namespace korval::test
