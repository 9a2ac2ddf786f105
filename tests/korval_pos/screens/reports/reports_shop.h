/*
 * Seeds two customer accounts, opens the reports centre as a chosen user and works it with real
 * clicks and typed text. openCentre comes first, since it replaces the window and waits for the
 * report tabs to load; pick then sets a filter and generate produces the preview from that live
 * window. Sales are made through the sales helper and dated afterwards. A step that cannot be
 * completed in time comes back as null or false, so the calling test has to assert on it.
 */
#pragma once
// The reports centre over the sale-documents shop: sales stamped at given moments, two
// customers, and the centre's tabs driven as a person drives them.
#include "../sales/sales_shop.h"

#include "korval_pos/screens/reports/account_statement_report_screen.h"
#include "korval_pos/screens/reports/reports_screen.h"
#include "korval_pos/screens/reports/trade_report_screen.h"
#include "korval_pos/screens/sales/sessions_screen.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/reports/report_filter_frame.h"
#include "korval_pos/widgets/reports/report_picker_field.h"
#include "test_fixtures/shop_owner.h"

#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

namespace korval::test {

class ReportsShop : public SalesShop {
protected:
    void SetUp() override
    {
        SalesShop::SetUp();
        for (const char* id : {"cus-1", "cus-2"}) {
            // The account code is "1250" plus the last character of the id, so cus-2 gets 12502.
            Account customer = sampleAccount(QString::fromLatin1(id), QStringLiteral("12501").left(4) + QString::fromLatin1(id).right(1),
                                             QStringLiteral("debtor"), QStringLiteral("125"));
            customer.name = QString::fromLatin1(id) == QLatin1String("cus-1") ? QStringLiteral("Nile Hotel") : QStringLiteral("Ali Hassan");
            ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), customer));
        }
    }

    ReportsScreen* openCentre(const User& user, const char* locale = "en")
    {
        // Stored before the new window is opened, so a change of language needs a fresh window,
        // not just a new screen.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        m_alerts.reset();
        m_window.reset();
        openWindow(QStringLiteral("/device-mode"));
        // Messages end up in alerts as plain text, where an error "No paper" reads "error: No
        // paper".
        m_alerts = std::make_unique<AlertStack::PresenterScope>(
            [this](const MessageData& m, bool isError) { alerts << (isError ? QStringLiteral("error: ") : QString()) + m.message; });
        app().setUser(user);
        if (!navigator().push(QStringLiteral("/reports"))) return nullptr;
        auto* centre = topAs<ReportsScreen>();
        if (!centre) return nullptr;
        // Every tab starts its own loads when the centre opens.
        const bool loaded = QTest::qWaitFor([&] {
            auto* s = tab<TradeReportScreen>(centre, ReportsScreen::Sales);
            auto* p = tab<TradeReportScreen>(centre, ReportsScreen::Purchases);
            auto* a = tab<AccountStatementReportScreen>(centre, ReportsScreen::Statement);
            // A tab that is missing or of another type casts to null and counts as still loading,
            // so the wait runs out and the caller gets null.
            return s && p && a && !s->isLoading() && !p->isLoading() && !a->isLoading();
        }, 3000);
        return loaded ? centre : nullptr;
    }
    // Null when the tab is not a Screen; a base class will do, as openCentre shows with
    // TradeReportScreen.
    template <class Screen>
    static Screen* tab(ReportsScreen* centre, int index)
    {
        return qobject_cast<Screen*>(centre->tab(index));
    }
    template <class Screen>
    static bool loaded(Screen* screen)
    {
        return QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000);
    }

    // A cash sale of `qty` teas stamped `at`, to a customer account or none.
    Sell sellAt(double qty, const DateTime& at, std::optional<QString> customer = std::nullopt, std::optional<User> by = std::nullopt)
    {
        const User& seller = by ? *by : clerk;
        // Each tea carries 1.5 tax in a price of 11.5, so two teas give a tax of 3 and a total of
        // 23.
        Sell sale{.customer = customer, .user = *seller.id, .userName = seller.name, .type = QStringLiteral("Cash"),
                  .tax = qty * 1.5, .total = qty * 11.5, .items = {tea(qty)}};
        sale.cash = sale.total;
        if (customer) sale.customerName = QStringLiteral("Customer");
        const Outcome<Sell> stored = service().salesHelper->createSale(seller, sale);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded
        // here and an empty Sell without an id goes back.
        EXPECT_TRUE(stored);
        if (!stored) return {};
        stamp(*stored, at);
        return *stored;
    }
    // Milliseconds are added last: day(2024, 4, 30, 23, 59, 59, 999) is the final millisecond of
    // April.
    static DateTime day(int y, int m, int d, int hour = 0, int minute = 0, int second = 0, int ms = 0)
    {
        return DateTime::local(y, m, d, hour, minute, second)->addMs(ms);
    }

    // Presses the frame's button and waits for the preview; none when none opened.
    ViewInvoice* generate(ReportFilterFrame* frame)
    {
        if (!frame->generateButton()->isEnabled()) return nullptr;
        QTest::mouseClick(frame->generateButton(), Qt::LeftButton);
        // The click is handled before mouseClick returns, so this wait relies on the frame already
        // being busy by then.
        if (!QTest::qWaitFor([&] { return !frame->isBusy(); }, 5000)) return nullptr;
        return qobject_cast<ViewInvoice*>(window().context().modals.topCard());
    }
    // Pages are joined with nothing between them, so the last word of one can run into the first
    // of the next.
    static QString textOf(const QString& pdfPath)
    {
        const PdfProbe pdf = PdfProbe::fromFile(pdfPath);
        QString text;
        for (int p = 0; p < pdf.pages(); ++p) text += pdf.text(p);
        return text;
    }
    // Opens the picker, types the search, waits for the list and taps the named entry.
    bool pick(ReportPickerField* field, const QString& search, const QString& name)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ReportPickerDialog* dialog = field->dialog();
        if (!dialog) return false;
        dialog->searchBox()->clear();
        QTest::keyClicks(dialog->searchBox(), search);
        if (!QTest::qWaitFor([&] { return dialog->shownNames().contains(name); }, 3000)) return false;
        // The position among the shown names is used as the list row, so both must share one
        // order; of two equal names the first is tapped.
        const int row = int(dialog->shownNames().indexOf(name));
        QListWidget* list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        // Success needs both the named entry chosen and the dialog gone, which leaves the screen
        // free for the next click.
        return QTest::qWaitFor([&] { return field->chosen() && field->chosen()->name == name && !field->dialog(); }, 3000);
    }
};

}  // namespace korval::test
