// Units of measure over a real database: the name checks of both languages when a unit
// is added and when one is renamed, the lookups, and the upload queueing of their writes.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

class UnitHelperTest : public ServiceFixture {
protected:
    UnitHelper& units() { return *service().unitHelper; }
    Unit make(const QString& name, const std::optional<QString>& nameEn, const std::optional<QString>& id = std::nullopt)
    {
        return Unit{.id = id, .name = name, .nameEn = nameEn};
    }
    long long count() { return units().countUnits(Filter::all()); }
};

TEST_F(UnitHelperTest, CreateComparesEachNameWithItsOwnColumn)
{
    const auto kg = units().saveUnit(stocker, make(QStringLiteral("كيلو"), QStringLiteral("Kg")));
    ASSERT_TRUE(kg && kg->id);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"units", *kg->id, "CREATE"}}));

    struct Case {
        Unit unit;
        QString line;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {make(QStringLiteral("كيلو"), QStringLiteral("Kilo")), "Validation Error - units[new]: Unit name already exists"},
        {make(QStringLiteral("كيلوغرام"), QStringLiteral("Kg"), QStringLiteral("u7")),
         "Validation Error - units[u7]: Unit English name already exists"},
        // English names compare exactly; an empty one is not compared.
        {make(QStringLiteral("علبة"), QString()), {}},
        {make(QStringLiteral("كرتون"), QString()), {}},
        {make(QStringLiteral("حبة"), std::nullopt), {}},
        // An Arabic name equal to another unit's English name passes here.
        {make(QStringLiteral("Kg"), QStringLiteral("kg")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.unit.name));
        LogCapture log;
        const long long before = count();
        const auto result = units().saveUnit(stocker, c.unit);
        EXPECT_EQ(result.has_value(), c.line.isEmpty());
        EXPECT_EQ(log.lines(), c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        EXPECT_EQ(count(), before + (c.line.isEmpty() ? 1 : 0));
    }
}

TEST_F(UnitHelperTest, UpdateRefusesANameAnyOtherUnitHasInEitherLanguage)
{
    const Unit kg = *units().saveUnit(stocker, make(QStringLiteral("كيلو"), QStringLiteral("Kg")));
    const Unit box = *units().saveUnit(stocker, make(QStringLiteral("علبة"), QStringLiteral("Box")));
    // Created although another unit's English name is "Kg"; saving it again is refused.
    const Unit latin = *units().saveUnit(stocker, make(QStringLiteral("Kg"), std::nullopt));
    // The same clash the other way round: the unit came first, the English name later.
    // Whichever row the database meets first, the clash counts.
    const Unit pack = *units().saveUnit(stocker, make(QStringLiteral("Pack"), std::nullopt));
    ASSERT_TRUE(units().saveUnit(stocker, make(QStringLiteral("رزمة"), QStringLiteral("Pack"))));
    db().execute(QStringLiteral("DELETE FROM sync_queue"));

    Unit unchanged = box;
    Unit renamed = box;
    renamed.name = QStringLiteral("صندوق");
    renamed.nameEn = QStringLiteral("Crate");
    struct Case {
        Unit unit;
        QString line;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {unchanged, {}},
        {renamed, {}},
        {make(QStringLiteral("كيلو"), QStringLiteral("Crate"), box.id), "Validation Error - units[" + *box.id + "]: Unit name already exists"},
        {make(QStringLiteral("صندوق"), QStringLiteral("Kg"), box.id), "Validation Error - units[" + *box.id + "]: Unit English name already exists"},
        {latin, "Validation Error - units[" + *latin.id + "]: Unit name already exists"},
        {pack, "Validation Error - units[" + *pack.id + "]: Unit name already exists"},
        {make(QStringLiteral("Box"), std::nullopt, kg.id), {}},  // "Box" is free again after the rename
        {make(QStringLiteral("صندوق"), std::nullopt), "Validation Error - units[new]: Unit name already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ss(c.unit.name));
        LogCapture log;
        const auto result = units().saveUnit(stocker, c.unit);
        EXPECT_EQ(result.has_value(), c.line.isEmpty());
        EXPECT_EQ(log.lines(), c.line.isEmpty() ? QStringList{} : QStringList{c.line});
    }
    EXPECT_EQ(units().findUnit(*box.id)->name, QStringLiteral("صندوق"));
    EXPECT_EQ(units().findUnit(*kg.id)->name, QStringLiteral("Box"));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"units", *box.id, "UPDATE"}, {"units", *kg.id, "UPDATE"}}));

    // A missing row: nothing.
    EXPECT_FALSE(units().saveUnit(stocker, make(QStringLiteral("جديد"), std::nullopt, QStringLiteral("ghost"))));
}

TEST_F(UnitHelperTest, FindsByIdNameAndFilter)
{
    const Unit kg = *units().saveUnit(stocker, make(QStringLiteral("كيلو"), QStringLiteral("Kg")));
    ASSERT_TRUE(units().saveUnit(stocker, make(QStringLiteral("لتر"), QStringLiteral("Litre"))));

    EXPECT_EQ(units().findUnitByName(QStringLiteral("Kg"))->id, kg.id);
    EXPECT_EQ(units().findUnitByName(QStringLiteral("كيلو"))->id, kg.id);
    EXPECT_FALSE(units().findUnitByName(QStringLiteral("kg")));
    EXPECT_TRUE(units().unitExists(QStringLiteral("لتر")));
    EXPECT_FALSE(units().unitExists(QStringLiteral("Litre")));
    EXPECT_TRUE(units().unitExistsByEnglishName(QStringLiteral("Litre")));
    EXPECT_EQ(units().findUnit(*kg.id)->nameEn, QStringLiteral("Kg"));
    EXPECT_FALSE(units().findUnit(QStringLiteral("ghost")));

    const auto sorted = units().findUnits(Filter::all(), Page{.orderBy = SqlText("nameEn DESC")});
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].nameEn, QStringLiteral("Litre"));
    EXPECT_EQ(units().countUnits(Filter{"nameEn = ?", {"Kg"}}), 1);
}

}  // namespace
}  // namespace korval::test
