// The list table as a person meets it: each kind of cell drawn where its column is, in
// both reading directions; stripes and the hover under a real pointer; row actions
// pressed by mouse and by keyboard, a disabled one refusing and saying why.
#include "../screens/painted_text.h"
#include "list_table_probe.h"

#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_delegate.h"
#include "korval_pos/widgets/list/list_table_header.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

struct Sale {
    QString number;
    QString customer;
    QString type;
    QString amount;
    bool deletable;
};

const QColor kTile{0x33, 0x66, 0xCC};
const QColor kPill{0x2E, 0x7D, 0x32};

// The column kinds side by side, as the sales and products lists will use them.
class KindsTable {
public:
    explicit KindsTable(std::vector<Sale> sales)
        : model({{QStringLiteral("Customer"), 3, Qt::AlignCenter, CellKind::Avatar, Qt::AlignLeading},
                 {QStringLiteral("Invoice No"), 2, Qt::AlignLeading},
                 {QStringLiteral("Payment Method"), 2, Qt::AlignCenter, CellKind::Pill},
                 {QStringLiteral("Financial"), 2, Qt::AlignCenter, CellKind::Currency},
                 {QStringLiteral("Actions"), 2, Qt::AlignCenter, CellKind::Actions}},
                [this](const Sale& s, int row) { return rowOf(s, row); })
    {
        table = new ListTable(new ListEmptyState(QStringLiteral("∅"), QStringLiteral("No Sales found")), &host);
        table->setModel(&model);
        table->setRowHeight(60);
        table->setOnRowTapped([this](int row) { events << QStringLiteral("tap %1").arg(row); });
        host.resize(1100, 420);
        table->setGeometry(host.rect());
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        model.setRecords(std::move(sales));
    }

    ListTableRow rowOf(const Sale& s, int row)
    {
        return {{{.text = s.customer, .icon = s.customer.left(1), .color = kTile},
                 {.text = QStringLiteral("#") + s.number, .detail = QStringLiteral("Cashier")},
                 {.text = s.type, .icon = QStringLiteral("💵"), .color = kPill},
                 {.text = s.amount, .detail = QStringLiteral("Tax : 1.50")},
                 {.actions = {{.name = QStringLiteral("edit"),
                               .icon = row == 4 ? QString() : QStringLiteral("✎"),  // its place kept empty
                               .color = theme::kPrimary,
                               .onPressed = [this, row] { events << QStringLiteral("edit %1").arg(row); },
                               .tooltip = QStringLiteral("Edit")},
                              {.name = QStringLiteral("delete"),
                               .icon = QStringLiteral("🗑"),
                               .color = theme::kError,
                               .onPressed = [this, row] { events << QStringLiteral("delete %1").arg(row); },
                               .tooltip = s.deletable ? QStringLiteral("Delete")
                                                      : QStringLiteral("You cannot delete your own account"),
                               .enabled = s.deletable}}}}};
    }

    ListTableView* view() const { return table->view(); }
    QRect cellRect(int row, int column) const { return view()->visualRect(model.index(row, column)); }
    QImage shot() const { return view()->viewport()->grab().toImage(); }

    QWidget host;
    RecordTableModel<Sale> model;
    ListTable* table = nullptr;
    QStringList events;
};

std::vector<Sale> someSales(int n)
{
    std::vector<Sale> sales;
    for (int i = 0; i < n; ++i)
        sales.push_back({QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0')), QStringLiteral("Customer %1").arg(i),
                         QStringLiteral("Cash"), QStringLiteral("1,250.00"), i != 1});
    return sales;
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor blend(QColor over, QColor under, double alpha)
{
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha), over.greenF() * alpha + under.greenF() * (1 - alpha),
                            over.blueF() * alpha + under.blueF() * (1 - alpha));
}

bool anyPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& wanted)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && wanted(image.pixelColor(x, y))) return true;
    return false;
}

class LanguageScope {
public:
    explicit LanguageScope(UiLanguage language)
    {
        ActiveLanguage::set(language);
        QApplication::setLayoutDirection(language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    ~LanguageScope()
    {
        ActiveLanguage::set(UiLanguage::English);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST(ListTableCells, EachKindIsDrawnUnderItsHeaderInBothDirections)
{
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        LanguageScope scope(language);
        const bool rtl = language == UiLanguage::Arabic;
        KindsTable t(someSales(12));  // more than fit: a scroll bar beside the rows
        const QImage image = t.shot();
        SCOPED_TRACE(rtl ? "right to left" : "left to right");

        // Each header label stands over its own column (beside the scroll bar too).
        for (int c = 0; c < t.model.columnCount(); ++c) {
            const QRect label = t.table->header()->labelRect(c);
            const QRect cell(t.view()->viewport()->mapTo(t.table, t.cellRect(0, c).topLeft()), t.cellRect(0, c).size());
            EXPECT_GE(label.left(), cell.left()) << c;
            EXPECT_LE(label.right(), cell.right()) << c;
        }
        // Column 0 is at the reading start.
        EXPECT_EQ(t.cellRect(0, 0).center().x() > t.cellRect(0, 4).center().x(), rtl);

        const QString text = paintedLines(t.table).join(QLatin1Char('\n'));
        for (const char* shown : {"Customer", "Invoice No", "Payment Method", "Financial", "Actions", "#000000001",
                                  "Cashier", "Cash", "1,250.00", "Tax : 1.50", "Customer 0"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
        // The probe reports the Arabic sign's runs in their order on screen.
        EXPECT_TRUE(rtl ? text.contains(QStringLiteral("س.ج")) || text.contains(QStringLiteral("ج.س"))
                        : text.contains(QStringLiteral("SDG")))
            << text.toStdString();

        const QColor even = ListTableView::kEvenColour;
        const int middle = t.cellRect(0, 0).center().y();
        // The avatar's tile at the start of its cell, in the cell's colour.
        const QRect nameBox = t.view()->contentRect(t.cellRect(0, 0), 0);
        EXPECT_TRUE(near(image.pixelColor(rtl ? nameBox.right() - 2 : nameBox.left() + 2, middle), kTile));
        // The pill tinted with its colour.
        EXPECT_TRUE(anyPixel(image, t.cellRect(0, 2), [&](QColor c) { return near(c, blend(kPill, even, 0.12), 4); }));
        // The currency sign in the primary colour.
        EXPECT_TRUE(anyPixel(image, t.cellRect(0, 3), [&](QColor c) { return near(c, theme::kPrimary, 24); }));
        // Edit first in reading order; a disabled delete is drawn faded.
        const QRect edit = t.view()->actionRect(1, QStringLiteral("edit"));
        const QRect remove = t.view()->actionRect(1, QStringLiteral("delete"));
        EXPECT_EQ(edit.center().x() > remove.center().x(), rtl);
        const QColor odd = ListTableView::kOddColour;
        EXPECT_TRUE(near(image.pixelColor(edit.left() + 4, edit.bottom() - 4), QColor(0xF3, 0xE5, 0xF5), 2));
        EXPECT_TRUE(near(image.pixelColor(remove.left() + 4, remove.bottom() - 4), blend(QColor(0xF3, 0xE5, 0xF5), odd, 0.4), 3));
        // An action without an icon leaves its place empty; the others stay in line.
        const QRect none = t.view()->actionRect(4, QStringLiteral("edit"));
        EXPECT_EQ(image.pixelColor(none.left() + 4, none.bottom() - 4), even);
        EXPECT_EQ(t.view()->actionRect(4, QStringLiteral("delete")).x(), remove.x());
    }
}

TEST(ListTableCells, StripesAndTheHoverFollowThePointer)
{
    KindsTable t(someSales(30));
    ListTableView* view = t.view();
    const auto colourOf = [&](int row) {
        const QImage image = t.shot();
        return image.pixelColor(t.cellRect(row, 1).center().x(), view->rowViewportPosition(row) + 3);
    };
    EXPECT_EQ(colourOf(0), ListTableView::kEvenColour);
    EXPECT_EQ(colourOf(1), ListTableView::kOddColour);
    QTest::mouseMove(view->viewport(), rowCentre(t.table, 1));
    EXPECT_EQ(view->hoveredRow(), 1);
    EXPECT_EQ(colourOf(1), ListTableView::kHoverColour);
    QTest::mouseMove(view->viewport(), rowCentre(t.table, 2));
    EXPECT_EQ(colourOf(1), ListTableView::kOddColour);
    EXPECT_EQ(colourOf(2), ListTableView::kHoverColour);
    // A page reloaded under the pointer keeps the highlight.
    t.model.setRecords(someSales(30));
    EXPECT_EQ(colourOf(2), ListTableView::kHoverColour);
    // Scrolled under a pointer that stays, the highlight moves to the row now beneath it.
    const QPoint pointer = rowCentre(t.table, 2);
    QTest::mouseMove(view->viewport(), pointer);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 2 * view->rowHeight());
    EXPECT_EQ(view->hoveredRow(), view->rowAt(pointer.y()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(view->hoveredRow(), -1);
}

TEST(ListTableActions, PressedByMouseAndKeyboardDisabledOnesRefuseAndSayWhy)
{
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        LanguageScope scope(language);
        KindsTable t(someSales(20));
        ListTableView* view = t.view();
        SCOPED_TRACE(language == UiLanguage::Arabic ? "right to left" : "left to right");

        // Mouse: an action, a disabled action, the row outside its actions.
        ASSERT_TRUE(clickAction(t.table, 0, QStringLiteral("delete")));
        ASSERT_TRUE(clickAction(t.table, 1, QStringLiteral("delete")));  // disabled: nothing
        ASSERT_TRUE(clickAction(t.table, 15, QStringLiteral("edit")));   // scrolled into view first
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(t.table, 3));
        EXPECT_EQ(t.events, (QStringList{"delete 0", "edit 15", "tap 3"}));

        // The disabled mark shows why it does not answer.
        rowCentre(t.table, 1);
        const QRect off = view->actionRect(1, QStringLiteral("delete"));
        QHelpEvent help(QEvent::ToolTip, off.center(), view->viewport()->mapToGlobal(off.center()));
        QApplication::sendEvent(view->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("You cannot delete your own account"));
        QToolTip::hideText();

        // Keyboard: rows by Up and Down, actions by the arrow along the reading order.
        t.events.clear();
        const Qt::Key forward = language == UiLanguage::Arabic ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = language == UiLanguage::Arabic ? Qt::Key_Right : Qt::Key_Left;
        view->setFocus();
        view->setCurrentIndex(t.model.index(0, 0));
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1);
        QTest::keyClick(view, forward);   // edit
        QTest::keyClick(view, forward);   // delete is disabled on row 1: stays on edit
        EXPECT_EQ(view->focusedAction(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Down);  // row 2: the same action stays chosen
        QTest::keyClick(view, forward);
        EXPECT_EQ(view->focusedAction(), 1);
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, back);
        QTest::keyClick(view, back);  // back to the row itself
        EXPECT_EQ(view->focusedAction(), -1);
        QTest::keyClick(view, back);  // the row is the first stop: no wrapping round
        EXPECT_EQ(view->focusedAction(), -1);
        QTest::keyClick(view, Qt::Key_Enter);
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(t.events, (QStringList{"edit 1", "delete 2", "tap 2", "tap 19"}));
        // The last row was scrolled into view.
        EXPECT_GE(view->rowViewportPosition(19), 0);
        EXPECT_LE(view->rowViewportPosition(19) + view->rowHeight(), view->viewport()->height());
    }
}

// An action that reloads the page drops the row holding it while it runs.
TEST(ListTableActions, AnActionMayReloadThePage)
{
    int reloads = 0;
    std::vector<ListColumn> columns{{QStringLiteral("Actions"), 1, Qt::AlignCenter, CellKind::Actions}};
    RecordTableModel<int> model(columns, [&](const int& n, int) {
        return ListTableRow{{{.actions = {{.name = QStringLiteral("reload"),
                                           .icon = QStringLiteral("↻"),
                                           .onPressed =
                                               [&, n] {
                                                   const QString before = QStringLiteral("row %1").arg(n);
                                                   model.setRecords({n + 10, n + 11});
                                                   ++reloads;
                                                   EXPECT_EQ(before, QStringLiteral("row %1").arg(n));
                                               },
                                           .tooltip = QStringLiteral("Reload")}}}}};
    });
    QWidget host;
    auto* table = new ListTable(nullptr, &host);
    table->setModel(&model);
    host.resize(400, 300);
    table->setGeometry(host.rect());
    host.show();
    model.setRecords({1, 2, 3});
    ASSERT_TRUE(clickAction(table, 1, QStringLiteral("reload")));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(model.records(), (std::vector<int>{12, 13}));
    table->view()->setFocus();
    table->view()->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(table->view(), Qt::Key_Right);
    QTest::keyClick(table->view(), Qt::Key_Return);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(model.records(), (std::vector<int>{22, 23}));
}

}  // namespace
}  // namespace korval::test
