// The shared shape of the data-access classes: filters and paging, LIKE escaping,
// lines read per page, stamped and announced writes in one transaction, deletes and
// the reporting of refused writes.
#include "service_fixture.h"

#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/utils/log.h"

#include <string>
#include <type_traits>

namespace korval::test {
namespace {

// SQL text cannot be made from runtime text.
static_assert(!std::is_constructible_v<SqlText, QString>);
static_assert(!std::is_constructible_v<SqlText, std::string>);
// A plain pointer could point at text built at run time, so it is refused, while the literal's
// array type in the next check (three characters and the terminator) is accepted.
static_assert(!std::is_constructible_v<SqlText, const char*>);
static_assert(std::is_constructible_v<SqlText, const char (&)[4]>);

struct NoteLine {
    std::optional<QString> id;
    QString text;
    static NoteLine fromMap(const Json& row) { return {qs(row["id"].get<std::string>()), qs(row["text"].get<std::string>())}; }
};

// The parent record of the paging tests. fromMap leaves `lines` empty because a notes row holds
// none; findNotes fills them in a second step.
struct Note {
    std::optional<QString> id;
    QString name;
    std::vector<NoteLine> lines;
    static Note fromMap(const Json& row) { return {qs(row["id"].get<std::string>()), qs(row["name"].get<std::string>()), {}}; }
};

// A data-access class over test tables, opening up the shared steps.
class NoteHelper : public DataAccessHelper {
public:
    using DataAccessHelper::DataAccessHelper;

    // Reads the page of notes first, then hands the whole page to attachLines, which matches
    // note_lines rows to their parents by noteId. Filter and page apply to the notes alone, so a
    // limit never cuts a note's lines short.
    std::vector<Note> findNotes(const Filter& filter, const Page& page = {})
    {
        auto notes = toRecords<Note>(selectRows(QStringLiteral("notes"), filter, page));
        attachLines(notes, QStringLiteral("note_lines"), QStringLiteral("noteId"), &Note::lines, &NoteLine::fromMap);
        return notes;
    }
    long long countNotes(const Filter& filter) { return countRows(QStringLiteral("notes"), filter); }

    // Gives nullopt, after reporting, when the account number is taken; nothing has been written
    // by then. Otherwise the stamp goes on the row map and not on the const account, so the caller
    // has to take the id and the stamped values from the returned record.
    std::optional<Account> createAccount(const Account& account)
    {
        if (existsValue(QStringLiteral("accounts"), QStringLiteral("accountNo"), jText(account.accountNo))) {
            reportValidationError(QStringLiteral("accounts"), idText(account.id), QStringLiteral("Account number already exists"));
            return std::nullopt;
        }
        Json row = account.toMap();
        stampWrite(row);
        return insertAndReread<Account>(QStringLiteral("accounts"), row);
    }
    // Makes no check for a duplicate number, unlike createAccount. The result is empty when no row
    // has the account's id.
    std::optional<Account> updateAccount(const Account& account)
    {
        Json row = account.toMap();
        stampWrite(row);
        return updateAndReread<Account>(QStringLiteral("accounts"), row);
    }
    // Returns the number of rows removed: 1 for a stored id, 0 for an unknown one.
    int deleteAccount(const QString& id)
    {
        return markThenRemove(QStringLiteral("accounts"), id);
    }
    // The filter names a column that notes does not have, so the query fails inside the lambda and
    // catchingRead has an error to turn into a log line and an empty result.
    std::vector<Note> findOrLog()
    {
        return catchingRead(QStringLiteral("Error finding notes: "),
                            [&] { return findNotes(Filter{"no_such_column = ?", {1}}); });
    }
};

class DataAccessTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // Must run first: db() and service() are used right after it.
        ServiceFixture::SetUp();
        db().executeScript(QStringLiteral(
            "CREATE TABLE notes (id TEXT PRIMARY KEY NOT NULL, name TEXT, rank INTEGER);"
            "CREATE TABLE note_lines (id TEXT PRIMARY KEY NOT NULL, noteId TEXT, text TEXT);"));
        // Shares the service's own listener, so the helper's writes reach both the upload queue
        // and the handlers that the tests attach.
        helper = std::make_unique<NoteHelper>(db(), service().databaseListener.get());
    }
    void addNote(const QString& id, const QString& name, int rank)
    {
        db().insert(QStringLiteral("notes"), Json{{"id", ss(id)}, {"name", ss(name)}, {"rank", rank}});
    }
    QStringList names(const std::vector<Note>& notes)
    {
        QStringList out;
        for (const Note& n : notes) out.append(n.name);
        return out;
    }
    std::unique_ptr<NoteHelper> helper;
};

TEST_F(DataAccessTest, FiltersPagesOrdersAndCounts)
{
    // The ranks run 1, 2, 0, 1, 2, 0, 1, so rank 1 belongs to notes 1, 4 and 7, and rank 0 to
    // notes 3 and 6. The ids sort as text, which agrees with number order only while they have one
    // digit: n10 would come before n2.
    for (int i = 1; i <= 7; ++i) addNote(QStringLiteral("n%1").arg(i), QStringLiteral("note %1").arg(i), i % 3);
    EXPECT_EQ(helper->findNotes(Filter::all()).size(), 7u);
    EXPECT_EQ(helper->countNotes(Filter::all()), 7);

    const Filter ranked{"rank = ?", {1}};
    EXPECT_EQ(names(helper->findNotes(ranked, Page{.orderBy = SqlText("id DESC")})),
              (QStringList{"note 7", "note 4", "note 1"}));
    EXPECT_EQ(helper->countNotes(ranked), 3);
    EXPECT_EQ(names(helper->findNotes(Filter::all(), Page{.limit = 2, .offset = 2, .orderBy = SqlText("id")})),
              (QStringList{"note 3", "note 4"}));
    // An offset alone skips and reads the rest.
    EXPECT_EQ(names(helper->findNotes(Filter::all(), Page{.offset = 5, .orderBy = SqlText("id")})),
              (QStringList{"note 6", "note 7"}));
    // Input reaches SQL only as a bound value.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    // Spliced into the SQL, this text would close the quote and add a condition that is true for
    // every row, giving all seven notes. Bound, it is just a name that no note has.
    EXPECT_TRUE(helper->findNotes(Filter{"name = ?", {jText(hostile)}}).empty());
    // Values bind in the order of the joined conditions: 0 goes to rank and "note%" to name, which
    // leaves notes 3 and 6.
    EXPECT_EQ(helper->countNotes(Filter{SqlText("rank = ?") && SqlText("name LIKE ?"), {0, "note%"}}), 2);
}

TEST_F(DataAccessTest, LikePatternsMatchWildcardsTypedByTheUserLiterally)
{
    addNote(QStringLiteral("a"), QStringLiteral("50% off"), 0);
    addNote(QStringLiteral("b"), QStringLiteral("a_b"), 0);
    addNote(QStringLiteral("c"), QStringLiteral("back\\slash"), 0);
    addNote(QStringLiteral("d"), QStringLiteral("plain ab"), 0);
    // What the user typed, with the names expected from a contains search and from a prefix
    // search, both in id order.
    struct Case {
        QString typed;
        QStringList contains;
        QStringList prefix;
    };
    // Unescaped, "%" or "_" would match all four names. An unescaped backslash would escape the
    // closing wildcard of the contains pattern, which would then look for names ending in a
    // percent sign and find none.
    const std::vector<Case> cases = {
        {QStringLiteral("%"), {"50% off"}, {}},
        {QStringLiteral("_"), {"a_b"}, {}},
        {QStringLiteral("\\"), {"back\\slash"}, {}},
        {QStringLiteral("50%"), {"50% off"}, {"50% off"}},
        {QStringLiteral("AB"), {"plain ab"}, {}},  // LIKE ignores ASCII case
        {QStringLiteral("a"), {"a_b", "back\\slash", "plain ab"}, {"a_b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // SQLite's LIKE has no escape character unless the ESCAPE clause names one, so the
        // helper's patterns need this clause. The C++ literal '\\' reaches SQL as a single
        // backslash.
        EXPECT_EQ(names(helper->findNotes(Filter{"name LIKE ? ESCAPE '\\'", {likeContains(c.typed)}},
                                          Page{.orderBy = SqlText("id")})),
                  c.contains);
        // For a typed "50%" the pattern has to work as 50\%%, a literal percent sign followed by a
        // wildcard, and so finds "50% off".
        EXPECT_EQ(names(helper->findNotes(Filter{"name LIKE ? ESCAPE '\\'", {likePrefix(c.typed)}},
                                          Page{.orderBy = SqlText("id")})),
                  c.prefix);
    }
}

TEST_F(DataAccessTest, LinesOfAPageComeWithOneQueryInRowOrder)
{
    // Two-digit padding (n00 to n29) makes the text order of the ids the same as their number
    // order.
    for (int i = 0; i < 30; ++i) addNote(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("note"), 0);
    // Written out of parent order; each parent keeps its own lines' order.
    for (int k = 0; k < 3; ++k)
        for (int i = 29; i >= 0; i -= 2)
            db().insert(QStringLiteral("note_lines"),
                        Json{{"id", ss(QStringLiteral("l%1-%2").arg(i).arg(k))},
                             {"noteId", ss(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')))},
                             {"text", ss(QStringLiteral("line %1").arg(k))}});
    // Has to exist before the read so that it sees the statements findNotes runs.
    StatementCounter counter(db());
    const auto notes = helper->findNotes(Filter::all(), Page{.orderBy = SqlText("id")});
    // One query serves all 30 parents; reading lines note by note would count 30 here.
    EXPECT_EQ(counter.count(QStringLiteral("FROM note_lines")), 1);
    ASSERT_EQ(notes.size(), 30u);
    for (const Note& note : notes) {
        const int i = note.id->mid(1).toInt();
        // The insert loop starts at 29 and steps down by 2, so only odd notes have lines: 15
        // parents with three each.
        if (i % 2 == 0) {
            EXPECT_TRUE(note.lines.empty()) << ss(*note.id);
            continue;
        }
        // Fatal on purpose of the indexing below: with fewer than three lines, lines[k] would read
        // past the end.
        ASSERT_EQ(note.lines.size(), 3u) << ss(*note.id);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(note.lines[k].text, QStringLiteral("line %1").arg(k));
    }
}

TEST_F(DataAccessTest, ACreateIsStampedReReadAndAnnouncedWithItsQueueRow)
{
    Account account = sampleAccount({}, QStringLiteral("777"), QStringLiteral("debtor"), std::nullopt);
    account.id.reset();
    // Set to a value other than 0, so the 0 expected in the stored row can only come from the
    // write itself.
    account.syncStatus = 1;
    std::vector<Account> announced;
    // Reads the row back while the announcement is running, which works only if the insert comes
    // before it. The query result is dereferenced unchecked, so the row must be there by then.
    service().databaseListener->onRecordChanged.subscribe([&](const RecordChange& c) {
        if (c.table == QLatin1String("accounts") && c.operation == RecordOp::Create)
            announced.push_back(Account::fromMap(*db().queryOne(QStringLiteral("SELECT * FROM accounts WHERE id = ?"),
                                                                {jText(c.id)})));
    });
    const DateTime before = DateTime::now();
    const auto stored = helper->createAccount(account);
    ASSERT_TRUE(stored);
    // The caller's record stays without an id; only the returned one carries it.
    EXPECT_FALSE(account.id.has_value());
    ASSERT_TRUE(stored->id.has_value());
    EXPECT_EQ(stored->id->size(), 24);
    EXPECT_EQ(stored->syncStatus, 0);
    // Allows the stored time to be up to one millisecond earlier than the time taken before the
    // call.
    EXPECT_GE(stored->lastModified, before.addMs(-1));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].id, stored->id);
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"accounts", *stored->id, "CREATE"}}));

    // Refused: reported in its exact form, nothing written, nothing announced.
    LogCapture log;
    // Number 777 is now taken, and `account` still has no id, which is why the message names the
    // record as "new".
    EXPECT_FALSE(helper->createAccount(account));
    EXPECT_TRUE(log.contains(QStringLiteral("Validation Error - accounts[new]: Account number already exists")));
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM accounts")).size(), 1u);
}

TEST_F(DataAccessTest, AWriteWhoseAnnouncementFailsLeavesNothingBehind)
{
    // After the upload queue has written its row.
    service().databaseListener->onRecordChanged.subscribe([](const RecordChange&) {
        throw std::runtime_error("listener failed");
    });
    // The listener's exception must come out of createAccount and not be swallowed, and on its way
    // it has to undo both the account row and the queue row already written.
    EXPECT_THROW(helper->createAccount(sampleAccount(QStringLiteral("a1"), QStringLiteral("1"), QStringLiteral("debtor"), {})),
                 std::runtime_error);
    EXPECT_TRUE(db().query(QStringLiteral("SELECT id FROM accounts")).empty());
    EXPECT_TRUE(queuedRows(db()).empty());
}

TEST_F(DataAccessTest, UpdatesAndDeletesOfMissingRowsDoNothing)
{
    int announced = 0;
    // Counts announcements of every operation, so neither the update nor the delete of an unknown
    // id may send one.
    service().databaseListener->onRecordChanged = [&](const RecordChange&) { ++announced; };
    EXPECT_FALSE(helper->updateAccount(sampleAccount(QStringLiteral("ghost"), QStringLiteral("1"), QStringLiteral("debtor"), {})));
    EXPECT_EQ(helper->deleteAccount(QStringLiteral("ghost")), 0);
    EXPECT_EQ(announced, 0);
}

TEST_F(DataAccessTest, MarkThenRemoveIsOneStep)
{
    insertAccounts({sampleAccount(QStringLiteral("a1"), QStringLiteral("1"), QStringLiteral("debtor"), {}),
                    sampleAccount(QStringLiteral("a2"), QStringLiteral("2"), QStringLiteral("debtor"), {})});
    // Gives both rows a known status of 1, so that a deletion mark left behind on a2 would show up
    // in the last checks.
    db().execute(QStringLiteral("UPDATE accounts SET syncStatus = 1"));
    QStringList deleted;
    service().databaseListener->onRecordChanged = [&](const RecordChange& c) {
        if (c.operation == RecordOp::Delete) deleted.append(c.id);
    };

    EXPECT_EQ(helper->deleteAccount(QStringLiteral("a1")), 1);
    EXPECT_EQ(deleted, QStringList{QStringLiteral("a1")});
    EXPECT_FALSE(db().queryOne(QStringLiteral("SELECT id FROM accounts WHERE id = 'a1'")));

    // A failing DELETE leaves the row as it was, not marked -1, and announces nothing.
    db().execute(QStringLiteral("CREATE TRIGGER keep_a2 BEFORE DELETE ON accounts WHEN OLD.id = 'a2' "
                                "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The trigger blocks only the DELETE, so the mark is already written when the error is raised.
    // The status is 1 again afterwards only because both steps share one transaction.
    EXPECT_THROW(helper->deleteAccount(QStringLiteral("a2")), SqliteError);
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT syncStatus FROM accounts WHERE id = 'a2'")))["syncStatus"], 1);
    // Still just a1 from the first delete.
    EXPECT_EQ(deleted.size(), 1);
}

TEST_F(DataAccessTest, CatchingReadsLogAndGiveTheEmptyResult)
{
    // Must be in place before the read, whose error appears only in the log.
    LogCapture log;
    EXPECT_TRUE(helper->findOrLog().empty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Error finding notes: ")));
    // The logged line has to carry the database's own error text, which names the unknown column,
    // and not just the fixed prefix.
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral("no_such_column")));
}

}  // namespace
}  // namespace korval::test
