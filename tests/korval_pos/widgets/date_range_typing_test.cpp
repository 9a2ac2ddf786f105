// The range picker's date fields typed by keys, as a bookkeeper types a year or a whole
// date, in both languages on the display: what is typed is taken, and a date that is not
// whole or lies outside the days offered is refused in words while the range stays.
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace korval {
namespace {

// One way of typing the start date, with the start date expected once OK is pressed. The end date
// is not in the row, because typing never touches it.
struct TypedRangeCase {
    const char* what;
    std::function<void(QDateEdit*, QLineEdit*)> type;
    std::optional<QDate> from;  // none: refused
};

// Puts the cursor in the year section, so that the digits typed next go to the year and not to the
// month or day.
void clickOnTheYear(QDateEdit*, QLineEdit* line)
{
    // The year's digits stand at the field's left in both languages.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 6, line->height() / 2));
}

TEST(DateRangeTyping, ATypedYearOrDateIsTakenAndABadOneRefused)
{
    // Each picker opens on 2026-03-05 to 2026-03-09, so a typed year keeps the month and day:
    // "2025" gives 2025-03-05.
    const std::vector<TypedRangeCase> cases{
        {"a year typed where the field was clicked",
         [](QDateEdit* edit, QLineEdit* line) {
             clickOnTheYear(edit, line);
             QTest::keyClicks(edit, QStringLiteral("2025"));
         },
         QDate(2025, 3, 5)},
        {"a year typed after Home",
         [](QDateEdit* edit, QLineEdit*) {
             edit->setFocus();
             // Home goes to the first section, the year. No click has given the field its focus
             // here, so it is set first.
             QTest::keyClick(edit, Qt::Key_Home);
             QTest::keyClicks(edit, QStringLiteral("2024"));
         },
         QDate(2024, 3, 5)},
        {"a whole date typed over the whole field",
         [](QDateEdit* edit, QLineEdit*) {
             edit->setFocus();
             // With the whole field selected, the typed date replaces year, month and day
             // together, dashes included.
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(edit, QStringLiteral("2023-07-15"));
         },
         QDate(2023, 7, 15)},
        {"a year before the first day offered",
         [](QDateEdit* edit, QLineEdit* line) {
             clickOnTheYear(edit, line);
             // 2019-03-05 is a whole date but falls before 2020-01-01, the first day named in the
             // refusal.
             QTest::keyClicks(edit, QStringLiteral("2019"));
         },
         std::nullopt},
        {"a year half typed",
         [](QDateEdit* edit, QLineEdit* line) {
             clickOnTheYear(edit, line);
             // Two of the year's four digits leave the text short of a whole date when OK is
             // pressed.
             QTest::keyClicks(edit, QStringLiteral("20"));
         },
         std::nullopt},
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        // Language and direction are shared by the whole process. They are set before the picker
        // is built and put back after the loops.
        ActiveLanguage::set(language);
        QApplication::setLayoutDirection(language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (const TypedRangeCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language == UiLanguage::Arabic ? " (Arabic)" : " (English)"));
            std::optional<DateRange> picked;
            auto* picker = new DateRangePicker(DateRange{QDate(2026, 3, 5), QDate(2026, 3, 9)},
                                               [&](const DateRange& r) { picked = r; });
            // Becomes null when the picker is destroyed, so the test can tell that without
            // touching a dangling pointer.
            QPointer<DateRangePicker> alive(picker);
            picker->move(100, 100);
            picker->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
            QDateEdit* from = picker->fromEdit();
            c.type(from, from->findChild<QLineEdit*>());
            QTest::mouseClick(picker->okButton(), Qt::LeftButton);
            if (c.from) {
                // Checked straight after the click: OK reports the range at once, while the picker
                // itself may take up to a second to go.
                ASSERT_TRUE(picked.has_value());
                EXPECT_EQ(picked->start, *c.from) << picked->start.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(picked->end, QDate(2026, 3, 9));
                EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 1000));
            } else {
                EXPECT_FALSE(picked.has_value());
                // The steps below use the picker again, so the case stops here if it has gone.
                ASSERT_FALSE(alive.isNull());
                EXPECT_TRUE(picker->isVisible());
                EXPECT_TRUE(picker->refusal()->isVisible());
                EXPECT_EQ(picker->refusal()->text(),
                          KitTexts::of().dateTypedRefusedFormat().arg(
                              isolated(QStringLiteral("2020-01-01")),
                              isolated(DateRangePicker::lastSelectable().toString(QStringLiteral("yyyy-MM-dd")))));
                // A date put right takes the refusal away; the range is still there to pick.
                from->setDate(QDate(2026, 3, 1));
                // Changing the date is enough to hide the refusal, before OK is pressed again.
                EXPECT_FALSE(picker->refusal()->isVisible());
                QTest::mouseClick(picker->okButton(), Qt::LeftButton);
                ASSERT_TRUE(picked.has_value());
                EXPECT_EQ(picked->start, QDate(2026, 3, 1));
            }
            // An accepted range may already have destroyed the picker, so only a living one is
            // closed. The short wait lets it go before the next one opens in the same place.
            if (alive) alive->close();
            QTest::qWait(50);
        }
    }
    ActiveLanguage::set(UiLanguage::English);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace korval
