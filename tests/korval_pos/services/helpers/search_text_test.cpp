// Every search entry point (the item search, the search dialogs' items of a type, the
// products list, the sales list) over texts a scanner, a paste or a hostile caller can
// send: control characters, a NUL, 100,000 characters, the full-text and LIKE syntax.
// None of them throws, and each finds literally what the text says.
#include "korval_pos/services/service_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sql_filter.h"

namespace korval::test {
namespace {

class SearchTextTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
        // Each good and a sale document whose customer bears the good's English name.
        for (int i = 0; i < int(std::size(kGoods)); ++i) {
            const Item item = seedItem(
                db(), Item{.name = QString::fromUtf8(kGoods[i].name), .nameEn = QString::fromUtf8(kGoods[i].nameEn),
                           .type = QStringLiteral("item"), .taxPerc = 15, .categoryName = QStringLiteral("عام")});
            if (kGoods[i].barcode) {
                seedItemUnit(db(), ItemUnit{.item = *item.id, .name = QStringLiteral("حبة"),
                                            .serialNo = QString::fromLatin1(kGoods[i].barcode), .qty = 1, .price = 5});
            }
            db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, "
                                        "createdAt) VALUES (?, ?, ?, 'Amal', 'Cash', 10, 'closed', ?)"),
                         {jText(QStringLiteral("s%1").arg(i)), jText(QStringLiteral("00000000%1").arg(i + 1)),
                          jText(QString::fromUtf8(kGoods[i].nameEn)),
                          jText(QStringLiteral("2025-03-0%1T09:00:00.000").arg(i + 1))});
        }
    }

    struct Good {
        const char* name;
        const char* nameEn;
        const char* barcode;
    };
    static constexpr Good kGoods[] = {
        {"حليب كامل", "Full Milk", "6281007035127"},
        {"عرض خاص", "Deal 50% off_now", nullptr},
        {"نص غريب", "Say \"a\" OR b* now", nullptr},
        {"كعك", "abcd cake", nullptr},
        {"مجدول", "Tab\tholder", nullptr},
        {"مجدول ٢", "Tab\tholder two", nullptr},
    };

    // The English names of what each entry point finds, sorted (the order is not at stake).
    struct Found {
        QStringList search, ofType, products, sales;
    };
    Found find(const QString& text)
    {
        Found out;
        ItemHelper& items = *service().itemHelper;
        for (const Item& i : items.searchItems(text, 50)) out.search << i.nameEn.value_or(QString());
        for (const Item& i : items.searchItemsOfType(QStringLiteral("item"), text, {}, ItemHelper::ItemOrder::Oldest, 50))
            out.ofType << i.nameEn.value_or(QString());
        ListQuery query{.text = text, .sort = SortChoice::OldestFirst, .pageSize = 50};
        const ListPage<Item> products = items.listProducts(query);
        for (const Item& i : products.rows) out.products << i.nameEn.value_or(QString());
        EXPECT_EQ(products.total, out.products.size());
        const ListPage<Sell> sales = service().salesHelper->listSales({.list = query});
        for (const Sell& s : sales.rows) out.sales << s.customerName.value_or(QString());
        EXPECT_EQ(sales.total, out.sales.size());
        for (QStringList* list : {&out.search, &out.ofType, &out.products, &out.sales}) list->sort();
        return out;
    }
};

QString withNul(const char* before, const char* after)
{
    return QString::fromLatin1(before) + QChar(u'\0') + QString::fromLatin1(after);
}

TEST_F(SearchTextTest, HostileTextsNeverThrowAndFindLiterally)
{
    const QStringList all = {"Full Milk",  "Deal 50% off_now", "Say \"a\" OR b* now",
                             "abcd cake", "Tab\tholder",     "Tab\tholder two"};
    struct Case {
        const char* name;
        QString typed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"a lone NUL", QString(QChar(u'\0')), {}},
        {"three NULs", QString(3, QChar(u'\0')), {}},
        {"control characters only", QStringLiteral("\t\n\x01\x1f\x7f"), {}},
        {"a NUL inside three characters or more", withNul("ab", "cd"), {"abcd cake"}},
        {"a NUL inside a short text", withNul("M", "i"), {"Full Milk"}},
        {"a NUL at the end", withNul("Full", ""), {"Full Milk"}},
        {"a tab inside, where no name has one", QStringLiteral("Mi\tlk"), {}},
        {"a tab inside, as a name holds it", QStringLiteral("b\th"), {"Tab\tholder", "Tab\tholder two"}},
        {"a tab inside a short text", QStringLiteral("\th"), {"Tab\tholder", "Tab\tholder two"}},
        {"half of a surrogate pair", QStringLiteral("te") + QChar(0xd800), {}},
        {"half of a surrogate pair alone", QString(QChar(0xdc00)), {}},
        {"a pasted line with its end", QStringLiteral("Milk\r\n"), {"Full Milk"}},
        {"100,000 Latin letters", QString(100000, u'x'), {}},
        {"100,000 Arabic letters", QString(100000, QChar(0x0644)), {}},
        {"100,000 percent signs", QString(100000, u'%'), {}},
        {"a match, then 100,000 more", QStringLiteral("Milk") + QString(100000, u'z'), {}},
        {"full-text syntax", QStringLiteral("\"a\" OR b*"), {"Say \"a\" OR b* now"}},
        {"a prefix star", QStringLiteral("b*"), {"Say \"a\" OR b* now"}},
        {"a lone quote", QStringLiteral("\""), {"Say \"a\" OR b* now"}},
        {"NEAR", QStringLiteral("NEAR(a b)"), {}},
        {"a column filter", QStringLiteral("nameEn:Milk"), {}},
        {"percent", QStringLiteral("%"), {"Deal 50% off_now"}},
        {"underscore", QStringLiteral("_"), {"Deal 50% off_now"}},
        {"percent after digits", QStringLiteral("50%"), {"Deal 50% off_now"}},
        {"a backslash", QStringLiteral("\\"), {}},
        {"nothing typed", QString(), all},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.expected.sort();
        Found found;
        ASSERT_NO_THROW(found = find(c.typed));
        EXPECT_EQ(found.search, c.expected);
        EXPECT_EQ(found.ofType, c.expected);
        EXPECT_EQ(found.products, c.expected);
        EXPECT_EQ(found.sales, c.expected);
    }
}

TEST(SearchTextRuleTest, DropsControlCharactersAndCutsWholeCharacters)
{
    EXPECT_EQ(searchText(withNul("ab", "cd") + QStringLiteral("\t\x1b")), QStringLiteral("abcd"));
    EXPECT_EQ(searchText(QStringLiteral(" a b ")), QStringLiteral(" a b "));  // blanks are searched as typed
    EXPECT_EQ(searchText(QString(300, u'x')).size(), kSearchTextMaxChars);
    // A character beyond the first plane (two UTF-16 units) is kept or cut whole.
    const QString emoji = QString::fromUcs4(U"😀");
    const QString cut = searchText(QString(kSearchTextMaxChars - 1, u'x') + emoji + emoji);
    EXPECT_EQ(cut, QString(kSearchTextMaxChars - 1, u'x') + emoji);
    // Half of such a pair is no character at all: nothing can hold it.
    EXPECT_EQ(searchText(QStringLiteral("a") + emoji.at(0) + QStringLiteral("b")), QString());
    // Control characters around the text go; inside it, they are searched for.
    EXPECT_EQ(searchText(QStringLiteral("\r\nb\th\r\n")), QStringLiteral("b\th"));
}

}  // namespace
}  // namespace korval::test
