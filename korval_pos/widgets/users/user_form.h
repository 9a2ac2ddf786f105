#pragma once
// The dialog in which a user manager adds or edits a user: name, username, password
// and roles. It closes with the stored user after a save, without a result after the
// close button or Cancel. A stored password never reaches the form: when editing, an
// empty password field keeps the one on record.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/user.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class RoleCategoryBlock;
class UserHelper;

class UserForm : public FormFrame {
    Q_OBJECT
public:
    UserForm(AppProvider& app, UserHelper& users, std::optional<User> user, QWidget* parent = nullptr);
    void retranslate() override;

    // Validates and saves; the dialog closes with the stored user on success.
    void save() override;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* passwordField() const { return m_password; }
    QToolButton* eyeButton() const { return m_eye; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* roleChip(const QString& key) const;
    // The tappable header of a category's block, and whether its chips are shown.
    QWidget* categoryHeader(const QString& category) const;
    bool categoryExpanded(const QString& category) const;
    bool rolesShown() const;
    QStringList selectedRoles() const { return m_selected; }
    // The message under each field; empty when it passes.
    QString nameError() const;
    QString usernameError() const;
    QString passwordError() const;

private:
    bool validate();
    void toggleRole(const QString& key);
    void toggleAll();
    void refreshRoles();
    bool editing() const { return m_user.has_value(); }

    AppProvider& m_app;
    UserHelper& m_users;
    std::optional<User> m_user;
    QStringList m_selected;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_usernameLabel;
    QLineEdit* m_username;
    QLabel* m_usernameError;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QToolButton* m_eye;
    QLabel* m_passwordError;
    QWidget* m_roles;
    QLabel* m_rolesTitle;
    QLabel* m_count;
    QPushButton* m_selectAll;
    std::vector<std::pair<QString, RoleCategoryBlock*>> m_blocks;
    std::vector<std::pair<QString, QPushButton*>> m_chips;
};

}  // namespace korval
