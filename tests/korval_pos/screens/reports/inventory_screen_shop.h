#pragma once
// The sales shop with the inventory report screen standing alone at 1366 × 768, as the
// reports centre hosts it, over the shop's window (whose dialogs it opens).
#include "../sales/sales_shop.h"
#include "../screenshot_support.h"

#include "korval_pos/screens/reports/inventory_report_screen.h"
#include "korval_pos/screens/sales/sessions_screen.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/reports/inventory_moment_picker.h"

#include <QCalendarWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace korval::test {

class InventoryScreenShop : public SalesShop {
protected:
    void TearDown() override
    {
        m_host.reset();
        SalesShop::TearDown();
    }

    InventoryReportScreen* openScreen(const char* locale = "en")
    {
        m_host.reset();
        if (!open<SessionsScreen>("/reports", clerk, locale)) return nullptr;
        m_host = std::make_unique<QWidget>();
        m_host->setLayoutDirection(app().isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
        auto* layout = new QVBoxLayout(m_host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new InventoryReportScreen(window().context(), storesOf(service()), *m_services.printing);
        layout->addWidget(screen);
        m_host->resize(kScreen);
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        return screen;
    }

    // The picker the click opened, confirmed as it stands (today, or the clock's time).
    InventoryMomentPicker* picker() { return qobject_cast<InventoryMomentPicker*>(window().context().modals.topCard()); }
    bool confirmPicker()
    {
        InventoryMomentPicker* p = picker();
        if (!p) return false;
        QTest::mouseClick(p->confirmButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return picker() == nullptr; }, 3000);
    }
    // Both days picked as today through the calendars.
    bool pickToday(InventoryReportScreen* screen)
    {
        QTest::mouseClick(screen->startDateField(), Qt::LeftButton);
        if (!confirmPicker()) return false;
        QTest::mouseClick(screen->endDateField(), Qt::LeftButton);
        return confirmPicker();
    }
    QStringList floatingOnScreen(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : m_host->findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }
    ViewInvoice* preview() { return qobject_cast<ViewInvoice*>(window().context().modals.topCard()); }

    std::unique_ptr<QWidget> m_host;
};

}  // namespace korval::test
