#pragma once
// A window of a common laptop's size with the application's modal host, in the language
// a test asks for (Arabic runs right to left), for the dialogs that edit a cart line.
#include "../../screens/screenshot_support.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/sell_item.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {

class LineEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage("en");
        root.resize(kScreen);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    }
    void TearDown() override
    {
        useLanguage("en");
        ActiveLanguage::set(UiLanguage::NoView);
    }

    void useLanguage(const char* code)
    {
        const bool arabic = QByteArray(code) == "ar";
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
        QApplication::setLayoutDirection(direction);
        root.setLayoutDirection(direction);
    }

    // A line of the catalogue: tax-inclusive unit price, the item's rate kept.
    static SellItem line(double inclusive, double rate, double qty)
    {
        SellItem l;
        l.item = QStringLiteral("burger");
        l.name = QStringLiteral("برجر لحم");
        l.nameEn = QStringLiteral("Beef burger");
        l.qty = qty;
        l.itemTaxPerc = rate;
        l.setPriceWithTax(inclusive);
        return l;
    }
    static ItemUnit unitWithMinimum(double minSellPrice)
    {
        ItemUnit u;
        u.id = QStringLiteral("piece");
        u.minSellPrice = minSellPrice;
        return u;
    }

    // The card once its entrance has played.
    bool settle(QWidget* card) { return QTest::qWaitFor([card] { return card->graphicsEffect() == nullptr; }, 3000); }

    QWidget root;
    ModalHost modals{&root};
};

}  // namespace korval::test
