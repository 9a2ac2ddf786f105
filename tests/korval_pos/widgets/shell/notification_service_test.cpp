// Desktop notifications: one set-up of the platform, and where a tap leads.
#include "../../screens/shell_fixture.h"
#include "korval_pos/services/notification_service.h"
#include "korval_shared/utils/log.h"

namespace korval::test {
namespace {

// Stands in for the desktop: it counts the set-ups and keeps the tap handler, so that a test can
// play a tap itself. The counter belongs to the fixture and is held by reference, so it must
// outlive the fake.
class FakePlatform : public NotificationPlatform {
public:
    explicit FakePlatform(int& initialisations) : m_initialisations(initialisations) {}
    void initialize(const NotificationSettings& settings, TapHandler onTap) override
    {
        ++m_initialisations;
        appName = settings.appName;
        tap = std::move(onTap);
    }
    QString appName;
    TapHandler tap;

private:
    int& m_initialisations;
};

class NotificationServiceTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        auto fake = std::make_unique<FakePlatform>(initialisations);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr null. From
        // then on the service owns the fake.
        platform = fake.get();
        NotificationService::instance().reset();
        NotificationService::instance().setPlatform(std::move(fake));
        NotificationService::instance().initialize();
    }
    void TearDown() override
    {
        // The service is a singleton and outlives the fixture, while the fake refers to the
        // fixture's counter; hence the reset here.
        NotificationService::instance().reset();
        ShellFixture::TearDown();
    }
    void tap(const std::optional<QString>& payload) { platform->tap(payload); }

    int initialisations = 0;
    FakePlatform* platform = nullptr;
};

TEST_F(NotificationServiceTest, PreparedOnceUnderTheProductName)
{
    // SetUp has initialised the service already, so this second call must leave the count at 1.
    NotificationService::instance().initialize();
    EXPECT_EQ(initialisations, 1);
    EXPECT_EQ(platform->appName, QStringLiteral("Korval"));
    // Before the window exists a tap leads nowhere and fails nothing.
    tap(QStringLiteral("{\"type\":\"expiry\"}"));
}

TEST_F(NotificationServiceTest, StockAndExpiryTapsOpenTheItems)
{
    openServiceWithDevice();
    openWindow(QStringLiteral("/login"));
    // Opening the items needs a signed-in user with a fitting role; without one the navigator
    // would refuse the page and the depth would not grow.
    app().setUser(addUser(QStringLiteral("Huda"), QStringLiteral("huda"), QStringLiteral("pw"),
                          {QStringLiteral("inventoryManage")}));
    struct Case {
        const char* what;
        std::optional<QString> payload;
        bool opens;
        const char* logged;
    };
    // An unknown type or a missing payload is ignored silently. Text that is no JSON is logged as
    // an error, and so is an object with a value that is no text: "qty":3 spoils the payload
    // although its type is "expiry".
    const std::vector<Case> cases = {
        {"low stock", QStringLiteral("{\"type\":\"low_stock\",\"itemId\":\"i1\"}"), true, nullptr},
        {"expiry", QStringLiteral("{\"type\":\"expiry\"}"), true, nullptr},
        {"other type", QStringLiteral("{\"type\":\"sale\"}"), false, nullptr},
        {"no payload", std::nullopt, false, nullptr},
        {"not JSON", QStringLiteral("type=expiry"), false, "Error handling notification tap: "},
        {"not all texts", QStringLiteral("{\"type\":\"expiry\",\"qty\":3}"), false, "Error handling notification tap: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measured anew for each case, because opened pages stay on the stack: the second opening
        // case starts one page deeper than the first.
        const int depth = navigator().depth();
        LogCapture log;
        tap(c.payload);
        EXPECT_EQ(navigator().depth(), depth + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(navigator().topName(), QStringLiteral("/products"));
        }
        if (c.logged)
            EXPECT_TRUE(log.containsPrefix(QString::fromLatin1(c.logged)));
        else
            EXPECT_TRUE(log.lines().isEmpty());
    }
}

}  // namespace
}  // namespace korval::test
