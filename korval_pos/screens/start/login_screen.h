/*
 * Declares the login page with its timings, its widgets and the state of the current login try.
 * The widgets are created once in the constructor and kept as plain pointers; the flags at the end
 * decide which notices and looks they show.
 */
#pragma once
// Route "/login": pick a user, type the password, and the home screen opens with the
// user's shift. Also switches the language and shows the support contacts.
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/user.h"

#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korval {

class HaloLogo;
class HoverLiftButton;
class TitleBar;
class UserHelper;

class LoginScreen : public RoutePage {
    Q_OBJECT
public:
    // Window width in pixels from which hero panel and form stand side by side; below it they are
    // stacked.
    static constexpr int kWideFrom = 920;
    static constexpr int kIntroMs = 800;
    static constexpr int kErrorBoxMs = 220;
    static constexpr int kSupportMs = 280;
    // The pause before a password is checked; tests shorten it.
    static int& checkDelayMs();

    LoginScreen(AppContext& context, UserHelper& users);
    void retranslate() override;

    // Runs the login as the button or Enter does.
    void login();

    // The getters hand out widgets that belong to the page through their Qt parents, so a caller
    // must not delete them or keep them longer than the page.
    QComboBox* userBox() const { return m_users; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* loginButton() const;
    // The same button as loginButton(), with its own type.
    HoverLiftButton* liftButton() const { return m_loginButton; }
    QComboBox* languageBox() const { return m_language; }
    QToolButton* eyeButton() const { return m_eye; }
    QPushButton* supportButton() const { return m_supportToggle; }
    QPushButton* phoneCard() const { return m_phoneCard; }
    QPushButton* emailCard() const { return m_emailCard; }
    QWidget* supportPanel() const { return m_supportPanel; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* fieldError() const { return m_fieldError; }
    bool isLoading() const { return m_loading; }
    bool isWideLayout() const;
    bool showsNoUsers() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadUsers();
    void refreshError();
    void setLoading(bool loading);
    void checkPassword();
    void copyToClipboard(const QString& value, const QString& label);
    void playIntro();

    TitleBar* m_titleBar;
    QStackedWidget* m_states;
    QBoxLayout* m_mainRow;
    QWidget* m_hero;
    QWidget* m_main;
    HaloLogo* m_heroLogo;
    QLabel* m_heroTitle;
    QLabel* m_heroWelcome;
    QLabel* m_features[4];
    QLabel* m_cardTitle;
    QLabel* m_cardWelcome;
    QLabel* m_userLabel;
    QComboBox* m_users;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QToolButton* m_eye;
    QLabel* m_fieldError;
    QWidget* m_errorBox;
    QLabel* m_errorText;
    HoverLiftButton* m_loginButton;
    QLabel* m_help;
    QPushButton* m_supportToggle;
    QWidget* m_supportPanel;
    QLabel* m_supportTitle;
    QPushButton* m_emailCard;
    QPushButton* m_phoneCard;
    QLabel* m_noUsers;
    QComboBox* m_language;
    QLabel* m_toast;

    // Held by reference: the helper must outlive the page.
    UserHelper& m_store;
    // Runs parallel to the rows of m_users: the current index of the box picks the entry here, so
    // both have to be refilled together.
    std::vector<User> m_userList;
    // These flags and m_waitSeconds feed refreshError(), which must be called after changing them.
    bool m_wrongPassword = false;
    bool m_noUser = false;
    // True from an accepted login() until the check fails; after a successful one it stays set.
    bool m_loading = false;
    bool m_passwordHidden = true;
    int m_waitSeconds = 0;  // set while failures make the user wait
};

}  // namespace korval
