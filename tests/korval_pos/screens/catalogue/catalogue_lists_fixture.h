#pragma once
// A small shop for the categories, units, services and add-ons lists: a window over a
// real database, a stock keeper signed in, and ways to read what is stored.
#include "../shell_fixture.h"
#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/json.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace korval::test {

class CatalogueListsFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        keeper = addUser(QStringLiteral("Keeper"), QStringLiteral("keeper"), QStringLiteral("1234"),
                         {QStringLiteral("inventoryManage")});
        seller = addUser(QStringLiteral("Seller"), QStringLiteral("seller"), QStringLiteral("1234"), {QStringLiteral("sell")});
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(keeper);
    }

    CategoryHelper& categories() { return *service().categoryHelper; }
    UnitHelper& units() { return *service().unitHelper; }
    ItemHelper& items() { return *service().itemHelper; }

    // Opens the route and waits for its first page.
    template <class Screen>
    Screen* open(const QString& route)
    {
        EXPECT_TRUE(navigator().push(route));
        auto* screen = topAs<Screen>();
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_TRUE(settled(screen->list()));
        }
        return screen;
    }
    static bool settled(const PagedListState& list, int timeoutMs = 2000)
    {
        return QTest::qWaitFor([&] { return list.generation() > 0 && !list.isLoading(); }, timeoutMs);
    }
    // Key presses carrying each character, Arabic ones too (QTest's own typing knows
    // only Latin keys).
    static void type(QWidget* field, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }
    // Types into the field as a person would, after clearing it.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }
    // The dialog a click opened.
    template <class Form>
    Form* clickOpens(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        return qobject_cast<Form*>(window().context().modals.topCard());
    }
    // Opens the chip's menu and clicks the entry with this text; false when it has none.
    static bool choose(MenuChip* chip, const QString& entry)
    {
        QTest::mouseClick(chip, Qt::LeftButton);
        QMenu* menu = chip->openMenu();
        if (!menu || !QTest::qWaitForWindowExposed(menu)) return false;
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return true;
            }
        menu->close();
        return false;
    }
    bool formOpen() const { return m_window->context().modals.isOpen(); }
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }

    // What a table holds, row by row, to show that a refused write changed nothing.
    template <class R>
    static std::vector<Json> rowsOf(const std::vector<R>& records)
    {
        std::vector<Json> out;
        for (const R& r : records) out.push_back(r.toMap());
        return out;
    }
    std::vector<Json> allCategories() { return rowsOf(categories().findCategories({})); }
    std::vector<Json> allUnits() { return rowsOf(units().findUnits({})); }
    std::vector<Json> allItems() { return rowsOf(items().findItems({})); }

    Category addCategory(const QString& name, const QString& type = QStringLiteral("sellAndPurchase"))
    {
        return *categories().saveCategoryDetails(stocker, Category{.name = name, .type = type});
    }
    Item addItem(const QString& name, const QString& type, const Category& category)
    {
        return seedItem(db(), Item{.name = name, .type = type, .category = category.id, .categoryName = category.name});
    }

    User keeper;
    User seller;
};

}  // namespace korval::test
