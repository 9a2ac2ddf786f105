#pragma once
// A small shop for the selling views' tests, over a real database file: the standard
// chart of accounts, three categories (drinks, bakery and an empty one), goods with
// units of factor 1 and 12, a service, an add-on, a fee and two restaurant tables; and
// an app state whose signed-in user holds the given roles.
#include "../../screens/shell_fixture.h"
#include "korval_pos/widgets/sell/item_lookup.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <functional>
#include <memory>
#include <vector>

namespace korval::test {

class SellSearchShop : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The app state over the shop, the user holding these roles.
    AppProvider& appWithRoles(const QStringList& roles);
    // Views made after this speak the language ("en" or "ar") and run in its direction.
    void useLanguage(const char* code);

    // Stored with its units; each unit is {name, barcode, factor, price}.
    struct UnitSpec {
        QString name;
        QString barcode;
        double factor;
        double price;
    };
    Item addItem(const QString& name, const QString& nameEn, const std::optional<QString>& categoryId,
                 const std::vector<UnitSpec>& units, const QString& type = QStringLiteral("item"),
                 const std::optional<QString>& image = std::nullopt);
    Item item(const QString& nameEn) const;

    std::vector<Category> categories;  // drinks, bakery, cleaning (empty)
    std::vector<Item> items;           // in stored order

    std::unique_ptr<AppProvider> m_app;
};

// The shop's lookup with a count of the questions asked, and the limits asked for.
struct CountingLookup {
    int bySerial = 0;
    int byText = 0;  // answered
    int byCategory = 0;
    std::vector<int> limits;
    ItemLookup wrap(const ItemLookup& real);
};

// A lookup whose answers wait until the test releases them, as a lookup served
// elsewhere answers later.
struct HeldLookup {
    std::vector<std::function<void()>> pending;
    QStringList asked;
    int arrived = 0;  // real answers given back
    ItemLookup wrap(const ItemLookup& real);
    // Releases the answer of question i (in the order asked) and waits for it.
    void answer(std::size_t i);
};

}  // namespace korval::test
