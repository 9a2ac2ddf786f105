// The service search dialog over a shop database: services only, the first fifteen by
// Arabic name before anything is typed, at most a hundred matches by Arabic name, a
// service found through its category, and the services' texts.
#include "../sell/sell_search_shop.h"
#include "typed_text.h"

#include "../../screens/screenshot_support.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/checkout/service_search_dialog.h"

#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// Searches services in a shop database through SearchServiceDialog. SetUp builds the shop and then
// an active window; open() shows a dialog over the service search and records its reply in
// answered and answer, and search() types a text and waits for the result, so the shown items may
// be read right after it. Rows must be in the database before open(), which loads the first list.
// The cases check order and limits, what is found, the two empty states and the look in both
// languages.
class ServiceSearchDialogTest : public SellSearchShop {
protected:
    // The shop comes first, since the dialogs search its data. The window must be active, not just
    // visible, for the search field to get the keyboard focus.
    void SetUp() override
    {
        SellSearchShop::SetUp();
        useLanguage("en");
        root.resize(1000, 760);
        root.show();
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }

    // Builds the dialog over a search limited to services, then hands it to the shared ask() of
    // the catalogue dialogs, whose callback moves the chosen item into the fixture.
    SearchServiceDialog* open()
    {
        answered = false;
        answer.reset();
        auto* dialog = new SearchServiceDialog(CatalogueSearch::services(*service().itemHelper));
        CatalogueSearchDialog::ask(modals, dialog, [this](std::optional<Item> item) {
            answered = true;
            answer = std::move(item);
        });
        return dialog;
    }
    void search(CatalogueSearchDialog* dialog, const QString& text)
    {
        dialog->searchField()->selectAll();
        typeText(dialog->searchField(), text);
        // Both conditions are needed: a typed text first waits as pending and is then loaded, so
        // looking at isLoading() alone could pass before the search has begun and read the old
        // list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isSearchPending() && !dialog->isLoading(); }, 2000));
    }
    // Takes the Arabic name, held in Item::name, by which the lists are ordered.
    static QStringList arabicNames(const std::vector<Item>& items)
    {
        QStringList out;
        for (const Item& i : items) out << i.name;
        return out;
    }

    // Declared before modals, which is built on it; members are destroyed in reverse order, so the
    // host goes before its window.
    QWidget root;
    ModalHost modals{&root};
    bool answered = false;
    std::optional<Item> answer;
};

TEST_F(ServiceSearchDialogTest, ServicesOnlyByArabicNameAndThroughTheirCategory)
{
    // 120 services named so that text order differs from the order of making.
    QStringList made;
    // 37 and 120 share no factor, so the numbers 0 to 119 each come up once, but out of order:
    // 000, 037, 074, 111, 028. Padding to three digits makes text order equal number order.
    for (int i = 0; i < 120; ++i) {
        const QString name = QStringLiteral("غسيل %1").arg((i * 37) % 120, 3, 10, QLatin1Char('0'));
        addItem(name, QStringLiteral("Wash %1").arg(i), std::nullopt, {}, QStringLiteral("service"));
        made << name;
    }
    // Neither of its names contains the category's word, so the last search below can find it only
    // through categories[2].
    const Item ironing = addItem(QStringLiteral("كي"), QStringLiteral("Ironing"), *categories[2].id, {},
                                 QStringLiteral("service"));
    // What the unsearched list draws on: the 120 made here, the ironing and the delivery service
    // the shop already has. Sorted, the delivery comes first, so the first fifteen are that one
    // and the washes 000 to 013.
    QStringList all = made;
    all << QStringLiteral("توصيل") << ironing.name;
    all.sort();

    SearchServiceDialog* dialog = open();
    EXPECT_FALSE(dialog->isSearched());
    EXPECT_EQ(arabicNames(dialog->shownItems()), all.mid(0, 15));

    search(dialog, QStringLiteral("غسيل"));
    made.sort();
    // All 120 washes match, and the limit keeps the first hundred by name, 000 to 099.
    EXPECT_EQ(arabicNames(dialog->shownItems()), made.mid(0, 100));

    // Goods and add-ons never, whatever is typed; a service through its category's name.
    struct Case {
        const char* what;
        QString text;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"a good's name", QStringLiteral("tea"), {}},
        {"an add-on's name", QStringLiteral("cheese"), {}},
        {"a service's English name", QStringLiteral("deliv"), {QStringLiteral("توصيل")}},
        {"the category's name", QStringLiteral("منظفات"), {ironing.name}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(dialog, c.text);
        EXPECT_EQ(arabicNames(dialog->shownItems()), c.found);
        // After a search without matches the text differs from the one shown when there is nothing
        // to browse.
        if (c.found.isEmpty()) {
            EXPECT_EQ(dialog->emptyState(), QStringLiteral("No services found"));
        }
    }
    // Relies on the category search being the last case: its single match, the ironing, is still
    // on screen for the checks and the click below.
    ASSERT_EQ(dialog->cards().size(), 1u);
    QStringList texts;
    for (const QLabel* label : dialog->cards()[0]->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("منظفات")));
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("SDG")));  // no price on a service

    QTest::mouseClick(dialog->cards()[0], Qt::LeftButton);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, ironing.id);
}

TEST_F(ServiceSearchDialogTest, WithoutServicesTheBrowseStateShows)
{
    // Removes the shop's own delivery service too. It has to happen before open(), which fills the
    // list.
    db().execute(QStringLiteral("DELETE FROM items WHERE type = 'service'"));
    SearchServiceDialog* dialog = open();
    EXPECT_EQ(dialog->emptyState(), QStringLiteral("Browse Services"));
    // Nothing has been typed, so there is no search to clear.
    EXPECT_FALSE(dialog->clearSearchButton()->isVisible());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(ServiceSearchDialogTest, ScreenshotsInBothLanguages)
{
    addItem(QStringLiteral("كي"), QStringLiteral("Ironing"), *categories[2].id, {}, QStringLiteral("service"));
    addItem(QStringLiteral("تغليف هدايا"), QStringLiteral("Gift wrapping"), std::nullopt, {}, QStringLiteral("service"));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        // The window existed before the language changed, so its direction is set by hand to match
        // the application's.
        root.setLayoutDirection(QApplication::layoutDirection());
        root.resize(kScreen);
        SearchServiceDialog* dialog = open();
        // The two added above and the delivery service that comes with the shop.
        ASSERT_EQ(dialog->cards().size(), 3u);
        // Lets the slide-in finish, so the picture shows the dialog at rest.
        QTest::qWait(CatalogueSearchDialog::kSlideMs + 100);
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("service-search"), QString::fromLatin1(code)));
        // Matches no service, which brings up the empty state for the second picture.
        search(dialog, QStringLiteral("zzz"));
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("service-search-empty"), QString::fromLatin1(code)));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // The loop ends in Arabic; English is put back so the language does not carry over into what
    // runs next.
    useLanguage("en");
}

}  // namespace
}  // namespace korval::test
