// The views that were handed their data access, each made to write what the store
// refuses: the refusal reaches the screen in English and in Arabic, and nothing is
// written or printed.
#include "buy/purchases_shop.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/widgets/buy/price_preview_list_dialog.h"
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"
#include "korval_pos/widgets/buy/purchase_order_list_dialog.h"
#include "korval_pos/widgets/buy/purchase_order_save_dialog.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"

#include <QRegularExpression>
#include <QToolButton>

#include <functional>

namespace korval::test {
namespace {

// Keeps two channels of refusals apart: floating messages inside the window, read by lastError(),
// and error cards, collected in `alerts` for the shift rows. Each openAs() starts both afresh, so
// a row never reads the message of the row before it.
class RefusedWritesTest : public PurchasesShop {
protected:
    // A window in the language with `user` signed in (which opens the user's shift);
    // error cards are caught in `alerts`.
    void openAs(const User& user, const char* locale)
    {
        // Stored before the window is opened, so that the new window comes up in this language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(locale));
        // The old presenter scope and the old window go first. The assignment below would
        // otherwise build the new scope while the old one still existed, and destroy the old one
        // last.
        m_alerts.reset();
        m_window.reset();
        openWindow(QStringLiteral("/device-mode"));
        // endShift() waits for `alerts` to become non-empty, so a card left from an earlier run
        // would end that wait at once with the wrong text.
        alerts.clear();
        m_alerts = std::make_unique<AlertStack::PresenterScope>(
            [this](const MessageData& m, bool isError) { if (isError) alerts << m.message; });
        // Signing in comes last, when the window exists and error cards are already being caught.
        app().setUser(user);
    }
    User userWith(const QStringList& roles)
    {
        // The counter gives each user a login of their own (huda1, huda2, ...) while the display
        // name stays the same, so users from earlier rows can remain in the database.
        ++m_users;
        return addUser(QStringLiteral("Huda Salem"), QStringLiteral("huda%1").arg(m_users), QStringLiteral("pw"), roles);
    }
    // The newest floating error, or an empty string while there is none, which deleteFirst() uses
    // as its sign to keep waiting.
    QString lastError()
    {
        const QStringList errors = floating(FloatingMessage::Kind::Error);
        return errors.isEmpty() ? QString() : errors.last();
    }
    long long rows(const char* table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the SQL; callers pass
        // literals. COUNT(*) yields a row even for an empty table, so the result is dereferenced
        // directly.
        return (*db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"].get<long long>();
    }
    template <class T>
    T* top()
    {
        // Polls for up to three seconds until the top modal card is a T. On a timeout the test is
        // marked failed but goes on, and null comes back, so callers check it before use.
        T* card = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (card = qobject_cast<T*>(window().modals().topCard())) != nullptr; }, 3000));
        return card;
    }
    // Deletes the list's first record after the question; the list's message.
    template <class Dialog>
    QString deleteFirst(Dialog* dialog, const char* button)
    {
        // The list fills after it opens, so both the end of loading and a first card are awaited.
        // EXPECT does not stop the test, hence the separate check before front() is used.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading() && !dialog->cards().empty(); }, 3000));
        if (dialog->cards().empty()) return {};
        QTest::mouseClick(dialog->cards().front()->template findChild<QToolButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        ConfirmDialog* question = top<ConfirmDialog>();
        if (!question) return {};
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        // Both conditions matter: the question must have closed, leaving this list on top again,
        // and the error must have appeared. Together they show that the refusal returns the user
        // to the list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == dialog && !lastError().isEmpty(); }, 3000));
        return lastError();
    }
    // Opens the preview of the end of the shift, lets `meanwhile` run while it is
    // shown, then presses "End Shift"; the card shown.
    QString endShift(const std::function<void(const Session& shift)>& meanwhile)
    {
        // Goes through the real home screen rather than opening the preview directly. An empty
        // result means that a step did not appear, and the caller's text comparison then fails
        // too.
        EXPECT_TRUE(navigator().push(QStringLiteral("/home")));
        auto* home = topAs<HomeScreen>();
        if (!home) return {};
        QTest::mouseClick(home->actions()->endShiftTile(), Qt::LeftButton);
        auto* preview = top<ViewInvoice>();
        if (!preview) return {};
        // Runs between the opening of the preview and the press that ends the shift, so the
        // conditions change after the preview was allowed to open. A shift must be open here,
        // since the session is dereferenced.
        meanwhile(*app().session());
        QTest::mouseClick(preview->actionButton(), Qt::LeftButton);
        // This path reports through an error card, so it waits on `alerts` and not on lastError().
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 3000));
        return alerts.isEmpty() ? QString() : alerts.last();
    }

    int m_users = 0;
};

// Table-driven: each row provokes one refusal, once in English and once in Arabic, and the loop at
// the end holds the checks common to all. Rows share one database, so whatever a row leaves behind
// is there for the next ones.
TEST_F(RefusedWritesTest, EachRefusalIsShownInBothLanguagesAndNothingIsWritten)
{
    // The one stored preview. The save row expects the count to stay at 1, and the delete row
    // finds this record first in its list and expects it to survive.
    const PricePreview preview =
        *service().pricePreviewHelper->createPreview(clerk, PricePreview{.user = *clerk.id, .userName = clerk.name});
    // Plays the same part for the two purchase order rows: a count of 1 after a refused save, and
    // a record to find after a refused delete.
    const PurchaseOrder order =
        *service().purchaseOrderHelper->createOrder(buyer, PurchaseOrder{.user = *buyer.id, .userName = buyer.name});
    // Bought 100 days ago, which is 10 days past the 90 named in the expected refusal. It is also
    // the single row that the count of purchases expects.
    const Buy old = buy({teaLine("tea-piece", 5, 10, 1.5)}, "Cash", QStringLiteral("Nile Traders"),
                        DateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-100)));
    // Enough roles to open the end-of-shift preview, so that the shift rows are refused only for
    // what happens while it is shown.
    const QStringList closer = {QStringLiteral("sell"), QStringLiteral("closeSession")};

    // provoke runs first and returns the text shown on screen; expected and unchanged are called
    // afterwards and may read what it stored in the variables below.
    struct Row {
        const char* what;
        std::function<Refusal()> expected;  // asked after the row ran: its args may name the row's user
        std::function<QString(const char* locale)> provoke;
        std::function<void()> unchanged;
    };
    // Filled by the provoke functions and read later through reference captures, so both are
    // declared before the table and outlive it.
    QString userName;
    std::optional<Session> shift;
    // The shift must be open in both places: the app still holds the session captured before the
    // attempt, and its database row has no finish time.
    const auto shiftStaysOpen = [&] {
        EXPECT_EQ(app().session(), shift);
        const auto row = db().queryOne(QStringLiteral("SELECT finished FROM sessions WHERE id = ?"), {ss(*shift->id)});
        ASSERT_TRUE(row);
        EXPECT_TRUE((*row)["finished"].is_null());
    };
    const std::vector<Row> table = {
        {"a price preview saved without \"sell\"",
         [] { return Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}}; },
         [&](const char* locale) {
             // Holds the neighbouring role but not "sell", so the refusal is about the particular
             // role and not about a user without any.
             openAs(userWith({QStringLiteral("buy")}), locale);
             // An empty cart with zero totals is enough here, because the refusal expected is the
             // missing role.
             auto* dialog = PricePreviewSaveDialog::ask(window().modals(), app(), *service().pricePreviewHelper,
                                                        service().ledger(), {}, 0, 0, 0, std::nullopt, {});
             // The error is read straight after the click with no wait, so this relies on the save
             // answering within the click.
             QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
             return lastError();
         },
         [&] { EXPECT_EQ(rows("price_previews"), 1); }},
        {"a purchase order saved without \"buy\"",
         [] { return Refusal{RefusalCode::MissingRole, {QStringLiteral("buy")}}; },
         [&](const char* locale) {
             openAs(userWith({QStringLiteral("sell")}), locale);
             auto* dialog = PurchaseOrderSaveDialog::ask(window().modals(), app(), *service().purchaseOrderHelper,
                                                         service().ledger(), {}, 0, 0, 0, std::nullopt, {});
             QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
             return lastError();
         },
         [&] { EXPECT_EQ(rows("purchase_orders"), 1); }},
        {"a price preview deleted without \"sell\"",
         [] { return Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}}; },
         [&](const char* locale) {
             openAs(userWith({QStringLiteral("buy")}), locale);
             return deleteFirst(PricePreviewListDialog::ask(window().modals(), app(), *service().pricePreviewHelper,
                                                            *m_services.printing, {}),
                                "deletePreview");
         },
         [&] { EXPECT_TRUE(service().pricePreviewHelper->findPreview(*preview.id)); }},
        {"a purchase order deleted without \"buy\"",
         [] { return Refusal{RefusalCode::MissingRole, {QStringLiteral("buy")}}; },
         [&](const char* locale) {
             openAs(userWith({QStringLiteral("sell")}), locale);
             return deleteFirst(PurchaseOrderListDialog::ask(window().modals(), app(), *service().purchaseOrderHelper,
                                                             *m_services.printing, {}),
                                "deleteOrder");
         },
         [&] { EXPECT_TRUE(service().purchaseOrderHelper->findOrder(*order.id)); }},
        {"a purchase returned after its 90 days",
         [] { return Refusal{RefusalCode::ReturnPeriodExpired, {QStringLiteral("90")}}; },
         [&](const char* locale) {
             // The buyer who is allowed to purchase is used on purpose: the age of the purchase is
             // then what the refusal names, not a role.
             openAs(buyer, locale);
             auto* dialog = PurchaseReturnDialog::ask(window().modals(), app(), *service().purchaseHelper, old, {});
             // One press of plus on the first line comes before saving, so the return is not
             // submitted untouched.
             QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
             QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
             return lastError();
         },
         [&] { EXPECT_EQ(rows("purchases"), 1); }},
        {"a shift ended once \"closeSession\" was taken",
         [] { return Refusal{RefusalCode::MissingRole, {QStringLiteral("closeSession")}}; },
         [&](const char* locale) {
             // Not const, because the roles of this copy are cut down later, while the preview is
             // open.
             User user = userWith(closer);
             openAs(user, locale);
             shift = app().session();
             return endShift([&](const Session&) {
                 // Leaves "sell" and takes "closeSession" away. Only the signed-in user held by
                 // the app is replaced here; the shift itself is not touched.
                 user.roles = {QStringLiteral("sell")};
                 app().setUser(user);
             });
         },
         shiftStaysOpen},
        {"a shift closed elsewhere while its report was shown",
         [] { return Refusal{RefusalCode::ShiftInvalid}; },
         [&](const char* locale) {
             openAs(userWith(closer), locale);
             shift = app().session();
             return endShift([&](const Session& open) {
                 // Writes to the database behind the app's back, so the app's session still looks
                 // open. Using the start time as the finish time gives a value the check can
                 // recognise: a second closing would overwrite it with another time.
                 db().execute(QStringLiteral("UPDATE sessions SET finished = started WHERE id = ?"), {ss(*open.id)});
             });
         },
         [&] {
             // The refused attempt leaves the app's own copy of the session as it was, even though
             // the row is closed.
             EXPECT_EQ(app().session(), shift);
             const auto row = db().queryOne(QStringLiteral("SELECT started, finished FROM sessions WHERE id = ?"),
                                            {ss(*shift->id)});
             EXPECT_EQ((*row)["finished"], (*row)["started"]);  // as the other side closed it
         }},
        {"a shift ended while its user has another one open",
         [&] { return Refusal{RefusalCode::ShiftAlreadyOpen, {userName}}; },
         [&](const char* locale) {
             const User user = userWith(closer);
             userName = user.name;
             openAs(user, locale);
             shift = app().session();
             return endShift([&](const Session& open) {
                 // Adds a second shift for the same user with no finish time, which makes it an
                 // open one. Its id is the first shift's id plus "-other", so it stays unique in
                 // each language's run.
                 db().execute(QStringLiteral("INSERT INTO sessions (id, user, userName, started) VALUES (?, ?, ?, ?)"),
                              {ss(*open.id + QStringLiteral("-other")), ss(*user.id), ss(user.name), ss(open.started.toIso())});
             });
         },
         shiftStaysOpen},
    };

    // The Arabic Unicode block. One letter from it is enough to tell the wording of the two
    // languages apart.
    const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        QStringList shown;
        for (const char* locale : {"en", "ar"}) {
            SCOPED_TRACE(locale);
            // The printer keeps its calls across rows, so the count is taken before each attempt
            // and compared, rather than expected to be zero.
            const int printed = printer.calls().size();
            // Must run before expected() and unchanged(), which read the user name and shift it
            // stores. The comparison text is also built now, while this window's language is the
            // active one.
            const QString text = row.provoke(locale);
            // Worded in the window's language, after whatever says what failed.
            EXPECT_TRUE(text.endsWith(refusalText(row.expected()))) << text.toStdString();
            EXPECT_EQ(printer.calls().size(), printed);
            row.unchanged();
            shown << text;
        }
        // Guards the indexing below; the two entries are in loop order, English first.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_NE(shown[0], shown[1]);
        // Holds because the names and arguments used in the rows are Latin. The Arabic text may
        // still contain Latin letters or digits, such as the 90 days, so it is only required to
        // contain some Arabic.
        EXPECT_FALSE(shown[0].contains(arabic)) << shown[0].toStdString();
        EXPECT_TRUE(shown[1].contains(arabic)) << shown[1].toStdString();
    }
}

}  // namespace
}  // namespace korval::test
