// A database that fails under the running application: read-only, full, damaged or
// written by a newer version. The user is told, the screen stays usable, the process
// lives, and a newer file is left exactly as it was.
#include "../shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/file_problem_card.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_shared/utils/app_paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace korval::test {
namespace {

// A file this process cannot write, root included: root ignores rights, so it gets the
// immutable flag (as "chattr +i" sets it); anyone else gets read-only rights.
class UnwritableFile {
public:
    explicit UnwritableFile(QString path) : m_path(std::move(path)), m_byFlag(geteuid() == 0)
    {
        m_ok = m_byFlag ? setImmutable(true) : QFile::setPermissions(m_path, QFileDevice::ReadOwner);
    }
    ~UnwritableFile()
    {
        if (!m_ok) return;
        if (m_byFlag) setImmutable(false);
        else QFile::setPermissions(m_path, kOwnerOnlyFile);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    bool m_byFlag;
    bool m_ok = false;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DatabaseFaultsTest : public ShellFixture {
protected:
    // A paired primary with one cashier; the database closed, to be spoilt.
    void prepareShop()
    {
        if (!m_service) openService();
        openServiceWithDevice();
        settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
        addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("Pass-1"), {QStringLiteral("sell")});
        m_service.reset();
    }
    LoginScreen* toLogin()
    {
        startWindow();
        EXPECT_TRUE(waitForTop(QStringLiteral("/login")));
        return topAs<LoginScreen>();
    }
    void signIn(LoginScreen* login)
    {
        QTest::keyClicks(login->passwordField(), QStringLiteral("Pass-1"));
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    }
    QStringList cardMessages()
    {
        QStringList out;
        for (const AlertCard* card : window().alerts().cards()) out << card->message();
        return out;
    }
    bool waitForCard(const QString& beginning)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList messages = cardMessages();
                return std::any_of(messages.begin(), messages.end(),
                                   [&](const QString& m) { return m.startsWith(beginning); });
            },
            5000);
    }
    // What start-up warned of, in the screen's words.
    QStringList startupWarnings() const
    {
        QStringList out;
        for (const StartupWarning& w : m_services.startupWarnings) out << startupWarningCard(w).message;
        return out;
    }
    long long sessions()
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sessions"))->at("n").get<long long>();
    }
};

TEST_F(DatabaseFaultsTest, SigningInOnADatabaseThatCannotBeWrittenShowsWhyAndTheFormStaysUsable)
{
    struct Case {
        const char* name;
        bool readOnly;  // else full
        const char* reason;
    };
    // Full first: the read-only case needs rights this process may not have.
    for (const Case c : {Case{"full", false, "disk I/O error"},
                         Case{"read-only", true, "attempt to write a readonly database"}}) {
        SCOPED_TRACE(c.name);
        m_window.reset();
        m_services = AppServices();
        m_service.reset();
        QFile::remove(dbPath());
        prepareShop();
        std::unique_ptr<UnwritableFile> readOnly;
        if (c.readOnly) {
            readOnly = std::make_unique<UnwritableFile>(dbPath());
            if (!readOnly->ok()) GTEST_SKIP() << "this file system cannot make the file unwritable";
        }
        openService();
        LoginScreen* login = toLogin();
        ASSERT_TRUE(login);
        std::unique_ptr<FileSizeLimit> full;
        if (!c.readOnly) {
            // Every later write to the write-ahead log comes up short, as on a full disk.
            db().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            full = std::make_unique<FileSizeLimit>(100);
        }

        signIn(login);
        ASSERT_TRUE(waitForCard(QStringLiteral("The database cannot be written: ") + QLatin1String(c.reason)))
            << cardMessages().join(u'|').toStdString();
        // Still there, ready for another try; nobody signed in, no shift opened.
        EXPECT_EQ(navigator().topName(), QStringLiteral("/login"));
        EXPECT_FALSE(login->isLoading());
        EXPECT_TRUE(login->loginButton()->isEnabled());
        EXPECT_FALSE(app().user());
        EXPECT_FALSE(app().session());
        EXPECT_EQ(sessions(), 0);

        if (full) {
            // With room again, the same form signs in.
            full.reset();
            login->passwordField()->clear();
            signIn(login);
            EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
            EXPECT_EQ(sessions(), 1);
        }
    }
}

TEST_F(DatabaseFaultsTest, StartUpWarnsOfAReadOnlyOrDamagedDatabase)
{
    // Damaged: the header counts free pages the file does not have.
    prepareShop();
    {
        QByteArray bytes = fileBytes(dbPath());
        ASSERT_GT(bytes.size(), 40);
        bytes[39] = 3;
        writeFile(dbPath(), bytes);
    }
    openService();
    // Checked before start-up asks, as when the check has already answered.
    service().checkIntegrity();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));
    toLogin();
    const QString damaged = QStringLiteral("The database check found problems: ");
    ASSERT_EQ(startupWarnings().size(), 1);
    EXPECT_TRUE(startupWarnings().front().startsWith(damaged + QStringLiteral("*** in database main ***")))
        << startupWarnings().front().toStdString();
    EXPECT_TRUE(waitForCard(damaged));

    // Read-only.
    m_window.reset();
    m_services = AppServices();
    m_service.reset();
    QFile::remove(dbPath());
    prepareShop();
    UnwritableFile readOnly(dbPath());
    if (!readOnly.ok()) GTEST_SKIP() << "this file system cannot make the file unwritable";
    openService();
    EXPECT_TRUE(service().openReport.readOnly);
    toLogin();
    EXPECT_EQ(startupWarnings(),
              QStringList{QStringLiteral("The database can only be read: changes cannot be saved")});
    EXPECT_TRUE(waitForCard(QStringLiteral("The database can only be read")));
}

// Opening does not read the whole file: the check runs beside the shown window, on its
// own connection, and a damaged file is said once it answers; a sound one says nothing.
TEST_F(DatabaseFaultsTest, TheIntegrityCheckRunsAfterTheWindowShowsAndReportsADamagedFile)
{
    const QString damaged = QStringLiteral("The database check found problems: ");
    for (const bool spoil : {false, true}) {
        SCOPED_TRACE(spoil ? "damaged" : "sound");
        m_window.reset();
        m_services = AppServices();
        m_service.reset();
        QFile::remove(dbPath());
        prepareShop();
        if (spoil) {
            QByteArray bytes = fileBytes(dbPath());
            ASSERT_GT(bytes.size(), 40);
            bytes[39] = 3;  // free pages the file does not have
            writeFile(dbPath(), bytes);
        }
        openService();
        EXPECT_FALSE(service().openReport.integrityChecked);
        toLogin();
        EXPECT_TRUE(startupWarnings().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
        EXPECT_EQ(service().openReport.integrity == QLatin1String("ok"), !spoil) << service().openReport.integrity.toStdString();
        if (spoil) {
            EXPECT_TRUE(waitForCard(damaged + QStringLiteral("*** in database main ***")))
                << cardMessages().join(u'|').toStdString();
        } else {
            QTest::qWait(50);
            EXPECT_TRUE(cardMessages().filter(damaged).isEmpty());
        }
        // The window stays usable while and after the file is read.
        signIn(topAs<LoginScreen>());
        EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
    }
}

// One byte of a leaf page of an index spoilt. The first start's check finds it; every
// later start says it at once and checks again; a cashier signing in is told that
// somebody with the settings right must answer, and such a user is asked (restore,
// export, carry on) until they answer. Answered, nothing is said, but the checks go on.
TEST_F(DatabaseFaultsTest, ADamagedFileIsSaidAtEveryStartUntilSomebodyWithTheSettingsRightAnswers)
{
    prepareShop();
    openService();
    addUser(QStringLiteral("Basma"), QStringLiteral("basma"), QStringLiteral("Pass-1"), {QStringLiteral("settingsManage")});
    const long long page =
        db().queryOne(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'idx_bonds_user'"))->at("rootpage").get<long long>();
    const long long pageSize = db().queryOne(QStringLiteral("PRAGMA page_size"))->at("page_size").get<long long>();
    m_service.reset();
    {
        QByteArray bytes = fileBytes(dbPath());
        const long long at = (page - 1) * pageSize;
        ASSERT_EQ(bytes.at(at), 0x0A);  // a leaf page of an index
        bytes[at] = 0x03;
        writeFile(dbPath(), bytes);
    }
    const QString damaged = QStringLiteral("The database check found problems: *** in database main ***");
    const auto restart = [&] {
        m_window.reset();
        m_services = AppServices();
        m_service.reset();
        openService();
        return toLogin();
    };
    const auto choose = [&](LoginScreen* login, const QString& name) {
        login->userBox()->setCurrentIndex(login->userBox()->findText(name, Qt::MatchContains));
        signIn(login);
        EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
    };

    openService();
    toLogin();
    EXPECT_TRUE(startupWarnings().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
    EXPECT_TRUE(waitForCard(damaged)) << cardMessages().join(u'|').toStdString();

    // The second start: said before the check answers, and checked again.
    LoginScreen* login = restart();
    ASSERT_EQ(startupWarnings().size(), 1);
    EXPECT_TRUE(startupWarnings().front().startsWith(damaged)) << startupWarnings().front().toStdString();
    EXPECT_TRUE(waitForCard(damaged));
    EXPECT_TRUE(service().openReport.fullCheckDue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));
    // A cashier is told, not asked.
    choose(login, QStringLiteral("Amal"));
    EXPECT_TRUE(waitForCard(QStringLiteral("The database check found problems. A user with the settings right must sign in")));
    EXPECT_FALSE(qobject_cast<FileProblemCard*>(window().modals().topCard()));

    // The third start: still said; the manager is asked, in the screen's language, and
    // the question stays through a copy until carrying on answers it.
    login = restart();
    EXPECT_EQ(startupWarnings().size(), 1u);
    choose(login, QStringLiteral("Basma"));
    auto* card = qobject_cast<FileProblemCard*>(window().modals().topCard());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->message().startsWith(QStringLiteral("The database check found problems. Restore the newest backup")));
    QTest::mouseClick(card->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(card->result().startsWith(QStringLiteral("A copy of the file was written to ")));
    EXPECT_EQ(window().modals().topCard(), card);
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::Damaged);
    QTest::mouseClick(card->carryOnButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    EXPECT_EQ(service().fileProblem(), FileHealth::Problem::None);

    // Answered: nothing said at the next start, but the file is checked again.
    restart();
    EXPECT_TRUE(startupWarnings().isEmpty());
    EXPECT_TRUE(service().openReport.fullCheckDue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
    EXPECT_NE(service().openReport.integrity, QStringLiteral("ok"));
}

// Rights its owner took away are the owner's word, also for a process that could
// write the file all the same (root): it is opened for reading only and stays as it was.
TEST_F(DatabaseFaultsTest, ADatabaseItsOwnerMadeReadOnlyStartsReadOnlyAndStaysByteForByte)
{
    prepareShop();
    ASSERT_TRUE(QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = fileBytes(dbPath());
    openService();
    EXPECT_TRUE(service().openReport.readOnly);
    LoginScreen* login = toLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(startupWarnings(),
              QStringList{QStringLiteral("The database can only be read: changes cannot be saved")});
    EXPECT_TRUE(waitForCard(QStringLiteral("The database can only be read")));
    // Signing in would open a shift: refused and said.
    signIn(login);
    EXPECT_TRUE(waitForCard(QStringLiteral("The database cannot be written: attempt to write a readonly database")))
        << cardMessages().join(u'|').toStdString();
    EXPECT_EQ(sessions(), 0);

    m_window.reset();
    m_services = AppServices();
    m_service.reset();
    EXPECT_EQ(fileBytes(dbPath()), before);
    // Group and others lost their rights; the owner kept its own, and no more.
    EXPECT_EQ(fileMode(dbPath()), 0400);
    QFile::setPermissions(dbPath(), kOwnerOnlyFile);
}

TEST_F(DatabaseFaultsTest, ADatabaseOfANewerVersionIsNeitherOpenedNorChanged)
{
    prepareShop();
    {
        // As a newer version might leave it: another journal mode, a higher schema version.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA user_version=2;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const QByteArray before = fileBytes(dbPath());
    try {
        openService();
        FAIL() << "a newer database was opened";
    } catch (const DatabaseTooNewError& e) {
        EXPECT_EQ(e.storedVersion(), 2);
        EXPECT_EQ(startupFailureMessage(e),
                  QStringLiteral("This database was written by a newer version of Korval Vendra\n"
                                 "قاعدة البيانات هذه من إصدار أحدث من كورفال فيندرا"));
    }
    EXPECT_EQ(fileBytes(dbPath()), before);
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-wal")));

    // Any other failure keeps its own words under the general message.
    const std::runtime_error other("disk I/O error");
    EXPECT_EQ(startupFailureMessage(other),
              QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.\n\ndisk I/O error"));
}

}  // namespace
}  // namespace korval::test
