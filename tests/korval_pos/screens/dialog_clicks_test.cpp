// Clicks inside the window's dialogs as the display delivers them: a click on a card's
// empty space, a label or an error text keeps the dialog open with what was typed; only
// a click beside it closes it. The expiry calendar answers a past day with a word.
#include "buy/purchases_shop.h"
#include "screenshot_support.h"

#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"
#include "korval_pos/screens/settings/fee_form.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/widgets/buy/purchase_return_dialog.h"
#include "korval_pos/widgets/catalogue/add_on_form.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/line_discount_dialog.h"
#include "korval_pos/widgets/sell/unit_selection_dialog.h"
#include "korval_shared/l10n/active_language.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWindow>

#include <functional>

namespace korval::test {
namespace {

// Puts a table of dialogs through one routine: open the card in the window's modal host, type into
// it, click its empty space, its labels and its error texts, then click beside it. Clicks are sent
// to the window and not to the dialog, so Qt decides which widget gets them. The points to click
// are worked out from the card's live children, so the card must be laid out and at rest first. A
// second test takes the expiry picker alone and checks how it refuses a past day in both
// languages.
class DialogClicksTest : public PurchasesShop {
protected:
    void SetUp() override
    {
        PurchasesShop::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(buyer);
        window().setGeometry(QRect(QPoint(0, 0), kScreen));
        window().activateWindow();
        // A field gets the keyboard focus only while its window is active. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    ModalHost& modals() { return window().modals(); }
    // Maps the point to window coordinates and clicks the window handle. QTest given a widget
    // would hand it the event directly and skip the hit test that a user's click goes through.
    void click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window(), at));
    }
    // A point of the card that no control covers.
    static std::optional<QPoint> emptySpot(DialogCard* card)
    {
        // Probes a grid in steps of 6 pixels, row by row, and returns the first free point. On a
        // card 300 wide, x runs from 6 to 288, since 294 is not below 300 - 6.
        for (int y = 6; y < card->height() - 6; y += 6)
            for (int x = 6; x < card->width() - 6; x += 6) {
                bool control = false;
                // childAt returns the deepest child, which may be an inner part of a control such
                // as a scroll area's viewport, so the walk climbs the parents up to the card. Bare
                // card gives null and leaves the flag false. A label is not a control here, so the
                // point may lie on one.
                for (QWidget* w = card->childAt(x, y); w && w != card; w = w->parentWidget())
                    control = control || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                              qobject_cast<QAbstractScrollArea*>(w) || w->inherits("QComboBox");
                if (!control) return QPoint(x, y);
            }
        // Reached when each probed point lies on a control, or when the card is 12 pixels or less
        // in either direction and the loops probe nothing.
        return std::nullopt;
    }
    // Labels a user could click: visible, with more than blanks in them, and over 4 pixels both
    // ways so that the centre lies well inside. A label showing just a picture drops out because
    // its text is empty.
    static QList<QLabel*> shownLabels(DialogCard* card)
    {
        QList<QLabel*> out;
        for (QLabel* l : card->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().trimmed().isEmpty() && l->width() > 4 && l->height() > 4) out << l;
        return out;
    }
    // The price of 100 equals the unit's minSellPrice, so the line has no room for a discount and
    // the 99 typed by the table's provoke step must bring up an error.
    SellItem discountedLine()
    {
        ItemUnit unit;
        unit.id = QStringLiteral("u");
        unit.minSellPrice = 100;
        SellItem line{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u"),
                      .qty = 2, .price = 100, .tax = 15};
        line.itemUnit = unit;
        return line;
    }
};

TEST_F(DialogClicksTest, AClickInsideADialogKeepsItAndWhatWasTyped)
{
    struct Case {
        const char* dialog;
        std::function<DialogCard*()> open;
        std::function<QLineEdit*(DialogCard*)> field;  // typed into; none: nothing to type
        std::function<void(DialogCard*)> provoke;      // brings its error text up; none: it has none
    };
    const auto firstField = [](DialogCard* card) { return card->findChild<QLineEdit*>(); };
    // The cast is unchecked, so use this only for cards that are a FormFrame. It wipes the typed
    // text, which is why the checks after provoke look at the card and no longer at the field.
    const auto saveEmpty = [](DialogCard* card) {
        for (QLineEdit* f : card->findChildren<QLineEdit*>()) f->clear();
        QTest::mouseClick(static_cast<FormFrame*>(card)->saveButton(), Qt::LeftButton);
    };
    const std::vector<Case> cases = {
        {"quantity editor",
         [this] {
             auto* d = new ChangeQuantity(QStringLiteral("Quantity"), 2, false, [](double) {});
             modals().open(d);
             return d;
         },
         [](DialogCard* c) { return static_cast<ChangeQuantity*>(c)->field(); },
         [](DialogCard* c) {
             auto* d = static_cast<ChangeQuantity*>(c);
             d->field()->clear();
             QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
         }},
        {"line discount",
         [this] {
             auto* d = new ItemDiscountDialog(discountedLine(), discountedLine().itemUnit, [](double) {});
             modals().open(d);
             return d;
         },
         [](DialogCard* c) { return static_cast<ItemDiscountDialog*>(c)->amountField(); },
         [](DialogCard* c) {
             // No button is pressed here: the error is expected from typing alone, unlike the
             // cases that save or confirm an empty field.
             QLineEdit* amount = static_cast<ItemDiscountDialog*>(c)->amountField();
             amount->selectAll();
             QTest::keyClicks(amount, QStringLiteral("99"));
         }},
        {"add category",
         [this] {
             auto* d = new CategoryForm(app(), *service().categoryHelper, std::nullopt);
             modals().open(d);
             return d;
         },
         firstField, saveEmpty},
        {"fee form",
         [this] {
             auto* d = new FeeForm(*service().feeDefinitionHelper, User{}, std::nullopt, {});
             modals().open(d);
             return d;
         },
         [](DialogCard* c) { return static_cast<FeeForm*>(c)->nameField(); }, saveEmpty},
        {"add-on form",
         [this] {
             auto* d = new AddOnForm(app(), *service().itemHelper,
                                     *service().categoryHelper->ensureSpecialCategory(stocker, SpecialCategory::Adds),
                                     std::nullopt);
             modals().open(d);
             return d;
         },
         firstField, saveEmpty},
        {"purchase return",
         [this] {
             return PurchaseReturnDialog::ask(modals(), app(), *service().purchaseHelper,
                                              buy({teaLine("tea-piece", 10, 5, 0.75)}), [](bool) {});
         },
         [](DialogCard* c) { return static_cast<PurchaseReturnDialog*>(c)->quantityField(0); }, nullptr},
        {"unit choice",
         [this] {
             return UnitSelectionDialog::ask(modals(), *service().itemHelper->findItemById(QStringLiteral("tea")),
                                             [](std::optional<ItemUnit>) {});
         },
         nullptr, nullptr},
        {"expiry date",
         [this] { return BuyExpiryPicker::ask(modals(), std::nullopt, [](std::optional<QDate>) {}); },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        DialogCard* card = c.open();
        ASSERT_EQ(modals().topCard(), card);
        QTest::qWait(400);  // the entrance has played
        QLineEdit* field = c.field ? c.field(card) : nullptr;
        QString typed;
        if (field) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("3"));
            // Read back from the field instead of assuming "3", so the later comparison holds even
            // if the field formats its input.
            typed = field->text();
        }
        const auto stillOpen = [&](const QString& where) {
            QTest::qWait(30);
            EXPECT_EQ(modals().topCard(), card) << where.toStdString();
            // Once the card has left the top, its pointer is merely compared. Returning here
            // avoids reading the field of a closed dialog.
            if (modals().topCard() != card) return false;
            if (field) {
                EXPECT_EQ(field->text(), typed) << where.toStdString();
            }
            return true;
        };
        const std::optional<QPoint> spot = emptySpot(card);
        ASSERT_TRUE(spot);
        click(card, *spot);
        // The failure is already recorded, and the remaining clicks need this card, so go on with
        // the next dialog.
        if (!stillOpen(QStringLiteral("empty space"))) continue;
        const QList<QLabel*> labels = shownLabels(card);
        // At most four labels are clicked; mid(0, 4) on a shorter list returns what there is.
        for (QLabel* label : labels.mid(0, 4)) {
            click(label, label->rect().center());
            if (!stillOpen(label->text())) break;
        }
        // The break above leaves just the label loop, so the card is checked again before provoke
        // touches it.
        if (modals().topCard() != card) continue;
        if (c.provoke) {
            // Error texts are found by difference: a label that was hidden or empty before provoke
            // and shows text afterwards counts as one.
            const QList<QLabel*> before = shownLabels(card);
            c.provoke(card);
            QList<QLabel*> errors;
            for (QLabel* l : shownLabels(card))
                if (!before.contains(l)) errors << l;
            EXPECT_FALSE(errors.isEmpty());
            for (QLabel* error : errors) {
                click(error, error->rect().center());
                QTest::qWait(30);
                EXPECT_EQ(modals().topCard(), card) << error->text().toStdString();
            }
        }
        click(&window(), QPoint(3, window().height() - 3));  // beside it
        // Waits up to 2 seconds for the close to finish. The host must be empty before the next
        // dialog opens.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !modals().isOpen(); }, 2000));
    }
}

TEST_F(DialogClicksTest, APastDayOfTheExpiryCalendarIsRefusedWithAWord)
{
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        app().setLocale(language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("ar"));
        // The outer optional tells whether the callback ran, the inner one is its answer, which
        // may be no date.
        std::optional<std::optional<QDate>> picked;
        const QDate today = QDate::currentDate();
        BuyExpiryPicker* picker = BuyExpiryPicker::ask(modals(), std::nullopt, [&](std::optional<QDate> d) { picked = d; });
        // The default date lies kDefaultDays ahead and may fall in another month, so the page is
        // set to the current one by hand.
        picker->calendar()->setCurrentPage(today.year(), today.month());
        QTest::qWait(400);
        auto* view = picker->calendar()->findChild<QTableView*>();
        ASSERT_NE(view, nullptr);
        // The first cell of the grid lies before the first of the month: a past day.
        const QModelIndex first = view->model()->index(1, 0);
        // Row 0 of the calendar's grid holds the weekday names; dates begin in row 1.
        ASSERT_TRUE(first.isValid());
        // Empty before the click, so the text found afterwards comes from the refused day.
        EXPECT_TRUE(picker->refusal().isEmpty());
        click(view->viewport(), view->visualRect(first).center());
        QTest::qWait(30);
        EXPECT_EQ(modals().topCard(), picker);
        EXPECT_FALSE(picked.has_value());
        EXPECT_EQ(picker->refusal(), language == UiLanguage::English
                                         ? QStringLiteral("An expiry date cannot be a past day")
                                         : QStringLiteral("لا يمكن أن يكون تاريخ الانتهاء يوماً مضى"));
        // A day ahead is taken as before.
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picked.has_value(); }, 2000));
        // The refused click must leave the default selection in place. The first star opens the
        // outer optional, the second the date.
        EXPECT_EQ(**picked, today.addDays(BuyExpiryPicker::kDefaultDays));
    }
}

}  // namespace
}  // namespace korval::test
