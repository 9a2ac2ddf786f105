// A database that fails under the running application: read-only, full, damaged or
// written by a newer version. The user is told, the screen stays usable, the process
// lives, and a newer file is left exactly as it was.
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/shop_file_preparation.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/file_problem_card.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_shared/utils/app_paths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QVBoxLayout>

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
    // A new shop from nothing: the file and its record gone.
    void removeShopFile()
    {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-health")})
            QFile::remove(dbPath() + suffix);
    }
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

// A file that cannot be written from the start is refused at opening (below); a disk that
// fills while the application runs is met at the first write.
TEST_F(DatabaseFaultsTest, SigningInOnADatabaseThatCannotBeWrittenShowsWhyAndTheFormStaysUsable)
{
    prepareShop();
    openService();
    LoginScreen* login = toLogin();
    ASSERT_TRUE(login);
    // Every later write to the write-ahead log comes up short, as on a full disk.
    db().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    auto full = std::make_unique<FileSizeLimit>(100);

    signIn(login);
    ASSERT_TRUE(waitForCard(QStringLiteral("The database cannot be written: disk I/O error")))
        << cardMessages().join(u'|').toStdString();
    // Still there, ready for another try; nobody signed in, no shift opened.
    EXPECT_EQ(navigator().topName(), QStringLiteral("/login"));
    EXPECT_FALSE(login->isLoading());
    EXPECT_TRUE(login->loginButton()->isEnabled());
    EXPECT_FALSE(app().user());
    EXPECT_FALSE(app().session());
    EXPECT_EQ(sessions(), 0);

    // With room again, the same form signs in.
    full.reset();
    login->passwordField()->clear();
    signIn(login);
    EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
    EXPECT_EQ(sessions(), 1);
}

TEST_F(DatabaseFaultsTest, StartUpWarnsOfADamagedDatabase)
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
        removeShopFile();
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
    // Told whom to call, in words that stay.
    EXPECT_TRUE(waitForCard(QStringLiteral("The database check found problems. Call Basma: a user with the settings right must sign in")))
        << cardMessages().join(u'|').toStdString();
    QTest::qWait(AlertCardLayer::kLifeMs + 500);
    EXPECT_TRUE(waitForCard(QStringLiteral("The database check found problems. Call Basma")));
    EXPECT_TRUE(waitForCard(damaged));
    EXPECT_FALSE(qobject_cast<FileProblemCard*>(window().modals().topCard()));

    // The third start: still said; the manager is asked, in the screen's language, and
    // the question stays through a copy until carrying on answers it.
    login = restart();
    EXPECT_EQ(startupWarnings().size(), 1u);
    choose(login, QStringLiteral("Basma"));
    auto* card = qobject_cast<FileProblemCard*>(window().modals().topCard());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->message().startsWith(QStringLiteral("The database check found problems. Restore the newest backup")));
    // Whole at 1366 × 768 in both languages: every line and every button's words.
    window().resize(kScreen);
    for (const char* code : {"ar", "en"}) {
        app().setLocale(QString::fromLatin1(code));
        QTest::qWait(50);
        EXPECT_TRUE(window().rect().contains(card->geometry())) << code;
        EXPECT_GE(card->height(), card->sizeHint().height()) << code;
        for (QPushButton* b : {card->restoreButton(), card->exportButton(), card->carryOnButton()})
            EXPECT_GE(b->width(), b->sizeHint().width()) << code << " " << b->text().toStdString();
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("shop-file-damaged-card"), QString::fromLatin1(code)));
    }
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

// A shop file that cannot be written would open for reading only and fail at the first
// sale: it is refused at opening with the reason, and left byte for byte with its rights
// and its record. Rights its owner took away are the owner's word, also for a process
// that could write the file all the same (root).
TEST_F(DatabaseFaultsTest, AShopFileThatCannotBeWrittenIsRefusedAtOpeningAndLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<UnwritableFile>()> spoil;  // none back: rights to restore
        const char* reason;  // none: the system's words
    };
    // Root may write what its owner made read-only: only the rights say it.
    const bool root = geteuid() == 0;
    const Case cases[] = {
        {"its owner made it read-only",
         [this] {
             EXPECT_TRUE(QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                             QFileDevice::ReadOther));
             return std::unique_ptr<UnwritableFile>();
         },
         root ? "its owner made it read-only" : nullptr},
        {"this process may not write it", [this] { return std::make_unique<UnwritableFile>(dbPath()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_service.reset();
        removeShopFile();
        prepareShop();
        const QByteArray before = fileBytes(dbPath());
        const QByteArray record = fileBytes(dbPath() + QStringLiteral("-health"));
        const std::unique_ptr<UnwritableFile> unwritable = c.spoil();
        if (unwritable && !unwritable->ok()) GTEST_SKIP() << "this file system cannot make the file unwritable";
        const int mode = fileMode(dbPath());

        prepareShopFile(dbPath(), [](PrepareStep) {});
        try {
            openService();
            ADD_FAILURE() << "a shop file that cannot be written was opened";
        } catch (const ShopFileUnwritable& e) {
            const QString said = QString::fromUtf8(e.what());
            const QString start = QStringLiteral("cannot write ") + dbPath() + QStringLiteral(": ");
            EXPECT_TRUE(said.startsWith(start)) << said.toStdString();
            if (c.reason) {
                EXPECT_EQ(said, start + QLatin1String(c.reason));
            } else {
                EXPECT_GT(said.size(), start.size()) << "no reason";
            }
            EXPECT_EQ(startupFailureMessage(e, QStringLiteral("/s")),
                      QStringLiteral("The application could not start.\nتعذّر تشغيل البرنامج.\n\n"
                                     "The database cannot be written: ") + said +
                          QStringLiteral("\nلا يمكن الكتابة في قاعدة البيانات: \u2068") + said +
                          QStringLiteral("\u2069\n\nFolder: /s\nالمجلد: \u2068/s\u2069"));
        }
        EXPECT_EQ(fileBytes(dbPath()), before);
        EXPECT_EQ(fileMode(dbPath()), mode);
        EXPECT_EQ(fileBytes(dbPath() + QStringLiteral("-health")), record);
        EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-shm")));
        if (!unwritable) QFile::setPermissions(dbPath(), kOwnerOnlyFile);
    }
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

// The start of the application over a shop file that cannot be opened as it stands (cut
// short, no longer a database, deleted with its record): the question comes before
// anything opens or writes the file, in both languages, at every start until it is
// answered; only the answers that can work are offered; the file and its record are left
// byte for byte through every start and every copy; a restore brings back the newest
// sound copy, said by its date, and the shop opens on it and signs in.
TEST_F(DatabaseFaultsTest, AShopFileThatCannotBeOpenedIsAskedAboutAtEveryStartUntilASoundCopyReplacesIt)
{
    struct Case {
        const char* name;
        FileHealth::Problem problem;
        std::function<void(const QString& path)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"cut short", FileHealth::Problem::Damaged,
         [](const QString& path) {
             QByteArray b = fileBytes(path);
             b.chop(3 * 4096);
             writeFile(path, b);
         },
         "The shop file is damaged and cannot be opened."},
        {"no longer a database", FileHealth::Problem::Damaged,
         [](const QString& path) {
             QByteArray b = fileBytes(path);
             b.replace(0, 16, QByteArray(16, 'x'));
             writeFile(path, b);
         },
         "The shop file is damaged and cannot be opened."},
        {"deleted", FileHealth::Problem::Missing, [](const QString& path) { QFile::remove(path); },
         "The shop file is missing, but it held "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window.reset();
        m_services = AppServices();
        m_service.reset();
        QDir dir = QFileInfo(dbPath()).dir();
        for (const QString& name : dir.entryList({QStringLiteral("tolva*")}, QDir::Files)) dir.remove(name);
        prepareShop();
        // Traded, then checked whole: a sound copy is kept beside.
        openService();
        for (int i = 0; i < 60; ++i)
            db().execute(QStringLiteral("INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, "
                                        "createdAt) VALUES (?, ?, 'Hala Trading', 'Amal', 'Cash', 12.35, 'closed', "
                                        "'2025-03-01T09:00:00.000')"),
                         {jText(QStringLiteral("s%1").arg(i)), jText(QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')))});
        service().checkIntegrity();
        ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
        ASSERT_EQ(service().openReport.integrity, QStringLiteral("ok"));
        const std::optional<ShopFileCopies::Found> copy = ShopFileCopies::newestSound(dbPath());
        ASSERT_TRUE(copy);
        m_service.reset();
        c.spoil(dbPath());
        const QByteArray file = fileBytes(dbPath());
        const QByteArray record = fileBytes(FileHealth::recordPath(dbPath()));

        QWidget question;
        question.resize(kScreen);
        auto* layout = new QVBoxLayout(&question);
        FileProblemCard* card = nullptr;
        // Two starts: asked at each, an export between them.
        for (int start = 0; start < 2; ++start) {
            prepareShopFile(dbPath(), [](PrepareStep) {});
            try {
                openService();
                FAIL() << "opened";
            } catch (const ShopFileLostHistory& lost) {
                EXPECT_EQ(lost.problem(), c.problem);
                delete card;
                // As start-up asks it.
                const std::optional<ShopFileCopies::Found> newest = ShopFileCopies::newestSound(lost.path());
                card = new FileProblemCard(
                    lost.problem(), lost.detail(),
                    [path = lost.path()](FileHealth::Choice choice) { return DatabaseService::answerBeforeOpening(path, choice); },
                    true, &question, newest ? newest->madeAt : QDateTime(), !lost.unreadable());
                layout->addWidget(card, 0, Qt::AlignCenter);
                card->show();
            }
            m_service.reset();
            ASSERT_TRUE(card);
            question.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
            const QString date = copy->madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            EXPECT_TRUE(card->message().startsWith(QLatin1String(c.says))) << card->message().toStdString();
            EXPECT_TRUE(card->message().contains(QStringLiteral("The newest sound copy was made on ") + date))
                << card->message().toStdString();
            EXPECT_TRUE(card->message().contains(QStringLiteral("أُنشئت أحدث نسخة سليمة في")));
            EXPECT_TRUE(card->restoreButton()->isVisible());
            // Carrying on with a file that cannot open is not offered; a deleted file starts a new shop.
            EXPECT_EQ(card->carryOnButton()->isVisible(), c.problem == FileHealth::Problem::Missing);
            EXPECT_EQ(card->exportButton()->isVisible(), c.problem != FileHealth::Problem::Missing);
            if (c.problem == FileHealth::Problem::Missing) {
                EXPECT_EQ(card->carryOnButton()->text(), QStringLiteral("Start a new shop\nبدء متجر جديد"));
            }
            EXPECT_TRUE(QRect(QPoint(), kScreen).contains(card->geometry()));
            for (QPushButton* b : {card->restoreButton(), card->exportButton(), card->carryOnButton()}) {
                if (b->isVisible()) {
                    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
                }
            }
            if (start == 0) {
                question.setLayoutDirection(Qt::LeftToRight);
                EXPECT_TRUE(saveScreenshot(question, QStringLiteral("shop-file-question-") + QString::fromLatin1(c.name).replace(u' ', u'-'),
                                           QStringLiteral("en")));
                question.setLayoutDirection(Qt::RightToLeft);
                EXPECT_TRUE(saveScreenshot(question, QStringLiteral("shop-file-question-") + QString::fromLatin1(c.name).replace(u' ', u'-'),
                                           QStringLiteral("ar")));
                question.setLayoutDirection(Qt::LeftToRight);
            }
            if (card->exportButton()->isVisible()) {
                QTest::mouseClick(card->exportButton(), Qt::LeftButton);
                EXPECT_TRUE(card->result().startsWith(QStringLiteral("A copy of the file was written to "))) << card->result().toStdString();
            }
            // Nothing written over the evidence, by any start or copy.
            EXPECT_EQ(fileBytes(dbPath()), file);
            EXPECT_EQ(QFile::exists(dbPath()), c.problem != FileHealth::Problem::Missing);
            EXPECT_EQ(fileBytes(FileHealth::recordPath(dbPath())), record);
        }

        QVariant answered;
        QObject::connect(card, &DialogCard::finished, &question, [&](const QVariant& result) { answered = result; });
        // Asked first: which copy, and that the work after it is not in it; Cancel restores nothing.
        const QString date = copy->madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        for (const bool cancel : {true, false}) {
            QTest::mouseClick(card->restoreButton(), Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_FALSE(answered.isValid());
            EXPECT_EQ(card->confirmation(),
                      QStringLiteral("The copy of ") + date +
                          QStringLiteral(" will replace the shop file; sales and entries made after it are not in it, and a "
                                         "shift closed after it shows as open again. Restore it?\n") +
                          QStringLiteral("ستحلّ نسخة ") + QChar(0x2068) + date + QChar(0x2069) +
                          QStringLiteral(" محل ملف المتجر؛ المبيعات والقيود التي أُجريت بعدها ليست فيها، والوردية التي "
                                         "أُغلقت بعدها تظهر مفتوحة من جديد. هل تريد استعادتها؟"));
            EXPECT_EQ(card->restoreButton()->text(), QStringLiteral("Restore this copy\nاستعادة هذه النسخة"));
            EXPECT_TRUE(card->cancelButton()->isVisible());
            EXPECT_FALSE(card->exportButton()->isVisible());
            EXPECT_FALSE(card->carryOnButton()->isVisible());
            EXPECT_TRUE(QRect(QPoint(), kScreen).contains(card->geometry()));
            for (QPushButton* b : {card->restoreButton(), card->cancelButton()})
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            if (cancel) {
                if (c.problem == FileHealth::Problem::Damaged && std::string(c.name) == "cut short") {
                    question.setLayoutDirection(Qt::LeftToRight);
                    EXPECT_TRUE(saveScreenshot(question, QStringLiteral("shop-file-restore-asked"), QStringLiteral("en")));
                    question.setLayoutDirection(Qt::RightToLeft);
                    EXPECT_TRUE(saveScreenshot(question, QStringLiteral("shop-file-restore-asked"), QStringLiteral("ar")));
                    question.setLayoutDirection(Qt::LeftToRight);
                }
                QTest::mouseClick(card->cancelButton(), Qt::LeftButton);
                QTest::qWait(50);
                EXPECT_FALSE(answered.isValid());
                EXPECT_TRUE(card->confirmation().isEmpty());
                EXPECT_FALSE(card->cancelButton()->isVisible());
                EXPECT_EQ(card->restoreButton()->text(), QStringLiteral("Restore a backup\nاستعادة نسخة احتياطية"));
                EXPECT_EQ(card->exportButton()->isVisible(), c.problem != FileHealth::Problem::Missing);
                EXPECT_EQ(fileBytes(dbPath()), file);
                EXPECT_EQ(fileBytes(FileHealth::recordPath(dbPath())), record);
            }
        }
        QTest::mouseClick(card->restoreButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.isValid(); }, 3000)) << card->result().toStdString();
        EXPECT_EQ(answered.toString(), copy->path);
        question.hide();

        // The shop opens on the copy and signs in.
        openService();
        EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales"))->at("n").get<long long>(), 60);
        signIn(toLogin());
        EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
        m_window.reset();
        m_services = AppServices();
    }
}

// The warning of a damaged file found at start stays until somebody closes it, and stays
// whole on the window.
TEST_F(DatabaseFaultsTest, TheDamageWarningStaysUntilClosed)
{
    prepareShop();
    {
        QByteArray bytes = fileBytes(dbPath());
        bytes[39] = 3;
        writeFile(dbPath(), bytes);
    }
    openService();
    service().checkIntegrity();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service().openReport.integrityChecked; }, 10000));
    toLogin();
    window().resize(kScreen);
    const QString damaged = QStringLiteral("The database check found problems: ");
    ASSERT_TRUE(waitForCard(damaged));
    QTest::qWait(AlertCardLayer::kLifeMs + 500);
    ASSERT_TRUE(waitForCard(damaged)) << "gone before anyone closed it";
    AlertCard* card = nullptr;
    for (AlertCard* c : window().alerts().cards())
        if (c->message().startsWith(damaged)) card = c;
    ASSERT_TRUE(card);
    EXPECT_TRUE(window().rect().contains(card->geometry()));
    EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("shop-file-damage-warning"), QStringLiteral("en")));
    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardMessages().filter(damaged).isEmpty(); }, 3000));
}

}  // namespace
}  // namespace korval::test
