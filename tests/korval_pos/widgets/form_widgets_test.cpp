// The drop-down picker, the form drop-down and the delete dialog, driven by keys and
// clicks.
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/log.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace korval {
namespace {

// Twelve customers, "Customer 01" to "Customer 12", and two suppliers.
class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Padded to two digits: 1 gives "Customer 01". The customers have indexes 0 to 11, "Alpha
        // Trading" 12 and "alpha alpha" 13, and the picks below are checked against these.
        for (int i = 1; i <= 12; ++i) names << QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0'));
        names << QStringLiteral("Alpha Trading") << QStringLiteral("alpha alpha");
        window.resize(600, 700);
        column = new QVBoxLayout(&window);
    }

    // Builds what the picker needs from a list: the count, the text of an index, and a match rule.
    // The functions hold their own copy of the list, so the caller's may go away.
    DynamicSearchableDropdown::Items items(const QStringList& list)
    {
        return {static_cast<int>(list.size()), [list](int i) { return list[i]; },
                [list](const QString& q) {
                    // Indexes into the whole list and not texts, so a pick from a filtered list
                    // still names the right record. A blank query finds every record.
                    QList<int> found;
                    for (int i = 0; i < list.size(); ++i)
                        if (q.trimmed().isEmpty() || list[i].contains(q, Qt::CaseInsensitive)) found << i;
                    return found;
                },
                {}};
    }

    DynamicSearchableDropdown* addPicker(const QStringList& list, bool atBottom = false)
    {
        return addPicker(items(list), atBottom);
    }

    // Adds a picker to the window's column and shows it ready for keys. Its callbacks write to
    // picked and cleared. A second call in the same test puts another picker into the same column,
    // below the earlier ones.
    DynamicSearchableDropdown* addPicker(DynamicSearchableDropdown::Items given, bool atBottom = false)
    {
        auto* dd = new DynamicSearchableDropdown(std::move(given), std::nullopt, [this](int i) { picked << i; },
                                                 [this] { ++cleared; }, QStringLiteral("Customer"));
        // The stretch takes the free height: before the picker it pushes it to the bottom, after
        // it keeps it at the top.
        if (atBottom) column->addStretch(1);
        column->addWidget(dd);
        if (!atBottom) column->addStretch(1);
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // On a real display a window takes the keyboard focus once it is active.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Lays the column out now, so that positions are settled before a test measures them or
        // opens a list.
        column->activate();
        QApplication::processEvents();
        return dd;
    }

    QStringList names;
    QWidget window;
    QVBoxLayout* column = nullptr;
    // The index of each pick in order, so a pick reported twice would show.
    QList<int> picked;
    int cleared = 0;
};

TEST_F(Picker, TypingSearchesAfterThePauseAndKeysPick)
{
    DynamicSearchableDropdown* dd = addPicker(names);
    dd->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->isOpen(); }, 1000));
    // Fourteen records with five shown leave nine.
    EXPECT_EQ(dd->moreText(), QStringLiteral("+9 more"));  // focus offers every record
    QTest::keyClicks(dd->field(), QStringLiteral("cust"));
    EXPECT_EQ(dd->filtered().size(), 14);  // still waiting for the pause
    // "cust" matches the twelve customers and neither supplier. Five are shown, which leaves seven
    // for the line below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->filtered().size() == 12; }, 1000));
    EXPECT_EQ(dd->shownTexts().size(), 5);
    EXPECT_EQ(dd->moreText(), QStringLiteral("+7 more"));
    EXPECT_FALSE(dd->opensAbove());

    // Added to what is already there, this makes "customer 1". It matches 10, 11 and 12, but not
    // "Customer 01", where a 0 follows the space.
    QTest::keyClicks(dd->field(), QStringLiteral("omer 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->filtered().size() == 3; }, 1000));
    EXPECT_EQ(dd->shownTexts(), (QStringList{"Customer 10", "Customer 11", "Customer 12"}));
    QTest::keyClick(dd->field(), Qt::Key_Down);
    QTest::keyClick(dd->field(), Qt::Key_Down);
    // The first Down highlights row 0 and the second row 1, which is "Customer 11".
    EXPECT_EQ(dd->highlighted(), 1);
    QTest::keyClick(dd->field(), Qt::Key_Return);
    // The index in the whole list, 10, and not the row in the filtered one, 1.
    EXPECT_EQ(picked, QList<int>{10});
    EXPECT_EQ(dd->field()->text(), QStringLiteral("Customer 11"));
    EXPECT_FALSE(dd->isOpen());
    // The pick changed the field's text. Waiting longer than the search delay would show a search
    // started by that change, which would open the list again.
    QTest::qWait(DynamicSearchableDropdown::kSearchDelayMs + 100);
    EXPECT_FALSE(dd->isOpen());  // a pick starts no search of its own
}

TEST_F(Picker, NoResultsClearAndMouse)
{
    DynamicSearchableDropdown* dd = addPicker(names);
    dd->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->isOpen(); }, 1000));
    EXPECT_EQ(dd->shownTexts().size(), 5);  // an empty field offers the first five
    QTest::keyClicks(dd->field(), QStringLiteral("zzz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->filtered().isEmpty(); }, 1000));
    // With no match the list stays open and its first line says so.
    EXPECT_TRUE(dd->isOpen());
    EXPECT_TRUE(dd->shownTexts().first().contains(QStringLiteral("No results found")));

    EXPECT_TRUE(dd->clearButton()->isVisible());
    QTest::mouseClick(dd->clearButton(), Qt::LeftButton);
    // Clearing reports once, empties the field and offers all fourteen records again. The checks
    // follow the click directly, so this does not wait for the search pause.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(dd->field()->text(), QString());
    EXPECT_TRUE(dd->isOpen());
    EXPECT_EQ(dd->filtered().size(), 14);

    // Case-blind match; a click on a row picks it.
    QTest::keyClicks(dd->field(), QStringLiteral("ALPHA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->filtered().size() == 2; }, 1000));
    // The two matches are "Alpha Trading" and "alpha alpha", so row 1 is record 13.
    QWidget* row = dd->listView()->findChildren<QWidget*>(QStringLiteral("dropdownRow")).at(1);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picked.isEmpty(); }, 1000));
    EXPECT_EQ(picked, QList<int>{13});
    EXPECT_EQ(dd->field()->text(), QStringLiteral("alpha alpha"));
}

TEST_F(Picker, EmptyListOpensNothingAndBottomFieldOpensUpwards)
{
    DynamicSearchableDropdown* empty = addPicker(QStringList{});
    empty->field()->setFocus();
    // Gives a list that was going to open the time to do so, as the check is that none does.
    QTest::qWait(50);
    EXPECT_FALSE(empty->isOpen());

    // A match rule that finds nothing for a blank query: before any search the list
    // still offers the first records as given.
    DynamicSearchableDropdown::Items typedOnly = items(names);
    // Unlike the rule from items(), this one finds nothing for a blank query, so the five rows
    // shown below cannot come from it.
    typedOnly.match = [this](const QString& q) {
        QList<int> found;
        for (int i = 0; i < names.size(); ++i)
            if (!q.isEmpty() && names[i].contains(q, Qt::CaseInsensitive)) found << i;
        return found;
    };
    DynamicSearchableDropdown* fresh = addPicker(typedOnly);
    fresh->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->isOpen(); }, 1000));
    EXPECT_EQ(fresh->shownTexts(), names.mid(0, 5));
    EXPECT_EQ(fresh->moreText(), QStringLiteral("+9 more"));
    // Closes this list before another picker is added to the same window.
    QTest::keyClick(fresh->field(), Qt::Key_Escape);

    // The stretch above it pushes this picker to the bottom of the column, where there is no room
    // for the list below.
    DynamicSearchableDropdown* low = addPicker(names, true);
    low->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return low->isOpen(); }, 1000));
    EXPECT_TRUE(low->opensAbove());
    // Compared in the window's coordinates: the list must end above the top edge of its field.
    EXPECT_LT(low->listView()->geometry().bottom(), low->mapTo(&window, QPoint(0, 0)).y());
    QTest::keyClick(low->field(), Qt::Key_Escape);
    EXPECT_FALSE(low->isOpen());
}

// Clicks and Escape as the window delivers them (to the widget under the pointer, then
// up through its parents), not handed straight to a row.
TEST_F(Picker, AClickOnARowPicksItAndEscapeClosesTheListOnly)
{
    int screenEscapes = 0;
    // Stands for the screen's own Escape key. It counts the presses that the open list does not
    // keep for itself.
    auto* screenKey = new QShortcut(QKeySequence(Qt::Key_Escape), &window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(screenKey, &QShortcut::activated, [&] { ++screenEscapes; });
    DynamicSearchableDropdown* dd = addPicker(names);
    // Sends the click to the window at the widget's place in it, so Qt finds the receiver itself
    // and anything lying over the widget would take the click.
    const auto click = [&](QWidget* on, QPoint at) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, on->mapTo(&window, at));
    };
    dd->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->isOpen(); }, 1000));

    // The band under the rows is part of the list: a click there picks and closes nothing.
    const QList<QLabel*> bands = dd->listView()->findChildren<QLabel*>();
    // The band is known by its text, "+9 more", the label that starts with a plus.
    const auto band = std::find_if(bands.begin(), bands.end(), [](QLabel* l) { return l->text().startsWith('+'); });
    ASSERT_NE(band, bands.end());
    click(*band, (*band)->rect().center());
    // A list that had begun to close would be gone after the length of its animation.
    QTest::qWait(DynamicSearchableDropdown::kAnimationMs + 50);
    EXPECT_TRUE(dd->isOpen());
    EXPECT_TRUE(picked.isEmpty());

    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(dd->isOpen());
    // The first Escape closes the list and goes no further, or one key press would close both the
    // list and the screen.
    EXPECT_EQ(screenEscapes, 0);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);  // nothing open: the screen's key
    EXPECT_EQ(screenEscapes, 1);

    // The field still has the focus after Escape, so this time the click has to open the list.
    QTest::mouseClick(dd->field(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->isOpen(); }, 1000));
    QWidget* row = dd->listView()->findChildren<QWidget*>(QStringLiteral("dropdownRow")).at(2);
    click(row, row->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picked.isEmpty(); }, 1000));
    // The field is empty, so the rows are the first records as given and row 2 is record 2,
    // "Customer 03".
    EXPECT_EQ(picked, QList<int>{2});
    EXPECT_EQ(dd->field()->text(), QStringLiteral("Customer 03"));
    EXPECT_FALSE(dd->isOpen());
}

// A field in the lower half of the window opens upwards when the list fits there, even
// when it would fit below: below it stand the buttons of the screen.
TEST_F(Picker, AFieldInTheLowerHalfOpensUpwards)
{
    window.resize(600, 1000);
    // 560 pixels of space put the field below the middle of the window, which is 1000 high.
    column->addSpacing(560);
    DynamicSearchableDropdown* dd = addPicker(names);
    const int fieldTop = dd->mapTo(&window, QPoint(0, 0)).y();
    // Makes sure of the test's premise: the room under the field holds five rows and 48 pixels
    // more. Otherwise the list would open upwards merely for want of space.
    ASSERT_GT(window.height() - fieldTop - dd->height() - 16, 5 * DynamicSearchableDropdown::kRowHeight + 48);
    dd->field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dd->isOpen(); }, 1000));
    EXPECT_TRUE(dd->opensAbove());
    EXPECT_LT(dd->listView()->geometry().bottom(), fieldTop);
}

TEST(FormDropdown, ValidatorMessageAndKeyboardChoice)
{
    QWidget window;
    QVariant chosen;
    // Declared before it is created because its own callback refers to it. The callback runs only
    // on a choice, when the pointer is set.
    AppDropdownField* field = nullptr;
    field = new AppDropdownField(
        QStringLiteral("Calculation"), {{QStringLiteral("fixed"), QStringLiteral("Fixed")}, {QStringLiteral("percent"), QStringLiteral("Percent")}},
        [&](const QVariant& v) {
            chosen = v;
            // The owner hands the chosen value back to the field, and the checks below read the
            // field after that.
            field->setValue(v);
        },
        QStringLiteral("▾"),
        [](const QVariant& v) -> std::optional<QString> {
            // An invalid QVariant is a field with nothing chosen yet, so validate() fails before
            // the first choice.
            if (!v.isValid()) return QStringLiteral("Field is required");
            return std::nullopt;
        },
        56, &window);
    window.show();
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(field->errorText(), QStringLiteral("Field is required"));
    field->combo()->setFocus();
    // With nothing chosen, Down takes the first entry. The callback gets its value, "fixed", while
    // the box shows its label, "Fixed".
    QTest::keyClick(field->combo(), Qt::Key_Down);
    EXPECT_EQ(chosen, QVariant(QStringLiteral("fixed")));
    EXPECT_EQ(field->errorText(), QString());  // the message goes once the value passes
    EXPECT_EQ(field->combo()->currentText(), QStringLiteral("Fixed"));
}

class DeleteDialog : public ::testing::Test {
protected:
    // Runs the dialog to its end; the result, or an invalid value while it is open.
    DeleteAlert* open(DeleteAlert::DeleteOperation op)
    {
        // The name holds quotation marks of its own, so the sentences must carry it unchanged
        // inside theirs: "Box "A"".
        auto* alert = new DeleteAlert(QStringLiteral("Box \"A\""), std::move(op), &window);
        // Closings are counted as well as their result kept, so a dialog that finishes twice is
        // noticed.
        QObject::connect(alert, &DialogCard::finished, &window, [this](const QVariant& r) { result = r; ++closes; });
        window.resize(800, 600);
        window.show();
        alert->show();
        return alert;
    }
    QWidget window;
    QVariant result;
    int closes = 0;
};

TEST_F(DeleteDialog, ConfirmSucceedsFailsOrThrows)
{
    // Three ends of an operation: 1 is a deletion, 0 a failure without a reason, and an exception
    // a failure whose message is shown. The one with a reason has its own closing time.
    struct Case {
        const char* what;
        DeleteAlert::DeleteOperation op;
        QString title;
        QString text;  // the sentence of the outcome
        QVariant result;
        int closesAfterMs;
    } cases[] = {
        {"deleted", [] { return Outcome<int>(1); }, QStringLiteral("Successfully Deleted"),
         QStringLiteral("\"Box \"A\"\" has been permanently deleted"), true, DeleteAlert::kResultMs},
        {"refused", [] { return Outcome<int>(0); }, QStringLiteral("Deletion Failed"),
         QStringLiteral("Unable to delete \"Box \"A\"\". Please try again."), false, DeleteAlert::kResultMs},
        // With a reason, trying again would not help: the reason is said instead.
        {"threw", []() -> Outcome<int> { throw std::runtime_error("FOREIGN KEY constraint failed"); },
         QStringLiteral("Deletion Failed"), QStringLiteral("Unable to delete \"Box \"A\"\"."), false,
         DeleteAlert::kErrorResultMs},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through all the cases, so the result and count of the one before are
        // cleared first.
        result = {};
        closes = 0;
        LogCapture log;
        DeleteAlert* alert = open(c.op);
        EXPECT_EQ(alert->contentText(), QStringLiteral("Are you sure you want to permanently delete \"Box \"A\"\"?"));
        QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        // The operations here end immediately, yet the dialog is still deleting after the click.
        // The work is therefore put off until the event loop runs, which lets the busy state show
        // first.
        EXPECT_EQ(alert->state(), DeleteAlert::State::Deleting);
        EXPECT_TRUE(alert->deleteButton()->text().contains(QStringLiteral("Deleting...")));
        // Both buttons are off while the operation is pending, so it cannot be started twice or
        // cancelled halfway.
        EXPECT_FALSE(alert->cancelButton()->isEnabled());
        EXPECT_FALSE(alert->deleteButton()->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() != DeleteAlert::State::Deleting; }, 1000));
        EXPECT_EQ(alert->contentTitle(), c.title);
        EXPECT_EQ(alert->contentText(), c.text);
        // Up to 300 ms before its time the outcome must still be on display. The dialog then has a
        // second to close, so closing too early and too late both fail.
        QTest::qWait(c.closesAfterMs - 300);
        EXPECT_EQ(closes, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 1000));
        EXPECT_EQ(result, c.result);
        if (c.result == QVariant(false)) {
            EXPECT_TRUE(log.containsPrefix(QStringLiteral("[DeleteAlert] Deleting \"Box \"A\"\" failed: ")));
        }
        // Picks out the case that threw by its closing time, which works only while the two times
        // differ.
        if (c.closesAfterMs == DeleteAlert::kErrorResultMs) {
            EXPECT_EQ(alert->errorText(), QStringLiteral("FOREIGN KEY constraint failed"));
        }
        // The dialog outlives its closing, since its error text is read after it, so the test
        // deletes it.
        delete alert;
    }
}

// The store's refusal is the reason shown, worded in the language of the moment, and
// the log keeps it in English.
TEST_F(DeleteDialog, RefusalIsSaidInEitherLanguage)
{
    struct Case {
        UiLanguage language;
        QString text;
        QString reason;
    } cases[] = {
        {UiLanguage::English, QStringLiteral("Unable to delete \"Box \"A\"\"."), QStringLiteral("The table has an open order")},
        {UiLanguage::Arabic, QStringLiteral("تعذّر حذف \u2068\"Box \"A\"\"\u2069."), QStringLiteral("الطاولة عليها طلب مفتوح")},
    };
    // The language is shared by the whole process, so it is kept here and put back at the end.
    const UiLanguage before = ActiveLanguage::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        ActiveLanguage::set(c.language);
        result = {};
        closes = 0;
        LogCapture log;
        // The operation returns only a code. The dialog turns it into words, so the same refusal
        // reads differently in the two rounds.
        DeleteAlert* alert = open([] { return Outcome<int>(Refusal{RefusalCode::TableHasOpenOrder}); });
        QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() == DeleteAlert::State::Failed; }, 1000));
        EXPECT_EQ(alert->contentText(), c.text);
        EXPECT_EQ(alert->errorText(), c.reason);
        // The same English line is expected in both rounds, whatever language the dialog shows.
        EXPECT_TRUE(log.containsPrefix(QStringLiteral("[DeleteAlert] Deleting \"Box \"A\"\" failed: The table has an open order")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, DeleteAlert::kErrorResultMs + 500));
        EXPECT_EQ(result, QVariant(false));
        delete alert;
    }
    ActiveLanguage::set(before);
}

TEST_F(DeleteDialog, CancelDismissAndArabic)
{
    int runs = 0;
    // Counts its runs and returns the count, so the first run gives 1, which the dialog takes as a
    // deletion.
    DeleteAlert* alert = open([&] { return Outcome<int>(++runs); });
    QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(result, QVariant(false));
    // Cancelling gives false without ever starting the operation.
    EXPECT_EQ(runs, 0);
    delete alert;

    // Dismissed while the operation is under way: it completes, the dialog stays closed once.
    closes = 0;
    alert = open([&] { return Outcome<int>(++runs); });
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // Comes straight after the click, before the put-off operation has had its turn.
    alert->dismiss();
    QTest::qWait(DeleteAlert::kResultMs + 200);
    // One closing, from the dismissal: the operation ending later must not finish the dialog
    // again.
    EXPECT_EQ(closes, 1);
    // The earlier cancel left false here, so an invalid value shows that the dismissal reported
    // its own result.
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(runs, 1);
    delete alert;

    const UiLanguage before = ActiveLanguage::current();
    ActiveLanguage::set(UiLanguage::Arabic);
    alert = open([] { return Outcome<int>(1); });
    EXPECT_EQ(alert->cancelButton()->text(), QStringLiteral("إلغاء"));
    // Only the end of the text is compared, as the word may have something in front of it.
    EXPECT_TRUE(alert->deleteButton()->text().endsWith(QStringLiteral("حذف")));
    // The whole dialog speaks Arabic, the name keeping its own order in the sentence.
    EXPECT_EQ(alert->contentTitle(), QStringLiteral("تأكيد الحذف"));
    EXPECT_EQ(alert->contentText(), QStringLiteral("هل أنت متأكد من حذف \u2068\"Box \"A\"\"\u2069 نهائيًا؟"));
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // Read directly after the click, while the operation is still waiting to run.
    EXPECT_TRUE(alert->deleteButton()->text().endsWith(QStringLiteral("جارٍ الحذف...")));
    ActiveLanguage::set(before);
    delete alert;
}

}  // namespace
}  // namespace korval
