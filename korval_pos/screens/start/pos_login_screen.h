#pragma once
// The terminal's sign-in page: the primary's users, a password, and a session on the
// primary; on success the terminal's home page.
#include <QWidget>

#include <functional>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korval {

class PosApiException;
class PosTerminalApiClient;
class PosTerminalShell;
class TitleBar;

class PosLoginScreen : public QWidget {
    Q_OBJECT
public:
    // Why the terminal is back here (a session ended, the device revoked), worded when it
    // is shown so that it follows the language.
    using Notice = std::function<QString()>;
    PosLoginScreen(PosTerminalShell& shell, PosTerminalApiClient& client, Notice notice = {});
    void retranslate();
    void submit();

    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    QComboBox* userBox() const { return m_users; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* loginButton() const { return m_button; }
    QLabel* errorText() const { return m_error; }
    // Shown once the primary has revoked this device: the way back to discovery.
    QPushButton* unlinkButton() const { return m_unlink; }

private:
    void loadUsers();
    void setSubmitting(bool submitting);
    void showFailure(const PosApiException& error);
    void showError(Notice text);

    PosTerminalShell& m_shell;
    PosTerminalApiClient& m_client;
    bool m_loading = true;
    bool m_submitting = false;
    TitleBar* m_titleBar;
    QWidget* m_spinner;
    QWidget* m_form;
    QLabel* m_title;
    QLabel* m_userCaption;
    QComboBox* m_users;
    QLabel* m_passwordCaption;
    QLineEdit* m_password;
    QLabel* m_error;
    Notice m_errorText;
    QPushButton* m_button;
    QPushButton* m_unlink;
};

}  // namespace korval
