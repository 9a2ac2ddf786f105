// The update check: which published versions count as newer, and when the announced
// version changes, against a "version.txt" in a temporary folder.
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/app_identity.h"
#include "korval_pos/providers/cloud_update_source.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/shell/update_banner.h"
#include "korval_shared/l10n/active_language.h"

#include "../services/sync/cloud_stand_in.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace korval::test {
namespace {

// Exercises the update check from its plain functions up to the banner. A checker owns an update
// source, compares the reply with the installed version in a file the test writes, and signals a
// change that the banner turns into showing or hiding itself. ScriptedSource replies at once or on
// demand, so the order of events is exact without a network, and the last test repeats the path
// with real requests. Each banner refers to its checker, so the checker is declared first and
// outlives it.
TEST(UpdateCheckerTest, NewerMeansNumericallyGreaterPartByPart)
{
    struct Case {
        const char* latest;
        const char* installed;
        bool newer;
    };
    // "2.0.10" against "2.0.9" is a pair that comparing as text gets wrong, since '1' sorts before
    // '9'; "2.0.3" against "2.0.11" is the same trap reversed. "2.1" wins at its second part
    // although it is shorter, a missing part counts as zero, and what follows '+' does not make a
    // version newer. A part that is no number, or an empty version on either side, gives false.
    for (const Case& c : {Case{"2.0.12", "2.0.11", true}, Case{"2.0.10", "2.0.9", true}, Case{"2.1", "2.0.11", true},
                          Case{"2.0", "2.0.0", false}, Case{"2.0.11+7", "2.0.11", false}, Case{"2.0.3", "2.0.11", false},
                          Case{"2.0.x", "2.0.0", false}, Case{"2.0.1", "", false}, Case{"", "2.0.1", false}}) {
        EXPECT_EQ(UpdateChecker::isStrictlyNewer(QString::fromLatin1(c.latest), QString::fromLatin1(c.installed)),
                  c.newer)
            << c.latest << " vs " << c.installed;
    }
    // The byte order mark is not white space to Qt, so ordinary trimming would stop at it and
    // leave it and the blank behind it.
    EXPECT_EQ(UpdateChecker::trimVersion(QStringLiteral("\uFEFF 2.0.11\r\n")), QStringLiteral("2.0.11"));
}

// Answers each fetch with the next reply; holds the callback while `hold` is set.
class ScriptedSource : public UpdateSource {
public:
    // Calls back before it returns unless held, so a test can look at the result right after
    // check(). The fetch is counted first, so a held one counts too.
    void fetchLatestVersion(std::function<void(std::optional<QString>)> done) override
    {
        ++fetches;
        if (hold) {
            // The checker stays in its checking state until the test calls the stored callback
            // itself.
            pending = std::move(done);
            return;
        }
        done(reply);
    }
    // Empty means that the source got no reply, which differs from a reply carrying an old
    // version.
    std::optional<QString> reply;
    bool hold = false;
    // Set only by a held fetch, and a second held fetch would replace it. Calling it while empty
    // throws.
    std::function<void(std::optional<QString>)> pending;
    // Lets a test tell a check that reached the source from one the checker turned away.
    int fetches = 0;
};

TEST(UpdateCheckerTest, AnnouncesOnceKeepsItWithoutReplyAndWithdrawsIt)
{
    QTemporaryDir dir;
    const QString versionFile = dir.filePath(QStringLiteral("version.txt"));
    writeFile(versionFile, QByteArray("2.0.11\n"));
    auto owned = std::make_unique<ScriptedSource>();
    // The reference is taken before ownership moves into the checker. The object itself stays
    // where it is, so the reference holds as long as the checker lives.
    ScriptedSource& source = *owned;
    UpdateChecker checker(std::move(owned), versionFile);
    // Attached before the first check, so that the first announcement is counted.
    QSignalSpy changed(&checker, &UpdateChecker::changed);

    // The blanks around the reply must be gone from the announced version, or the comparison below
    // would fail.
    source.reply = QStringLiteral(" 2.0.12 ");
    checker.check();
    checker.check();  // the same version again: no second notice
    EXPECT_EQ(checker.availableVersion(), QStringLiteral("2.0.12"));
    EXPECT_EQ(checker.installedVersion(), QStringLiteral("2.0.11"));
    EXPECT_EQ(changed.count(), 1);

    source.reply.reset();  // no reply: what was announced stays
    checker.check();
    EXPECT_EQ(checker.availableVersion(), QStringLiteral("2.0.12"));

    // A check that starts while one runs does nothing.
    source.hold = true;
    source.reply = QStringLiteral("2.0.12");
    checker.check();
    checker.check();
    // Two announcing checks, one without a reply and one held make four; the check made while the
    // held one runs adds none.
    EXPECT_EQ(source.fetches, 4);
    EXPECT_TRUE(checker.isChecking());
    // Removed while the reply is outstanding: the withdrawal below shows that the installed
    // version is looked up after the request began, not remembered from an earlier check.
    QFile::remove(versionFile);  // without "version.txt" nothing is ever announced
    source.pending(source.reply);
    EXPECT_FALSE(checker.isChecking());
    EXPECT_FALSE(checker.availableVersion());
    // The first signal was the announcement and the second is this withdrawal; the repeated
    // version and the missing reply gave none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(UpdateCheckerTest, BannerStandsWhileANewerVersionIsKnown)
{
    QTemporaryDir dir;
    const QString versionFile = dir.filePath(QStringLiteral("version.txt"));
    writeFile(versionFile, QByteArray("2.0.11"));
    auto owned = std::make_unique<ScriptedSource>();
    // Set before the move, since this test keeps no reference to the source afterwards.
    owned->reply = QStringLiteral("2.0.12");
    UpdateChecker checker(std::move(owned), versionFile);
    UpdateBanner banner(checker);
    // Building the banner starts no check, so nothing is known yet and it must begin hidden.
    EXPECT_TRUE(banner.isHidden());

    checker.check();
    EXPECT_FALSE(banner.isHidden());
    EXPECT_TRUE(banner.text()->text().contains(QStringLiteral("<b>v2.0.12</b>")));
    EXPECT_TRUE(banner.text()->text().contains(QStringLiteral("(v2.0.11)")));

    // An updater that cannot start leaves the button usable; a press while it is being
    // started does nothing.
    int runs = 0;
    // Takes the place of the real hand-over, so no process is started. Its false result reports
    // that the updater did not start.
    banner.setRestarter([&] {
        ++runs;
        EXPECT_FALSE(banner.restartButton()->isEnabled());
        // Called directly, because a click on the disabled button would never arrive. This tries
        // the method's own guard: without it the restarter would enter itself again and `runs`
        // would pass 1.
        banner.restartAndInstall();
        return false;
    });
    QTest::mouseClick(banner.restartButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(banner.restartButton()->isEnabled());
    EXPECT_FALSE(banner.failure()->isHidden());
    EXPECT_EQ(banner.failure()->text(), QStringLiteral("The updater could not be started"));

    QFile::remove(versionFile);
    // The source still offers 2.0.12, so it is the missing installed version alone that takes the
    // banner down.
    checker.check();
    EXPECT_TRUE(banner.isHidden());
}

// The banner's words follow the view's language, its button's too.
TEST(UpdateCheckerTest, BannerSpeaksTheViewsLanguage)
{
    QTemporaryDir dir;
    const QString versionFile = dir.filePath(QStringLiteral("version.txt"));
    writeFile(versionFile, QByteArray("2.0.11"));
    auto owned = std::make_unique<ScriptedSource>();
    owned->reply = QStringLiteral("2.0.12");
    UpdateChecker checker(std::move(owned), versionFile);
    UpdateBanner banner(checker);
    checker.check();
    const struct {
        UiLanguage language;
        const char* update;
        const char* restart;
    } languages[] = {{UiLanguage::English, "Update", "Restart"}, {UiLanguage::Arabic, "تحديث", "إعادة التشغيل"}};
    // The only check ran before this loop, so retranslate() has to rebuild the words from the
    // version already known.
    for (const auto& l : languages) {
        SCOPED_TRACE(l.restart);
        // The language is shared by the whole process and has to be set before retranslate(),
        // which reads it.
        ActiveLanguage::set(l.language);
        banner.retranslate();
        EXPECT_TRUE(banner.text()->text().contains(QString::fromUtf8(l.update) + QStringLiteral(" <b>v2.0.12</b>")));
        EXPECT_EQ(banner.restartButton()->text(), QStringLiteral("↻  ") + QString::fromUtf8(l.restart));
    }
    // The loop ends on Arabic, which later tests in the same process would otherwise inherit.
    ActiveLanguage::set(UiLanguage::NoView);
}

// One version for the build: what the update check reads beside the executable is what
// the application shows and tells the cloud.
TEST(UpdateCheckerTest, TheInstalledVersionIsTheBuildsOwn)
{
    // Looks in the folder of the built application, not of this test's own executable.
    QFile file(QFileInfo(QStringLiteral(KORVAL_APP_BINARY)).dir().filePath(QStringLiteral("version.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(UpdateChecker::trimVersion(QString::fromUtf8(file.readAll())), applicationVersion());
    EXPECT_EQ(SyncService::userAgent(), QStringLiteral("KorvalPOS/") + applicationVersion());
}

// Only a short version made of numbers is taken from the reply; anything else is no
// reply at all, so it withdraws nothing and announces nothing.
TEST(UpdateCheckerTest, CloudReplyGivesAVersionOnlyOfTheRightShape)
{
    const QByteArray long32 = "1.2.3.4.5.6.7.8.9.10.11.12.13.14";  // 32 characters
    // Guards the boundary cases below: 32 characters are accepted, and the same text with ".1"
    // added, 34 in all, is refused.
    ASSERT_EQ(long32.size(), 32);
    struct Case {
        QByteArray body;
        std::optional<QString> version;
    };
    // The first four bodies are accepted: a mark, blank or line end written as JSON escapes is
    // trimmed, other keys are ignored, and a suffix after '+' is kept. Among the refused,
    // "2.0.12+" has nothing after its sign, 2 is a number and not a string, and the last body
    // lacks its closing brace.
    const Case cases[] = {
        {R"({"version":"2.0.12"})", QStringLiteral("2.0.12")},
        {"{\"version\":\" \\ufeff2.0.12\\n\", \"other\": 1}", QStringLiteral("2.0.12")},
        {R"({"version":"2.0.11+build.7"})", QStringLiteral("2.0.11+build.7")},
        {"{\"version\":\"" + long32 + "\"}", QString::fromLatin1(long32)},
        {"{\"version\":\"" + long32 + ".1\"}", std::nullopt},
        {R"({"version":"2.0.x"})", std::nullopt},
        {R"({"version":"v2.0.12"})", std::nullopt},
        {R"({"version":"2..0"})", std::nullopt},
        {R"({"version":"2.0.12+"})", std::nullopt},
        {R"({"version":"2.0.12 beta"})", std::nullopt},
        {R"({"version":""})", std::nullopt},
        {R"({"version":2})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["2.0.12"])", std::nullopt},
        {"2.0.12", std::nullopt},
        {"<html>2.0.12</html>", std::nullopt},
        {R"({"version":"2.0.12")", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudUpdateSource::versionFromReply(c.body), c.version) << c.body.toStdString();
}

// The real request to the stand-in cloud: a newer version raises the banner; a version
// of the wrong shape, a long one and a reply that is not JSON do not.
TEST(UpdateCheckerTest, StandInCloudAnnouncesThroughTheBanner)
{
    KORVAL_REQUIRE_CLOUD_STAND_IN();
    CloudStandIn cloud;
    ASSERT_TRUE(cloud.start({QStringLiteral("--latest-version"), QStringLiteral("9.0.1")}))
        << cloud.error().toStdString();
    QTemporaryDir dir;
    const QString versionFile = dir.filePath(QStringLiteral("version.txt"));
    // Older than any version used below, so a refused reply cannot pass merely for being old:
    // "2.0.x" cut down to "2.0" would still count as newer and raise the banner.
    writeFile(versionFile, QByteArray("0.1.0\n"));

    // The request finishes in the event loop, so the result may be read only once isChecking() has
    // turned false.
    const auto checkOnce = [&](UpdateChecker& checker) {
        checker.check();
        EXPECT_TRUE(waitUntil([&] { return !checker.isChecking(); }, 15000));
    };
    // Makes a new source for each checker, since a checker takes ownership of the one it is given.
    const auto source = [&] {
        return std::make_unique<CloudUpdateSource>([url = cloud.baseUrl()] { return std::optional<QUrl>(url); });
    };
    {
        UpdateChecker checker(source(), versionFile);
        UpdateBanner banner(checker);
        checkOnce(checker);
        EXPECT_EQ(checker.availableVersion(), QStringLiteral("9.0.1"));
        EXPECT_FALSE(banner.isHidden());
        EXPECT_TRUE(banner.text()->text().contains(QStringLiteral("<b>v9.0.1</b>")));
    }
    // One digit and twenty times ".1" give 41 characters, well formed in every part, so only the
    // length can refuse it.
    const QString longVersion = QStringLiteral("9") + QStringLiteral(".1").repeated(20);
    // Each pair is a version to put into an ordinary reply or, where the second string is not
    // null, a whole body to send as it is.
    const std::vector<std::pair<QString, QString>> refused = {
        {QStringLiteral("2.0.x"), {}},
        {longVersion, {}},
        {{}, QStringLiteral("9.9.9")},
        {{}, QStringLiteral("<html>9.9.9</html>")},
    };
    for (const auto& [version, body] : refused) {
        const Json command = body.isNull() ? Json{{"command", "latest-version"}, {"version", ss(version)}}
                                           : Json{{"command", "latest-version"}, {"body", ss(body)}};
        // The wait below searches only from this line on. Without it the second round would be
        // satisfied by the first round's "latest-version" line and could check before the reply
        // had changed.
        const std::size_t seen = cloud.lines().size();
        cloud.command(qs(command.dump()));
        ASSERT_TRUE(cloud.waitForLine([](const Json& l) { return l.value("event", "") == "latest-version"; }, 5000, seen));
        // A new checker has announced nothing. One kept from the round above would go on holding
        // 9.0.1, because a refused reply withdraws nothing.
        UpdateChecker checker(source(), versionFile);
        UpdateBanner banner(checker);
        checkOnce(checker);
        EXPECT_FALSE(checker.availableVersion().has_value()) << version.toStdString() << body.toStdString();
        EXPECT_TRUE(banner.isHidden());
    }
}

}  // namespace
}  // namespace korval::test
