// A list screen's query value read through data access: the search, the sorts with
// their tie-breaker, the days, the caller's own conditions and the pages, on a real
// SQLite file.
#include "../service_fixture.h"

#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_shared/utils/bson_id.h"

namespace korval::test {
namespace {

// Reads a small table of 25 documents through DataAccessHelper and compares each page, its order
// and its total with ids worked out by hand. listSql joins a list's shape, a query and a base
// condition into one ListSql, and DocHelper::list uses its filter both for the rows and for the
// count. A Doc holds just the id, which is enough to show what matched and in which order. The
// second test puts similar queries to the user list of the real service.
struct Doc {
    QString id;
    static Doc fromMap(const Json& row) { return {qs(row["id"].get<std::string>())}; }
};

const ListShape kDocs{.searched = {likeOn("name"), likeOn("customer")},
                      .nameColumn = SqlText("name"),
                      .amountColumn = SqlText("total"),
                      .dateColumn = SqlText("createdAt")};
// A list that has no amounts.
const ListShape kNamesOnly{.searched = {likeOn("name")}, .nameColumn = SqlText("name")};

class DocHelper : public DataAccessHelper {
public:
    using DataAccessHelper::DataAccessHelper;
    ListPage<Doc> list(const ListShape& shape, const ListQuery& query, const Filter& base)
    {
        const ListSql sql = listSql(shape, query, base);
        // The count takes the filter without the page, so the total does not depend on the page
        // asked for: page 3 shows one row and page 5 none, and both report 25.
        return {toRecords<Doc>(selectRows(QStringLiteral("docs"), sql.filter, sql.page)),
                countRows(QStringLiteral("docs"), sql.filter)};
    }
};

class ListQuerySqlTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
        db().executeScript(QStringLiteral("CREATE TABLE docs (id TEXT PRIMARY KEY, name TEXT, customer TEXT, type TEXT,"
                                          " total REAL, createdAt TEXT);"));
        // d01 … d25, one a day from 1 March 2026 at 18:30; every fifth is "Tea"; the
        // amounts fall as the ids rise, but for d25, the largest.
        for (int i = 1; i <= 25; ++i) {
            // Two-digit padding makes text order the same as number order; unpadded, "Item 10"
            // would sort before "Item 2".
            const QString name = i % 5 == 0 ? QStringLiteral("Tea") : i == 7 ? QStringLiteral("50% off") : QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
            // Odd rows are cash and even ones returns, so of the Tea rows 5, 15 and 25 are cash,
            // 10 and 20 returns. Amounts fall from 250 for d01 to 20 for d24, then d25 has 1000,
            // which keeps amount order apart from date order.
            db().insert(QStringLiteral("docs"),
                        Json{{"id", ss(docId(i))},
                             {"name", ss(name)},
                             {"customer", i == 4 ? "Teashop" : "Walk-in"},
                             {"type", i % 2 == 0 ? "return" : "cash"},
                             {"total", i == 25 ? 1000.0 : (26 - i) * 10.0},
                             {"createdAt", ss(DateTime::local(2026, 3, i, 18, 30)->toIso())}});
        }
        helper = std::make_unique<DocHelper>(db(), service().databaseListener.get());
    }
    static QString docId(int i) { return QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')); }
    // Keeps the order of the numbers given, so an expectation built here checks the sort as well
    // as the match.
    static QStringList ids(std::initializer_list<int> numbers)
    {
        QStringList out;
        for (int n : numbers) out << docId(n);
        return out;
    }
    std::unique_ptr<DocHelper> helper;
};

TEST_F(ListQuerySqlTest, EveryPartOfTheQueryNarrowsOrOrdersThePage)
{
    const Filter cash{"type = ?", {"cash"}};
    // Both ends count. The row of the 9th is stamped 18:30, so an upper bound at the start of that
    // day would lose d09.
    const DateRange march5to9{QDate(2026, 3, 5), QDate(2026, 3, 9)};
    const DateRange march1to15{QDate(2026, 3, 1), QDate(2026, 3, 15)};
    struct Case {
        const char* what;
        ListQuery query;
        Filter base;
        QStringList page;
        long long total;
        const ListShape* shape = &kDocs;
    };
    // Pages hold 12 rows unless a case sets pageSize, so page 3 starts after 24 rows and shows d01
    // alone. Equal names follow the direction of the sort: Tea runs 5 to 25 forwards and 25 to 5
    // backwards. A blank is in 19 "Item" names and in "50% off", giving 20; trimmed to nothing it
    // would match all 25. For the list without amounts, sorting by amount anyway would show d25
    // and d01, not d25 and d24.
    const std::vector<Case> cases = {
        {"everything, newest first", {}, {}, ids({25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14}), 25},
        {"the last page", {.page = 3}, {}, ids({1}), 25},
        {"past the last page", {.page = 5}, {}, {}, 25},
        {"a page below the first is the first", {.page = 0, .pageSize = 3}, {}, ids({25, 24, 23}), 25},
        {"a smaller page", {.page = 2, .pageSize = 5}, {}, ids({20, 19, 18, 17, 16}), 25},
        {"oldest first", {.sort = SortChoice::OldestFirst, .pageSize = 3}, {}, ids({1, 2, 3}), 25},
        {"name or customer, any case", {.text = QStringLiteral("TEA")}, {}, ids({25, 20, 15, 10, 5, 4}), 6},
        // The search is one condition beside the caller's: a matching return stays out.
        {"the caller's condition and the search", {.text = QStringLiteral("tea")}, cash, ids({25, 15, 5}), 3},
        {"equal names in id order", {.text = QStringLiteral("tea"), .sort = SortChoice::NameAsc}, {},
         ids({4, 5, 10, 15, 20, 25}), 6},
        {"names backwards", {.sort = SortChoice::NameDesc}, {}, ids({25, 20, 15, 10, 5, 24, 23, 22, 21, 19, 18, 17}), 25},
        {"largest amount first", {.sort = SortChoice::AmountDesc, .pageSize = 4}, {}, ids({25, 1, 2, 3}), 25},
        {"smallest amount first", {.sort = SortChoice::AmountAsc, .pageSize = 4}, {}, ids({24, 23, 22, 21}), 25},
        {"a list without amounts sorts newest first", {.sort = SortChoice::AmountDesc, .pageSize = 2}, {}, ids({25, 24}), 25,
         &kNamesOnly},
        {"the whole last day is in", {.days = march5to9}, {}, ids({9, 8, 7, 6, 5}), 5},
        {"days, search and the caller's condition", {.text = QStringLiteral("tea"), .days = march1to15}, cash, ids({15, 5}), 2},
        // Typed characters match themselves.
        {"a percent sign", {.text = QStringLiteral("%")}, {}, ids({7}), 1},
        {"an underscore", {.text = QStringLiteral("_")}, {}, {}, 0},
        {"a blank is not trimmed away", {.text = QStringLiteral(" "), .pageSize = 3}, {}, ids({24, 23, 22}), 20},
        {"quotes stay text", {.text = QStringLiteral("x' OR '1'='1")}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListPage<Doc> page = helper->list(*c.shape, c.query, c.base);
        QStringList shown;
        for (const Doc& d : page.rows) shown << d.id;
        EXPECT_EQ(shown, c.page);
        EXPECT_EQ(page.total, c.total);
    }
}

TEST_F(ListQuerySqlTest, UsersAreListedByNameOrUserName)
{
    // The first pair is spelled out to fix the element type, and the braced ones convert to it.
    // Two user names carry a real underscore or percent sign, so the searches below can tell a
    // literal match from a wildcard.
    for (const auto& [name, username] : {std::pair{"Amal Hassan", "amal"}, {"Omar", "o_m"}, {"Sara", "sara%"}, {"Amal", "amal2"}}) {
        User user;
        user.id = BsonId::generate();
        user.name = QString::fromUtf8(name);
        user.username = QString::fromUtf8(username);
        user.password = QStringLiteral("x");
        ASSERT_TRUE(service().userHelper->createUser(User{.roles = {QStringLiteral("userManage")}}, user));
    }
    const auto names = [&](const ListQuery& q) {
        QStringList out;
        for (const User& u : service().userHelper->listUsers(q).rows) out << u.name;
        return out;
    };
    EXPECT_EQ(names({.text = QStringLiteral("amal"), .sort = SortChoice::NameAsc}), (QStringList{"Amal", "Amal Hassan"}));
    EXPECT_EQ(names({.text = QStringLiteral("_")}), QStringList{"Omar"});
    EXPECT_EQ(names({.text = QStringLiteral("%"), .sort = SortChoice::NameDesc}), QStringList{"Sara"});
    // The total counts the four users created above, not the three on the page, so it also shows
    // that the file started without users.
    EXPECT_EQ(service().userHelper->listUsers({.pageSize = 3}).total, 4);
    EXPECT_EQ(names({.sort = SortChoice::NameAsc, .page = 2, .pageSize = 3}), QStringList{"Sara"});
}

}  // namespace
}  // namespace korval::test
