// Screens and shared views hold no SQL: they ask data access with values (a ListQuery,
// ids, records), and only data access writes SQL text.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// SQL in a string literal, or the data-access pieces that carry SQL text.
const QRegularExpression kSqlLiteral(
    QStringLiteral(R"(\b(SELECT|INSERT\s+INTO|DELETE\s+FROM|UPDATE\s+\w+\s+SET|WHERE|ORDER\s+BY|GROUP\s+BY|LIKE\s+\?|ESCAPE)\b)"
                   R"(|\w+ (=|<|>|<=|>=|<>|!=) \?|^\s*\w+\s+(ASC|DESC)\s*$)"));
const QRegularExpression kSqlPieces(QStringLiteral(R"(\bSqlText\b|\bFilter\s*[({]|sql_filter\.h|list_query_sql\.h)"));
const QRegularExpression kStringLiteral(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));

TEST(ScreensHoldNoSql, NoScreenOrViewSourceWritesSql)
{
    QStringList found;
    int scanned = 0;
    for (const char* dir : {"korval_pos/screens", "korval_pos/widgets"}) {
        QDirIterator it(QStringLiteral(KORVAL_SOURCE_DIR "/") + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++scanned;
            int lineNo = 0;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                ++lineNo;
                const QString where = QStringLiteral("%1:%2: ").arg(path.mid(path.indexOf(QLatin1String(dir)))).arg(lineNo);
                bool sql = kSqlPieces.match(line).hasMatch();
                for (auto m = kStringLiteral.globalMatch(line); m.hasNext() && !sql;)
                    sql = kSqlLiteral.match(m.next().captured(1)).hasMatch();
                if (sql) found << where + line.trimmed();
            }
        }
    }
    ASSERT_GT(scanned, 50) << "the sources were not found under " KORVAL_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
