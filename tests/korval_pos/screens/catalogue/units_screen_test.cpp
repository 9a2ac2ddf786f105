// The units list and the unit form over a real database, driven by keys and mouse.
#include "catalogue_lists_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/catalogue/units_screen.h"
#include "korval_pos/widgets/catalogue/unit_form.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"

namespace korval::test {
namespace {

// Drives the units list and its form as a user would, then checks the result both on the screen
// and in the store behind it. One test covers paging, searching and the empty view; the other runs
// a table of form entries that are either saved or refused. Lists load asynchronously, so each
// search is followed by a wait for the list to settle before its rows are read. The screen pointer
// is set by openScreen, which must run before anything that uses it.
class UnitsScreenTest : public CatalogueListsFixture {
protected:
    UnitsScreen* openScreen() { return screen = open<UnitsScreen>(QStringLiteral("/units")); }
    // Asks the unit service rather than the screen, by exact name, so a name saved with its outer
    // spaces would not be found. Gives nullopt when there is no such unit.
    std::optional<Unit> stored(const QString& name)
    {
        const auto found = units().findUnits(Filter{"name = ?", {jText(name)}});
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    void addUnit(const QString& name, std::optional<QString> nameEn)
    {
        // A failed assertion here records the failure but returns only from this helper, not from
        // the test that called it.
        ASSERT_TRUE(units().saveUnit(stocker, Unit{.name = name, .nameEn = std::move(nameEn)}));
    }

    UnitsScreen* screen = nullptr;
};

TEST_F(UnitsScreenTest, FifteenAPageAndAnEmptySearchOffersTheForm)
{
    // Sixteen is one more than a page holds, which forces a second page with a single row. Numbers
    // are padded to two digits, so the first unit is "Unit 01"; the search below depends on that.
    for (int i = 1; i <= 16; ++i)
        addUnit(QStringLiteral("وحدة %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Unit %1").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(openScreen());
    EXPECT_EQ(screen->list().total(), 16);
    EXPECT_EQ(screen->rows().size(), 15u);
    EXPECT_EQ(screen->rows().front().name, QStringLiteral("وحدة 16"));  // newest first
    EXPECT_EQ(cellText(screen->table(), 0, UnitsScreen::UsageColumn), QStringLiteral("In Use"));
    Paginator* bar = screen->shell()->paginator();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->shownPages(), (QList<int>{1, 2}));
    QTest::mouseClick(bar->pageButton(2), Qt::LeftButton);
    // Waits for the page number and the row count together, so the row read next belongs to page
    // 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().page() == 2 && screen->rows().size() == 1; }, 2000));
    EXPECT_EQ(screen->rows().front().name, QStringLiteral("وحدة 01"));

    // Typed while page 2 is showing, to prove that a new search goes back to page 1. "Unit 01" to
    // "Unit 09" do not match, since a zero follows the space.
    QTest::keyClicks(screen->search()->input(), QStringLiteral("Unit 1"));
    ASSERT_TRUE(settled(screen->list()));
    EXPECT_EQ(screen->list().page(), 1);
    EXPECT_EQ(screen->list().total(), 7);  // 10 to 16

    // Nothing found: the empty view in the language shown, whose button opens the form.
    retype(screen->search()->input(), QStringLiteral("Unit_"));
    ASSERT_TRUE(settled(screen->list()));
    // In an SQL LIKE pattern a bare underscore stands for any character, and "Unit_" would then
    // match all sixteen. The empty result shows that it is taken literally.
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    EXPECT_EQ(screen->shell()->paginator(), nullptr);
    struct Words {
        const char* locale;
        const char* title;
        const char* hint;
    };
    for (const Words& w : {Words{"en", "No Units found", "Start by adding your first Units"},
                           Words{"ar", "لم يتم العثور على الوحدات", "ابدأ بإضافة أول الوحدات لك"}}) {
        // The language changes while the empty view is already on show, so its texts must follow
        // without the screen being reopened.
        app().setLocale(QString::fromLatin1(w.locale));
        EXPECT_EQ(screen->emptyState()->title(), QString::fromUtf8(w.title));
        EXPECT_EQ(screen->emptyState()->hint(), QString::fromUtf8(w.hint));
    }
    auto* form = clickOpens<UnitForm>(screen->emptyState()->addButton());
    ASSERT_NE(form, nullptr);
    // The text still in the search field is not carried over into the new unit's name.
    EXPECT_EQ(form->nameField()->text(), QString());
    // Closed without saving, the page is read again all the same.
    const quint64 loads = screen->list().generation();
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    // The list is empty before and after, so its rows could not reveal a second read; the
    // generation, noted before the click, can.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen() && screen->list().generation() > loads; }, 2000));
}

TEST_F(UnitsScreenTest, FormTrimsAndSaysTheDataLayersRefusals)
{
    // These two units are what the cases below collide with, through both their Arabic and their
    // English names.
    addUnit(QStringLiteral("كيلو"), QStringLiteral("Kg"));
    addUnit(QStringLiteral("لتر"), QStringLiteral("Litre"));
    ASSERT_TRUE(openScreen());
    // An empty error string means that no error is shown. A null storedName marks a case that must
    // be refused, and a nullopt storedEnglish on a saved case means that no English name is
    // stored.
    struct Case {
        const char* edit;  // the unit edited, or none to add one
        const char* name;
        const char* english;
        const char* nameError;
        const char* englishError;
        const char* storedName;  // after a save
        std::optional<QString> storedEnglish;
    };
    // The order matters, as later cases use what earlier ones saved: "قطعة" is added by the second
    // case and edited by the last two, and "Box" from the first is needed again after the loop.
    // The second case also shows that an English name of spaces alone is stored as none.
    const std::vector<Case> cases{
        {nullptr, "  علبة  ", " Box ", "", "", "علبة", QStringLiteral("Box")},
        {nullptr, "قطعة", "   ", "", "", "قطعة", std::nullopt},
        {nullptr, "   ", "Blank", "Field is required", "", nullptr, std::nullopt},
        {nullptr, "كيلو", "Kilo", "Unit name already exists", "", nullptr, std::nullopt},
        {nullptr, "جرام", "Kg", "", "Unit English name already exists", nullptr, std::nullopt},
        // Adding compares names with names only; a rename compares with both columns.
        {nullptr, "Litre", "", "", "", "Litre", std::nullopt},
        {"قطعة", "Kg", "Piece", "Unit name already exists", "", nullptr, std::nullopt},
        {"قطعة", " حبة ", "Piece", "", "", "حبة", QStringLiteral("Piece")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit ? c.edit : "new") + " -> " + c.name);
        const auto before = allUnits();
        UnitForm* form = nullptr;
        if (c.edit) {
            // Narrows the list to the one unit wanted, so that row 0 is certain to be the one
            // whose edit action is clicked.
            retype(screen->search()->input(), QString::fromUtf8(c.edit));
            ASSERT_TRUE(settled(screen->list()));
            ASSERT_EQ(screen->rows().size(), 1u);
            ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("edit")));
            // The cast gives null if the top card is not a unit form, which the assertion below
            // catches for both ways of opening it.
            form = qobject_cast<UnitForm*>(window().context().modals.topCard());
        } else {
            form = clickOpens<UnitForm>(screen->addButton());
        }
        ASSERT_NE(form, nullptr);
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->englishNameField(), QString::fromUtf8(c.english));
        // Return in the last field submits the form, and the errors are read straight afterwards
        // without a wait.
        QTest::keyClick(form->englishNameField(), Qt::Key_Return);
        EXPECT_EQ(form->nameError(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->englishNameError(), QString::fromUtf8(c.englishError));
        // A refusal must leave the form open and the stored units untouched. The form is then
        // closed, because the next case has to reach the list again.
        if (!c.storedName) {
            EXPECT_TRUE(formOpen());
            EXPECT_EQ(allUnits(), before);
            QTest::mouseClick(form->closeButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        const auto saved = stored(QString::fromUtf8(c.storedName));
        ASSERT_TRUE(saved);
        // The unit was looked up by its trimmed name, so "  علبة  " has to be stored as "علبة" to
        // get this far.
        EXPECT_EQ(saved->nameEn, c.storedEnglish);
        // Adding raises the count by one and editing leaves it alone, so an edit that saved a
        // second unit would fail here. The size is cast because it is unsigned and the count is
        // not.
        EXPECT_EQ(units().countUnits({}), static_cast<long long>(before.size()) + (c.edit ? 0 : 1));
    }
    // A unit without an English name shows "-".
    retype(screen->search()->input(), QStringLiteral("Litre"));
    ASSERT_TRUE(settled(screen->list()));
    ASSERT_EQ(screen->rows().size(), 2u);  // "Litre" itself, and "لتر" by its English name
    // Row 0 is "Litre" because the newest comes first, and it was saved with an empty English
    // name.
    EXPECT_EQ(cellText(screen->table(), 0, UnitsScreen::EnglishNameColumn), QStringLiteral("-"));

    // The refusal in Arabic.
    app().setLocale(QStringLiteral("ar"));
    auto* form = clickOpens<UnitForm>(screen->addButton());
    ASSERT_NE(form, nullptr);
    retype(form->nameField(), QStringLiteral("ميل"));
    // "Box" was taken by the first case, while the name "ميل" is free, so only the English field
    // has something to refuse.
    retype(form->englishNameField(), QStringLiteral("Box"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->englishNameError(), QStringLiteral("الاسم الإنجليزي للوحدة موجود مسبقاً"));
    EXPECT_TRUE(formOpen());

    // The store checks the role itself, whoever calls it.
    const auto before = allUnits();
    // The form above was refused, so "ميل" is still unused and the role is the one reason left to
    // turn this down. The call goes straight to the service, past any check the screen might make,
    // and the refusal names the role that was lacking.
    const Outcome<Unit> refused = units().saveUnit(seller, Unit{.name = QStringLiteral("ميل")});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("inventoryManage")}}));
    EXPECT_EQ(allUnits(), before);
}

}  // namespace
}  // namespace korval::test
