#pragma once
// The checkout dialogs over the application's window, its app state and its look, on a
// paired shop, in the language asked for.
#include "../../screens/screenshot_support.h"
#include "../../screens/shell_fixture.h"

namespace korval::test {

class CheckoutDialogFixture : public ShellFixture {
protected:
    // The window at the sign-in page in English ("en") or Arabic ("ar").
    void openShop(const QString& code = QStringLiteral("en"))
    {
        if (!m_opened) openServiceWithDevice();
        m_opened = true;
        m_window.reset();
        settings().setString(QStringLiteral("locale"), code);
        openWindow(QStringLiteral("/login"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // Focus lands only in an active window; on a busy X server activation comes later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    ModalHost& modals() { return window().modals(); }
    // Every control lies wholly inside the dialog, as the cashier must see it.
    static void expectWithin(QWidget* card, std::initializer_list<QWidget*> controls)
    {
        for (QWidget* control : controls) {
            const QRect place(control->mapTo(card, QPoint(0, 0)), control->size());
            EXPECT_TRUE(card->rect().contains(place)) << control->metaObject()->className();
        }
    }
    // The picture once pending layouts have run.
    static bool shoot(QWidget& card, const QString& name, const QString& code)
    {
        QTest::qWait(50);
        return saveScreenshot(card, name, code);
    }
    // A click on the dimmed window beside the dialog.
    void clickBeside(QWidget* card) { QTest::mouseClick(card->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5)); }

private:
    bool m_opened = false;
};

}  // namespace korval::test
