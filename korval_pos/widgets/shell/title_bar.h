#pragma once
// The window's own frame strip: product name and page title, move / minimise /
// maximise / close, and on the pages that ask for it the user strip (user, logout,
// clock, language switch).
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace korval {

struct AppContext;

// "yyyy-MM-dd" and the 12-hour time "hh:mm AM", Latin digits in both languages.
QString clockDateText(const QDateTime& at);
QString clockTimeText(const QDateTime& at);
// The first user-perceived character of a name, upper-cased; "?" for none.
QString nameInitial(const std::optional<QString>& name);

class TitleBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showBack = false;
        bool showUserBar = false;
        bool showLogout = false;
    };

    TitleBar(AppContext& context, std::optional<QString> title, Options options, QWidget* parent = nullptr);

    void setTitle(std::optional<QString> title);
    // Redraws from the app state (user, language, window state).
    void refresh();

    // The product name and, after it, the page title, as the strip shows them.
    QString titleLine() const;
    QToolButton* backButton() const { return m_back; }
    QPushButton* logoutButton() const { return m_logout; }
    QPushButton* languagePill() const { return m_language; }
    QLabel* userNameLabel() const { return m_userName; }
    QLabel* badgeLabel() const { return m_badge; }
    QToolButton* maximizeButton() const { return m_maximize; }

    void logout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's own changes of size and state redraw the maximise control.
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    std::optional<QString> m_title;
    Options m_options;
    QToolButton* m_back = nullptr;
    QWidget* m_moveArea = nullptr;
    QLabel* m_titleText = nullptr;
    QToolButton* m_maximize = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_userName = nullptr;
    QPushButton* m_logout = nullptr;
    QPushButton* m_language = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
};

}  // namespace korval
