// The sign-in screen's drop-downs as the display shows them once opened: every entry
// readable, the highlighted one too, opened by the mouse or by keys, in both languages.
#include "../screen_pixels.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace korval::test {
namespace {

double loginPopupLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast between a row's background (its commonest colour) and its strongest ink.
double loginPopupRowContrast(const QImage& row)
{
    QHash<QRgb, int> seen;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) ++seen[row.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    const double b = loginPopupLuminance(background);
    double best = 1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const double i = loginPopupLuminance(it.key());
        best = std::max(best, (std::max(b, i) + 0.05) / (std::min(b, i) + 0.05));
    }
    return best;
}

class LoginPopupsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
        // The shop's first administrator, named by the system, beside people named by hand.
        addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("Pass-1"), {QStringLiteral("sell")});
        addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("Pass-1"), {QStringLiteral("sell")});
        addUser(QStringLiteral("سارة علي"), QStringLiteral("sara"), QStringLiteral("Pass-1"), {QStringLiteral("sell")});
    }

    LoginScreen* toLogin(const QString& code)
    {
        settings().setString(QStringLiteral("locale"), code);
        startWindow();
        window().resize(1366, 768);
        EXPECT_TRUE(waitForTop(QStringLiteral("/login")));
        QTest::qWait(LoginScreen::kIntroMs + 150);  // the entrance has played
        return topAs<LoginScreen>();
    }

    // Each entry of the open pop-up, as the display shows it, stands out from its row
    // (the highlighted one against its highlight).
    void expectEveryEntryReadable(QComboBox* box, const QString& how)
    {
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000)) << how.toStdString();
        QTest::qWait(250);  // the pop-up has finished opening
        const QImage shown = shownOnScreen(view->viewport());
        ASSERT_FALSE(shown.isNull()) << how.toStdString();
        for (int r = 0; r < box->count(); ++r) {
            const QModelIndex index = box->model()->index(r, 0);
            EXPECT_FALSE(index.data().toString().trimmed().isEmpty());
            const QRect row = view->visualRect(index).intersected(shown.rect());
            const double contrast = loginPopupRowContrast(shown.copy(row));
            const bool highlighted = view->currentIndex() == index;
            EXPECT_GE(contrast, 4.5) << how.toStdString() << ": \"" << index.data().toString().toStdString() << "\""
                                     << (highlighted ? " (highlighted)" : "") << ", contrast " << contrast;
        }
    }
};

TEST_F(LoginPopupsTest, EveryEntryIsReadableHighlightedOrNot)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        LoginScreen* login = toLogin(code);
        ASSERT_TRUE(login);
        for (QComboBox* box : {login->languageBox(), login->userBox()}) {
            const QString what = code + QLatin1Char(' ') + box->objectName();
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            expectEveryEntryReadable(box, what + QStringLiteral(" clicked"));
            box->hidePopup();
            QTest::qWait(150);

            // By keys: opened, then the highlight moved to the next entry.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 2000)) << what.toStdString();
            QTest::keyClick(box->view(), Qt::Key_Down);
            expectEveryEntryReadable(box, what + QStringLiteral(" by keys"));
            box->hidePopup();
            QTest::qWait(150);
        }
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
