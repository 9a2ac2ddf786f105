#pragma once
// Route "/home" (and every unknown name): the signed-in user's hub. Four primary
// actions and the management modules, each enabled only with its role key (shown
// disabled otherwise); the footer with the cloud link, the running shift and the user;
// and the end of the shift, which previews the shift report and, when confirmed,
// closes the shift, opens the next one and prints the report; a refusal is shown and
// leaves the shift open.
#include "korval_pos/widgets/home/home_tiles.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/session.h"
#include "korval_shared/utils/session_utils.h"

#include <functional>

class QVBoxLayout;

namespace korval {

class PrintService;
class SessionHelper;
class SqliteDatabase;
class TitleBar;

class HomeScreen : public RoutePage {
    Q_OBJECT
public:
    // The end of the shift is no route: its role is the screen's own.
    static const QString kCloseSessionRole;

    // Shifts through `sessions`, the upload queue counted in `database`, the report
    // printed through `printing`.
    HomeScreen(AppContext& context, SessionHelper& sessions, SqliteDatabase& database, PrintService& printing);
    ~HomeScreen() override;
    void retranslate() override;

    TitleBar* titleBar() const { return m_titleBar; }
    PrimaryActionsRow* actions() const { return m_actions; }
    ModulesSection* modules() const { return m_modules; }
    FooterStatusBar* footer() const { return m_footer; }
    bool isClosingSession() const { return m_closingSession; }

    // The end of the shift; a call while one runs does nothing.
    void handleCloseSession();

signals:
    // The end-of-shift flow is over (ended, cancelled or failed).
    void closeSessionFinished();

private:
    std::vector<ModuleGroup> buildGroups() const;
    void rebuild();
    void setClosingSession(bool closing);
    // Opens the route; none when the user lacks the route's roles.
    TileAction open(const QString& route);
    // The report preview: its "End Shift" button runs `endShift`; closing it otherwise
    // ends the flow with nothing changed.
    void presentShiftReport(const QString& reportPath, std::function<void()> endShift);
    void endShift(const Session& shift, const DateTime& end, const QString& reportPath);
    void fail(const QString& why);

    SessionHelper& m_sessions;
    SqliteDatabase& m_database;
    PrintService& m_printing;
    TitleBar* m_titleBar;
    QWidget* m_body;
    QVBoxLayout* m_bodyColumn;
    PrimaryActionsRow* m_actions = nullptr;
    ModulesSection* m_modules = nullptr;
    FooterStatusBar* m_footer;
    bool m_closingSession = false;
    SessionUtils m_summary;
};

}  // namespace korval
