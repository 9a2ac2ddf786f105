#pragma once
// A shop that produces: the standard chart with inventory 124, and the worked example's
// product P made of A (factor 1, 1.50) and B (bought by the box of 12 at 6.00).
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/manufacturing_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"

#include <QFile>

#include <cmath>

namespace korval::test {

class ProductionFixture : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        insertAccounts({sampleAccount(QStringLiteral("acc-124"), QStringLiteral("124"), QStringLiteral("debtor"),
                                      QStringLiteral("12"))});
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES"
            "  ('P', 'P', 'p-unit', 4, 1), ('A', 'A', 'a-unit', 100, 0), ('B', 'B', 'b-piece', 100, 0);"
            "INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES"
            "  ('p-unit', 'P', 'Piece', 1, 10), ('a-unit', 'A', 'Piece', 1, 1.5),"
            "  ('b-piece', 'B', 'Piece', 1, 0.5), ('b-box', 'B', 'Box', 12, 6);"
            "UPDATE device SET defaultLaborRate = 8;"));
        BOM bill;
        bill.itemId = QStringLiteral("P");
        bill.productionMode = QStringLiteral("manual");
        bill.estimatedLaborHours = 0.25;
        bill.overheadPerUnit = 0.5;
        bill.items = {BOMItem{.itemId = QStringLiteral("A"), .qty = 2, .unitId = QStringLiteral("a-unit")},
                      BOMItem{.itemId = QStringLiteral("B"), .qty = 0.5, .unitId = QStringLiteral("b-box")}};
        const Outcome<BOM> stored = boms().createBom(producer, bill);
        ASSERT_TRUE(stored) << ::testing::PrintToString(stored.refusals());
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }

    // The shop as SetUp leaves it, on a new file.
    void freshShop()
    {
        TearDown();
        for (const char* suffix : {"", "-wal", "-shm", "-health"}) QFile::remove(dbPath() + QLatin1String(suffix));
        SetUp();
    }

    BomHelper& boms() { return *service().bomHelper; }
    ProductionHelper& production() { return *service().productionHelper; }
    ManufacturingHelper& manufacturing() { return *service().manufacturingHelper; }

    Item item(const char* id) { return *service().itemHelper->findItemById(QString::fromLatin1(id)); }
    double stockOf(const char* id) { return item(id).qty; }

    // Cost accounting on with its accounts seeded, as the settings page leaves it.
    void turnCostAccountingOn()
    {
        ASSERT_TRUE(manufacturing().setCostAccountingEnabled(manager, true));
        const auto report = manufacturing().ensureSeededAccounts(manager);
        ASSERT_TRUE(report) << ::testing::PrintToString(report.refusals());
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
    }

    // Runs production as the dialog does: the typed text read as a number, 0 when it is none.
    Outcome<ProductionRun> runTyped(const QString& text, const char* product = "P")
    {
        bool ok = false;
        const double qty = text.toDouble(&ok);
        return production().postProduceN(producer, item(product), ok ? qty : 0);
    }

    const User producer{.id = QStringLiteral("u-prod"),
                        .name = QStringLiteral("Salim"),
                        .roles = {QStringLiteral("inventoryManage")}};
    const User manager{.id = QStringLiteral("u-admin"),
                       .name = QStringLiteral("Mona"),
                       .roles = {QStringLiteral("settingsManage")}};
};

inline long long centsOf(double amount) { return std::llround(amount * 100); }

}  // namespace korval::test
