// Numbers, phone numbers, e-mail addresses, codes and Latin names inside the Arabic
// screens keep their own left-to-right order, as painted on the screen.
#include "painted_text.h"
#include "shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/settings/device_info_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_form.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_shared/l10n/active_language.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

class MixedDirectionTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        settings().setString(QStringLiteral("locale"), QStringLiteral("ar"));
        admin = addUser(QStringLiteral("أمل"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
    }
    static bool painted(QWidget* widget, const QString& text)
    {
        const QStringList lines = paintedLines(widget);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
        if (!found) ADD_FAILURE() << "not painted in order: " << text.toStdString() << "\n  painted: " << lines.join(QStringLiteral(" | ")).toStdString();
        return found;
    }

    User admin;
};

TEST_F(MixedDirectionTest, TheHelperIsolatesOnlyInTheArabicInterface)
{
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_EQ(isolated(QStringLiteral("+249 900 000 000")), QStringLiteral("+249 900 000 000"));
    ActiveLanguage::set(UiLanguage::Arabic);
    EXPECT_EQ(isolated(QStringLiteral("+249 900 000 000")), QStringLiteral("\u2068+249 900 000 000\u2069"));
    EXPECT_EQ(isolated(QString()), QString());

    // Painted inside an Arabic line, every kind of value keeps its order.
    struct Case {
        const char* what;
        QString value;
    };
    for (const Case& c : {Case{"phone", "+249 900 000 000"}, Case{"code", "2025-01-05"},
                          Case{"e-mail", "sales@shop-1.example"}, Case{"Latin name", "Cashier 13"},
                          Case{"amount", "1,250.50"}}) {
        QPushButton line(QStringLiteral("القيمة: ") + isolated(c.value));
        line.setLayoutDirection(Qt::RightToLeft);
        line.resize(400, 40);
        EXPECT_TRUE(painted(&line, c.value)) << c.what;
    }
}

TEST_F(MixedDirectionTest, SupportContactsDeviceInfoAndFieldsInArabic)
{
    // The sign-in screen's support cards.
    openWindow(QStringLiteral("/login"));
    auto* login = topAs<LoginScreen>();
    ASSERT_TRUE(login);
    login->phoneCard()->show();
    EXPECT_TRUE(painted(login->phoneCard(), QStringLiteral("+249 900 000 000")));
    EXPECT_TRUE(painted(login->emailCard(), QStringLiteral("support@korval-vendra.com")));

    // The device information page: contacts and numbers as the shop keeps them.
    Device shop = *app().device();
    shop.contacts = {QStringLiteral("+249 912 345 678")};
    shop.taxNo = QStringLiteral("300-123-456-789");
    app().setDevice(shop);
    app().setUser(admin);
    ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
    auto* info = qobject_cast<DeviceInfoSettings*>(topAs<SettingsScreen>()->page(0));
    ASSERT_TRUE(info);
    auto* contact = info->findChild<QLabel*>(QStringLiteral("contact0"));
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->text(), QStringLiteral("+249 912 345 678"));  // the value itself is untouched
    EXPECT_TRUE(painted(contact, QStringLiteral("+249 912 345 678")));
    EXPECT_TRUE(painted(info->valueOf(QStringLiteral("رقم الضريبة")), QStringLiteral("300-123-456-789")));
    QTest::mouseClick(info->findChild<QToolButton*>(QStringLiteral("copy:contact0")), Qt::LeftButton);
    FloatingMessage* copied = window().findChildren<FloatingMessage*>().last();
    EXPECT_TRUE(painted(copied, QStringLiteral("+249 912 345 678")));

    // Typed into the Arabic user form: a phone-like name and a user name with digits.
    auto* form = new UserForm(app(), *service().userHelper, std::nullopt);
    window().modals().open(form);
    QTest::keyClicks(form->nameField(), QStringLiteral("+249 900 000 000"));
    QTest::keyClicks(form->usernameField(), QStringLiteral("cashier 13"));
    EXPECT_TRUE(painted(form->nameField(), QStringLiteral("+249 900 000 000")));
    EXPECT_TRUE(painted(form->usernameField(), QStringLiteral("cashier 13")));
    // An Arabic name stays right to left, at the reading side of the form.
    form->nameField()->clear();
    form->nameField()->insert(QStringLiteral("أمل 2"));  // as an Arabic keyboard types it
    EXPECT_EQ(form->nameField()->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(form->usernameField()->alignment() & Qt::AlignRight);
}

}  // namespace
}  // namespace korval::test
