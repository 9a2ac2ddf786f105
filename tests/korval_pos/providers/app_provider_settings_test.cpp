// The settings the app state keeps in the settings store (quick amounts, invoice
// options) refuse every value they may not hold, each with its code: the store's file
// and the state stay as they were.
#include "../services/helpers/value_cases.h"
#include "../services/service_fixture.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_shared/utils/local_shared.h"

namespace korval::test {
namespace {

// Starts from values that are not defaults, one quick amount of 50 and an order counter of 7, so a
// refused write that reset the state would be noticed. The provider is declared after the settings
// it uses and is therefore destroyed first.
class AppProviderSettingsTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        settings = std::make_unique<LocalShared>(storePath());
        settings->load();
        app = std::make_unique<AppProvider>();
        app->init(service(), *settings);
        ASSERT_TRUE(app->addQuick(QStringLiteral("50")));
        InvoiceOptionsDetails options;
        options.orderNoEnabled = true;
        options.orderNoCounter = 7;
        ASSERT_TRUE(app->setInvoiceOptions(options));
    }
    // Used to open the store and again to read its raw file, so both refer to the same path.
    QString storePath() const { return m_dir.filePath(QStringLiteral("store.tw")); }

    std::unique_ptr<LocalShared> settings;
    std::unique_ptr<AppProvider> app;
};

TEST_F(AppProviderSettingsTest, QuickAmountsAndInvoiceOptionsHoldNoImpossibleValue)
{
    struct Case {
        const char* name;
        std::function<Outcome<Done>()> write;
        Refusal refusal;
    };
    // Builds a write that takes the current options, changes them and hands the whole set back.
    // The untouched fields stay valid, so a refusal can only come from the change. Nothing runs
    // until the returned function is called.
    const auto options = [this](const std::function<void(InvoiceOptionsDetails&)>& change) {
        return [this, change] {
            InvoiceOptionsDetails o = app->invoiceOptions();
            change(o);
            return app->setInvoiceOptions(o);
        };
    };
    const auto quick = [this](const char* amount) { return [this, amount] { return app->addQuick(QString::fromLatin1(amount)); }; };
    // Qt's conversion from text to a number accepts inf and nan, so a successful parse is not
    // enough to let an amount in. Each refusal carries the field and the value as text. In the
    // preset list 10 is acceptable, so the one refusal names inf.
    const Case cases[] = {
        {"quick amount inf", quick("inf"), ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "inf")},
        {"quick amount nan", quick("nan"), ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "nan")},
        {"quick amount -5", quick("-5"), ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "-5")},
        {"quick amount above the maximum", quick("1000000000"),
         ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "1000000000")},
        {"quick amount of no number", quick("fifty"), ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "fifty")},
        {"order counter -1", options([](InvoiceOptionsDetails& o) { o.orderNoCounter = -1; }),
         ruleRefusal(RefusalCode::CounterOutOfRange, "orderNoCounter", "-1")},
        {"order counter of ten digits", options([](InvoiceOptionsDetails& o) { o.orderNoCounter = 1000000000; }),
         ruleRefusal(RefusalCode::CounterOutOfRange, "orderNoCounter", "1000000000")},
        {"global discount NaN", options([](InvoiceOptionsDetails& o) { o.globalDiscountPercent = kNaN; }),
         ruleRefusal(RefusalCode::PercentOutOfRange, "globalDiscountPercent", "nan")},
        {"global discount 101", options([](InvoiceOptionsDetails& o) { o.globalDiscountPercent = 101; }),
         ruleRefusal(RefusalCode::PercentOutOfRange, "globalDiscountPercent", "101")},
        {"quick preset +inf", options([](InvoiceOptionsDetails& o) { o.quickPresets = {10, kInf}; }),
         ruleRefusal(RefusalCode::AmountOutOfRange, "quickAmount", "inf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a failure is reported for the case that caused it and does
        // not spread to the later ones.
        const QString stored = readFile(storePath());
        const QStringList quicks = app->quicks();
        const int counter = app->invoiceOptions().orderNoCounter;
        const Outcome<Done> outcome = c.write();
        // Compares the whole list, so a second refusal for the same write would fail too.
        EXPECT_EQ(outcome.refusals(), Refusals{c.refusal});
        // The file's full content is compared, which also catches a write to a setting this test
        // does not read.
        EXPECT_EQ(readFile(storePath()), stored);
        EXPECT_EQ(app->quicks(), quicks);
        EXPECT_EQ(app->invoiceOptions().orderNoCounter, counter);
    }
    // The accepted edges, next to the refused values above: 999999999.99 passes where 1000000000
    // does not, and the counter may be 0 or 999999999 but not -1 or 1000000000. The trailing
    // parentheses run the write that options() returned.
    EXPECT_TRUE(app->addQuick(QStringLiteral("999999999.99")));
    EXPECT_TRUE(options([](InvoiceOptionsDetails& o) { o.orderNoCounter = 999999999; })());
    EXPECT_TRUE(options([](InvoiceOptionsDetails& o) { o.orderNoCounter = 0; })());
}

}  // namespace
}  // namespace korval::test
