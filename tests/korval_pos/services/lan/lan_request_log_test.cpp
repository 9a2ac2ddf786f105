// What the primary writes to the debug log per request: writes and refusals, with their
// path only, never the answered reads that peers send many times a second.
#include "lan_server_fixture.h"

#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

class LanRequestLogTest : public LanServerFixture {};

TEST_F(LanRequestLogTest, WritesAndRefusalsAreLoggedAnsweredReadsAreNot)
{
    LogCapture log;
    const struct {
        QByteArray method;
        QByteArray path;
        QByteArray body;
        int status;
        bool logged;
    } cases[] = {
        {"GET", "/api/health", {}, 200, false},
        {"HEAD", "/api/health", {}, 200, false},
        {"OPTIONS", "/items", {}, 204, false},
        {"GET", "/api/pos/config?secret=1", {}, 401, true},
        {"GET", "/nowhere", {}, 404, true},
        {"POST", "/api/pos/link", R"({"nickname":"Till"})", 200, true},
    };
    for (const auto& c : cases) {
        log.clear();
        const RawReply reply = call(c.method, c.path, {}, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path.toStdString();
        const QString path = QString::fromLatin1(c.path.split('?').first());
        const QStringList lines = log.lines().filter(QStringLiteral("[PrimaryServer] "));
        EXPECT_EQ(lines.size(), c.logged ? 1 : 0) << c.method.toStdString() << ' ' << c.path.toStdString();
        if (c.logged && !lines.isEmpty()) {
            EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[%1] %2").arg(c.status).arg(path))) << ss(lines.first());
            EXPECT_FALSE(lines.first().contains(QStringLiteral("secret")));
        }
    }
}

}  // namespace
}  // namespace korval::test
