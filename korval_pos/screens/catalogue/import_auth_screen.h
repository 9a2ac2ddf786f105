#pragma once
// Route "/import": what a catalogue file holds, and an administrator's password before
// it may be imported. On success the administrator becomes the current user and the
// preview ("/import-preview") takes this screen's place; Cancel goes back to the page
// that opened it, or to the start when the application was started with the file.
#include "korval_pos/services/catalogue_file_fault.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/export_metadata.h"
#include "korval_shared/models/user.h"

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace korval {

class HoverLiftButton;
struct Stores;
class TitleBar;
class UserHelper;

class ImportAuthScreen : public RoutePage {
    Q_OBJECT
public:
    // The file's header, or why it could not be read.
    struct Header {
        std::optional<ExportMetadata> metadata;
        std::optional<CatalogueFault> fault;
    };
    // Reads the header of the file at the path and calls done once, on the UI thread.
    using HeaderReader = std::function<void(const QString& path, std::function<void(Header)> done)>;

    static constexpr int kWideFrom = 600;
    // The pause before a password is checked; tests shorten it.
    static int& checkDelayMs();

    ImportAuthScreen(AppContext& context, UserHelper& users, HeaderReader readHeader);
    // The import service's reading over the stores; the service lives with the reader.
    static HeaderReader headerReaderOver(const Stores& stores);
    void retranslate() override;

    // The button's action and Enter's: checks the form, then the password after the pause.
    void authenticate();
    // Forgets the file and goes back.
    void cancel();

    QComboBox* userBox() const { return m_users; }
    QLineEdit* passwordField() const { return m_password; }
    QToolButton* eyeButton() const { return m_eye; }
    HoverLiftButton* authenticateButton() const { return m_authenticate; }
    QWidget* cancelButton() const;
    QLabel* userError() const { return m_userError; }
    QLabel* passwordError() const { return m_passwordError; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* shopLine() const { return m_shopLine; }
    QLabel* dateLine() const { return m_dateLine; }
    QLabel* categoriesCount() const { return m_categoriesCount; }
    QLabel* itemsCount() const { return m_itemsCount; }
    bool isLoading() const { return m_loading; }
    bool isAuthenticating() const { return m_authenticating; }
    // "2025-03-07 09:05", in local time.
    static QString exportDateText(const DateTime& exportedAt);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readHeader();
    void checkPassword();
    void refresh();
    void nameUsers();
    void fitCard();

    UserHelper& m_store;
    HeaderReader m_readHeader;
    std::vector<User> m_userList;
    std::optional<ExportMetadata> m_metadata;
    // Set once, kept until the screen goes; read again at a change of language.
    std::function<QString()> m_error;
    bool m_loading = true;
    bool m_headerAsked = false;
    bool m_authenticating = false;
    bool m_wrongPassword = false;
    int m_waitSeconds = 0;  // set while failures make the user wait
    bool m_showChecks = false;

    TitleBar* m_titleBar;
    QWidget* m_card;
    QWidget* m_scroll;
    QLabel* m_heading;
    QStackedWidget* m_state;  // progress, error box, header box
    QLabel* m_errorText;
    QLabel* m_shopLine;
    QLabel* m_dateLine;
    QLabel* m_categoriesCount;
    QLabel* m_categoriesLabel;
    QLabel* m_itemsCount;
    QLabel* m_itemsLabel;
    QLabel* m_userLabel;
    QComboBox* m_users;
    QLabel* m_userError;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QToolButton* m_eye;
    QLabel* m_passwordError;
    HoverLiftButton* m_authenticate;
    QWidget* m_cancel;
};

}  // namespace korval
