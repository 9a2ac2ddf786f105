// A till killed in the middle of its work: a child process posts sales, returns,
// purchases and vouchers on a real file in a loop and is killed with SIGKILL at random
// moments. After each kill the file, opened as a restarted application would open it,
// must hold whole documents only.
#include "korval_test_paths.h"
#include "korval_pos/services/helpers/posting_fixture.h"
#include "test_fixtures/shop_owner.h"

#include "korval_pos/services/helpers/accounting/account_helper.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace korval::test {
namespace {

// Runs sixty rounds on one database file: start a worker process, let it post, kill it, reopen the
// file and look for half-written documents. The file belongs to one side at a time, so the test
// drops its own service before each worker starts and opens a new one only once the dead worker
// has been reaped. Documents pile up from round to round, and problems() examines all of them each
// time by comparing rows that one posting must have written together. A last count shows that the
// workers posted at all.
constexpr int kKills = 60;

class PostingCrashTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // Both items start at 0 rather than with addTea's 100 pieces, because problems() expects
        // the stock to equal the sum of the movements.
        db().executeScript(QStringLiteral(
            "INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
            "  VALUES ('tea', 'Tea', 'tea-piece', 0, 0, 0), ('coffee', 'Coffee', 'coffee-piece', 0, 0, 0);"
            "INSERT INTO item_units (id, item, name, qty) VALUES ('tea-piece', 'tea', 'Piece', 1),"
            "  ('tea-box', 'tea', 'Box', 12), ('coffee-piece', 'coffee', 'Piece', 1),"
            "  ('coffee-box', 'coffee', 'Box', 6);"));
        EXPECT_TRUE(service().accountHelper->createAccount(shopOwner(),
            sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
        // The setup above may have queued rows of its own; the queue starts empty so that what is
        // counted later comes from the workers.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        m_service.reset();  // the worker owns the file while it runs
    }

    // The defaults double as the failure value: startWorker returns them when there is no pipe,
    // and a failed fork gives the same pid of -1.
    struct Worker {
        pid_t pid = -1;
        int output = -1;  // the read end of the worker's standard output
    };
    // Starts the worker on the file; its errors go to a log beside it.
    Worker startWorker(unsigned seed)
    {
        // The strings are built before the fork. Between fork and exec the child should make only
        // simple system calls, since another thread may have held the heap lock at the moment of
        // the fork.
        const std::string binary = KORVAL_POSTING_WORKER;
        const std::string path = dbPath().toStdString();
        const std::string seedText = std::to_string(seed);
        const std::string log = m_dir.filePath(QStringLiteral("worker.log")).toStdString();
        int fds[2];
        if (pipe(fds) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            // Appending keeps the errors of earlier rounds in the log. If it cannot be opened, the
            // worker goes on writing to the test's own standard error.
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) dup2(fd, STDERR_FILENO);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(binary.c_str(), "posting_crash_worker", path.c_str(), seedText.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and the buffered output
            // that the child inherited from the test.
            _exit(127);
        }
        // With the test's copy of the write end closed, a worker that dies early shows up as end
        // of file, and waitUntilPosting returns at once instead of waiting out its 30 seconds.
        close(fds[1]);
        return {pid, fds[0]};
    }
    // True once the worker said it is posting (within 30 s).
    static bool waitUntilPosting(const Worker& worker)
    {
        pollfd p{worker.output, POLLIN, 0};
        char c = 0;
        // A timeout makes poll return 0, and a closed pipe makes read return 0; both count as not
        // posting.
        return poll(&p, 1, 30000) == 1 && read(worker.output, &c, 1) == 1 && c == 'p';
    }

    long long count(const QString& sql, const std::vector<Json>& args = {})
    {
        return (*db().queryOne(sql, args))["n"].get<long long>();
    }

    // Every problem the file shows, as text; empty when it holds whole documents only.
    QStringList problems()
    {
        QStringList out;
        // SQLite answers a sound file with a single row "ok", and a damaged one with a row for
        // each problem.
        const auto rows = db().query(QStringLiteral("PRAGMA integrity_check"));
        if (rows.size() != 1 || rows[0]["integrity_check"] != "ok") out.append(QStringLiteral("integrity check failed"));

        // Each sale, return and purchase with its lines, movements, entry or vouchers and
        // its queue row.
        for (const Json& s : db().query(QStringLiteral(
                 "SELECT s.invoiceNo AS no, s.type AS type,"
                 " (SELECT COUNT(*) FROM sales_items i WHERE i.invoiceId = s.id) AS lines,"
                 " (SELECT COUNT(*) FROM stock_movements m WHERE m.reference ="
                 "    (CASE s.type WHEN 'Return' THEN 'Return ' ELSE 'Sale ' END) || s.invoiceNo) AS moved,"
                 " (SELECT COUNT(*) FROM journal_entries e WHERE e.sourceId = s.id) AS entries,"
                 " (SELECT COUNT(*) FROM sync_queue q WHERE q.tableName = 'sales' AND q.recordId = s.id) AS queued"
                 " FROM sales s"))) {
            // Movements are matched by the text of their reference, one for each line. A sale with
            // two lines and one movement was cut in half; a queue count other than 1 means the row
            // is absent or doubled.
            if (s["lines"] == 0 || s["moved"] != s["lines"] || s["entries"] != 1 || s["queued"] != 1)
                out.append(QStringLiteral("sale document incomplete: ") + qs(dumpJson(s)));
        }
        for (const Json& p : db().query(QStringLiteral(
                 "SELECT p.invoiceNo AS no,"
                 " (SELECT COUNT(*) FROM purchases_items i WHERE i.invoiceId = p.id) AS lines,"
                 " (SELECT COUNT(*) FROM stock_movements m WHERE m.reference = 'Purchase ' || p.invoiceNo) AS moved,"
                 " (SELECT COUNT(*) FROM bonds b WHERE b.note LIKE 'Purchase ' || p.invoiceNo || ' - %') AS vouchers,"
                 " (SELECT COUNT(*) FROM sync_queue q WHERE q.tableName = 'purchases' AND q.recordId = p.id) AS queued"
                 " FROM purchases p"))) {
            // A purchase is checked by its vouchers, found by a note that starts with its number,
            // where a sale is checked by its journal entry.
            if (p["lines"] == 0 || p["moved"] != p["lines"] || p["vouchers"] == 0 || p["queued"] != 1)
                out.append(QStringLiteral("purchase incomplete: ") + qs(dumpJson(p)));
        }
        for (const char* table : {"bonds", "stock_movements"}) {
            const long long unqueued = count(QStringLiteral("SELECT COUNT(*) AS n FROM %1 r WHERE NOT EXISTS"
                                                            " (SELECT 1 FROM sync_queue q WHERE q.tableName = '%1'"
                                                            " AND q.recordId = r.id)")
                                                 .arg(QLatin1String(table)));
            if (unqueued > 0) out.append(QStringLiteral("%1 %2 without a queue row").arg(unqueued).arg(QLatin1String(table)));
        }

        // Every entry balances.
        for (const Json& e : db().query(QStringLiteral(
                 "SELECT e.serialNo AS no, COUNT(l.id) AS n, TOTAL(l.debit) AS d, TOTAL(l.credit) AS c"
                 " FROM journal_entries e LEFT JOIN journal_entry_lines l ON l.journalEntryId = e.id GROUP BY e.id"))) {
            // The left join keeps an entry without lines. Its sums are 0 and 0 and would balance,
            // so the line count has to catch it.
            if (e["n"].get<long long>() < 2 || std::abs(e["d"].get<double>() - e["c"].get<double>()) >= 0.01)
                out.append(QStringLiteral("entry does not balance: ") + qs(dumpJson(e)));
        }

        // Each account's balance is what its entry lines and vouchers made it, climbing
        // to the accounts above as posting does.
        struct Node {
            QString parentNo;
            bool debtor = false;
            double balance = 0;
            // Summed afresh from 0 by post below, then compared with the stored balance; this
            // relies on the chart starting with zero balances.
            double expected = 0;
        };
        // Accounts name their parent by number while postings name the account by id, hence the
        // two maps. Both are filled before the first posting climbs.
        std::map<QString, Node> byNo;
        std::map<QString, QString> noOfId;
        for (const Json& a : db().query(QStringLiteral("SELECT id, accountNo, parentNo, type, balance FROM accounts"))) {
            const QString no = qs(a["accountNo"].get<std::string>());
            byNo[no] = Node{a["parentNo"].is_string() ? qs(a["parentNo"].get<std::string>()) : QString(),
                            a["type"] == "debtor", a["balance"].get<double>(), 0};
            noOfId[qs(a["id"].get<std::string>())] = no;
        }
        const auto post = [&](const QString& accountId, double debit, double credit) {
            QString no = noOfId[accountId];
            // An unknown account or an empty parent number ends the climb, and the depth limit
            // stops it should the parents form a circle.
            for (int depth = 0; !no.isEmpty() && byNo.count(no) && depth < 10; ++depth) {
                Node& n = byNo[no];
                // A debit raises a debtor account and lowers the others. A debit of 115 on 12501
                // adds 115 there and again on its parent 125.
                n.expected += n.debtor ? debit - credit : credit - debit;
                no = n.parentNo;
            }
        };
        for (const Json& l : db().query(QStringLiteral("SELECT accountId, debit, credit FROM journal_entry_lines")))
            post(qs(l["accountId"].get<std::string>()), l["debit"].get<double>(), l["credit"].get<double>());
        // A voucher debits the account it goes to and credits the one it comes from; those without
        // a serial number are left out of the sums.
        for (const Json& b : db().query(QStringLiteral("SELECT fromAccount, toAccount, price FROM bonds WHERE serialNo <> ''"))) {
            post(qs(b["toAccount"].get<std::string>()), b["price"].get<double>(), 0);
            post(qs(b["fromAccount"].get<std::string>()), 0, b["price"].get<double>());
        }
        for (const auto& [no, n] : byNo)
            if (std::abs(n.balance - n.expected) > 1e-6)
                out.append(QStringLiteral("account %1 holds %2, its postings make %3").arg(no).arg(n.balance).arg(n.expected));

        // Each item's stock is its movements (all start at 0).
        for (const Json& i : db().query(QStringLiteral(
                 "SELECT i.id AS id, i.qty AS qty, (SELECT TOTAL(CASE m.type WHEN 'IN' THEN m.quantity ELSE -m.quantity END)"
                 " FROM stock_movements m WHERE m.itemUnit = i.id) AS moved FROM items i"))) {
            // TOTAL gives 0.0 where an item has no movements, so the value can still be read as a
            // number.
            if (std::abs(i["qty"].get<double>() - i["moved"].get<double>()) > 1e-6)
                out.append(QStringLiteral("stock does not match its movements: ") + qs(dumpJson(i)));
        }

        // Each counter stands at the last number used, and no number was used twice.
        for (const auto& [table, column] : {std::pair{"sales", "currentSell"}, std::pair{"purchases", "currentBuy"},
                                            std::pair{"bonds", "currentBond"},
                                            std::pair{"journal_entries", "currentJournalEntry"}}) {
            const QString numberColumn = QLatin1String(table) == QLatin1String("sales") ||
                                                 QLatin1String(table) == QLatin1String("purchases")
                                             ? QStringLiteral("invoiceNo")
                                             : QStringLiteral("serialNo");
            // The numbers are text, and MAX finds the highest because they are padded with zeros.
            // An empty table counts as nine zeros. If the last sale is 000000003 and the counter
            // says 000000004, the counter was saved without its document.
            const Json used = *db().queryOne(
                QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT %1) AS d, IFNULL(MAX(%1), '000000000') AS top FROM %2")
                    .arg(numberColumn, QLatin1String(table)));
            const Json counter = *db().queryOne(QStringLiteral("SELECT %1 AS c FROM device").arg(QLatin1String(column)));
            if (used["n"] != used["d"] || used["top"] != counter["c"])
                out.append(QStringLiteral("%1 numbers %2 against counter %3")
                               .arg(QLatin1String(table), qs(dumpJson(used)), qs(dumpJson(counter))));
        }
        return out;
    }
};

TEST_F(PostingCrashTest, AKilledTillLeavesWholeDocumentsOnly)
{
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        const Worker worker = startWorker(random.generate());
        // This must stop the test: a pid of -1 passed to kill would signal every process the user
        // may signal.
        ASSERT_GT(worker.pid, 0);
        // Mostly in the middle of posting; every eighth kill while the file is opened.
        if (kill % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(60)));
        else {
            EXPECT_TRUE(waitUntilPosting(worker));
            std::this_thread::sleep_for(std::chrono::milliseconds(15 + random.bounded(150)));
        }
        // The loop variable hides the system call of the same name, hence the leading colons.
        ASSERT_EQ(::kill(worker.pid, SIGKILL), 0);
        int status = 0;
        // Waiting for the process to be gone also means that its file locks are released before
        // the file is opened again.
        ASSERT_EQ(waitpid(worker.pid, &status, 0), worker.pid);
        close(worker.output);
        // The worker never stops by itself: an exit means it failed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "worker ended on its own; see " << m_dir.filePath(QStringLiteral("worker.log")).toStdString();

        openService();  // as the restarted application
        const QStringList found = problems();
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
        m_service.reset();
        // The damage stays in the file, so later rounds would report it again and bury the first
        // finding.
        if (!found.isEmpty()) break;
    }
    // The worker did post between the kills: every kind of document is there.
    openService();
    // Without documents problems() would have little to find fault with, so each kind must have
    // been posted at least three times.
    for (const char* sql : {"SELECT COUNT(*) AS n FROM sales WHERE type <> 'Return'",
                            "SELECT COUNT(*) AS n FROM sales WHERE type = 'Return'", "SELECT COUNT(*) AS n FROM purchases",
                            "SELECT COUNT(*) AS n FROM bonds"})
        EXPECT_GE(count(QString::fromLatin1(sql)), 3) << sql;
}

}  // namespace
}  // namespace korval::test
