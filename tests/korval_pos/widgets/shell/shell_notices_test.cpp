// What start-up and the store report as values, in the words of the screen's language:
// the start-up warnings, a write that failed, and the box of a start that failed.
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korval::test {
namespace {

// Sets the language for one scope. On leaving it goes to NoView, not to the language set before,
// so these objects are not meant to be nested.
struct NoticesLanguage {
    explicit NoticesLanguage(UiLanguage language) { ActiveLanguage::set(language); }
    ~NoticesLanguage() { ActiveLanguage::set(UiLanguage::NoView); }
};

TEST(ShellNoticesTest, StartupWarningsAreDatabaseCardsInTheScreensLanguage)
{
    struct Case {
        UiLanguage language;
        StartupWarning warning;
        const char* title;
        const char* message;
    };
    // Only the words around the detail are translated; the database's own text comes through
    // unchanged in both languages.
    const std::vector<Case> cases = {
        {UiLanguage::English, {StartupWarning::Damaged, QStringLiteral("page 7 is never used")}, "Database",
         "The database check found problems: page 7 is never used"},
        {UiLanguage::Arabic, {StartupWarning::Damaged, QStringLiteral("page 7 is never used")}, "قاعدة البيانات",
         "وجد فحص قاعدة البيانات مشكلات: page 7 is never used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // It needs a name: an unnamed temporary would end with this statement and put NoView back
        // before the card is built.
        const NoticesLanguage language(c.language);
        const MessageData card = startupWarningCard(c.warning);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title));
        EXPECT_EQ(card.message, QString::fromUtf8(c.message));
    }

    // The window's notices show each as an error card.
    std::vector<std::pair<MessageData, bool>> shown;
    // Receives the alerts in place of a window for as long as it is in scope. The lambda writes to
    // shown by reference, so shown is declared first and destroyed last.
    AlertStack::PresenterScope sink([&](const MessageData& m, bool isError) { shown.push_back({m, isError}); });
    // Needed again, since each round of the loop above left the language at NoView.
    const NoticesLanguage language(UiLanguage::English);
    shellNotices().startupWarning({StartupWarning::Damaged, QStringLiteral("page 7 is never used")});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first.message, QStringLiteral("The database check found problems: page 7 is never used"));
    EXPECT_TRUE(shown[0].second);
}

TEST(ShellNoticesTest, AFailedWriteIsSaidByWhatFailedInTheScreensLanguage)
{
    struct Case {
        UiLanguage language;
        // An exception_ptr can hold any thrown type, which lets one table mix unrelated errors and
        // even a plain int.
        std::exception_ptr failure;
        const char* message;
    };
    // The generic parameter keeps the exact type of each failure, so dataFailureCard() can tell
    // them apart when it looks at what was thrown.
    const auto thrown = [](auto failure) { return std::make_exception_ptr(failure); };
    // The kind of failure picks the opening words: database, settings, or a general one for the
    // rest, each followed by the error's own text. The thrown 42 is no std::exception and has no
    // text to offer, so "unknown error" in the screen's language takes its place.
    const std::vector<Case> cases = {
        {UiLanguage::English, thrown(SqliteError(13, "database or disk is full")),
         "The database cannot be written: database or disk is full"},
        {UiLanguage::Arabic, thrown(SqliteError(13, "database or disk is full")),
         "لا يمكن الكتابة في قاعدة البيانات: database or disk is full"},
        {UiLanguage::English, thrown(SettingsWriteError("no space left")), "The settings cannot be saved: no space left"},
        {UiLanguage::Arabic, thrown(SettingsWriteError("no space left")), "تعذّر حفظ الإعدادات: no space left"},
        {UiLanguage::English, thrown(std::runtime_error("lost")), "Error saving data: lost"},
        {UiLanguage::Arabic, thrown(42), "خطأ في حفظ البيانات: خطأ غير معروف"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const NoticesLanguage language(c.language);
        const MessageData card = dataFailureCard(c.failure);
        // The title depends on the language alone, whichever failure it is.
        EXPECT_EQ(card.title, c.language == UiLanguage::English ? QStringLiteral("Error saving data")
                                                                : QStringLiteral("خطأ في حفظ البيانات"));
        EXPECT_EQ(card.message, QString::fromUtf8(c.message));
    }

    // Guarded work: the card shown and logged, and the caller told it did not finish.
    std::vector<MessageData> shown;
    AlertStack::PresenterScope sink([&](const MessageData& m, bool isError) {
        EXPECT_TRUE(isError);
        shown.push_back(m);
    });
    const NoticesLanguage language(UiLanguage::English);
    LogCapture log;
    // The exception must stop inside guardData(): if it escaped, the test would fail here instead
    // of getting false.
    EXPECT_FALSE(guardData([] { throw SqliteError(8, "attempt to write a readonly database"); }));
    // Work that succeeds returns true and leaves no trace, which is why one card and one log line
    // are still all there is below.
    EXPECT_TRUE(guardData([] {}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, QStringLiteral("The database cannot be written: attempt to write a readonly database"));
    // The whole list is compared, so a second line would fail too. The line is the card's message
    // behind "[data] ".
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("[data] The database cannot be written: attempt to write a readonly database")});
}

TEST(ShellNoticesTest, AStartThatFailedIsSaidInBothLanguagesWhateverTheScreens)
{
    // Arabic is set on purpose: the texts below still carry both languages, English first.
    const NoticesLanguage language(UiLanguage::Arabic);
    EXPECT_EQ(startupFailureMessage(DatabaseTooNewError(9)),
              QStringLiteral("This database was written by a newer version of Korval Vendra\n"
                             "قاعدة البيانات هذه من إصدار أحدث من كورفال فيندرا"));
    // An error without words of its own gets the general sentence in both languages, then its
    // what() text after a blank line.
    EXPECT_EQ(startupFailureMessage(std::runtime_error("disk I/O error")),
              QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.\n\ndisk I/O error"));
}

}  // namespace
}  // namespace korval::test
