/*
 * Shows the signed-in user's start page: a row of main actions, grouped module tiles and a footer
 * with live figures, and runs the end of a shift. Tiles are made from the current user's roles and
 * language, so a change of app state or language throws them away and builds new ones. Ending a
 * shift goes in a fixed order: the report is written, shown in a preview, and only when confirmed
 * there is the shift closed in the store, the next one set in the app and the report printed. One
 * closing flag spans that flow, blocks a second start and keeps the tile busy.
 */
#include "korval_pos/screens/home/home_screen.h"

#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace korval {

// Without this role rebuild() hands the end-shift tile an empty action.
const QString HomeScreen::kCloseSessionRole = QStringLiteral("closeSession");

HomeScreen::HomeScreen(AppContext& context, SessionHelper& sessions, SqliteDatabase& database, PrintService& printing)
    : RoutePage(context), m_sessions(sessions), m_database(database), m_printing(printing)
{
    // The object name must match the "#homeScreen" selector below, and a plain QWidget subclass
    // paints a style sheet background only with WA_StyledBackground set.
    setObjectName(QStringLiteral("homeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#homeScreen { background: qradialgradient(cx:1, cy:0, radius:1.4, fx:1, fy:0, "
                                 "stop:0 #F6FAF8, stop:1 #EAEFED); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, std::nullopt, TitleBar::Options{.showUserBar = true, .showLogout = true}, this);
    column->addWidget(m_titleBar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget(scroll);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(24, 32, 24, 32);
    m_body = new QWidget(holder);
    // In a wider window the body stops growing at 1400 px and the layout centres it in the space
    // left.
    m_body->setMaximumWidth(1400);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(0);
    centring->addWidget(m_body, 1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    // The footer pulls its figures through this function, so they are read at the time of the
    // call. With no open shift or no user, those fields keep their defaults.
    m_footer = new FooterStatusBar(
        [this] {
            FooterStatusBar::Figures f;
            f.connected = CloudStatus::isConnected();
            if (const auto& shift = app().session()) f.shiftStart = shift->started;
            if (const auto& user = app().user()) f.userName = shownUserName(*user);
            f.pendingUploads = CloudStatus::pendingUploads(m_database);
            return f;
        },
        this);
    column->addWidget(m_footer);

    // The body fades in over 800 ms while it rises into place over 700 ms; the effect
    // goes once it has played.
    QPointer<TransformFadeEffect> entrance = transformFade(m_body);
    // Starts invisible, so the body does not flash at full strength before the fade begins.
    entrance->setOpacity(0);
    enterThenDropEffect(m_body, 800, QEasingCurve::OutQuad);
    // The offset is a share of the body's current height: at 800 px it starts 40 px low (0.05 *
    // 800) and ends at 0. The effect may be gone before a step runs, hence the guarded pointer.
    animateValue(m_body, 700, 0.05, 0, QEasingCurve::OutCubic, [entrance, body = m_body](qreal t) {
        if (entrance) entrance->setOffset(QPointF(0, t * body->height()));
    });

    connect(&app(), &AppProvider::changed, this, [this] {
        rebuild();
        m_footer->refresh();
    });
    rebuild();
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::retranslate()
{
    rebuild();
    m_footer->refresh();
}

// The roles are checked when the tile is built, not when it is clicked, so the answer is as fresh
// as the last rebuild(). The route is captured by value because the action outlives this call.
TileAction HomeScreen::open(const QString& route)
{
    // A tile needs what its route needs.
    if (!app().hasAnyRole(routeRoles(route))) return {};
    return [this, route] { navigator().push(route); };
}

std::vector<ModuleGroup> HomeScreen::buildGroups() const
{
    const ModuleTexts& s = ModuleTexts::of();
    const ShellTexts& shell = ShellTexts::of(s);
    // open() is not const, since the action it returns navigates later; the cast lets this const
    // method use it.
    auto* self = const_cast<HomeScreen*>(this);
    const auto item = [&](const QString& label, const char* icon, const char* route) {
        const QString r = QString::fromLatin1(route);
        return ModuleItem{label, QString::fromUtf8(icon), r, self->open(r)};
    };
    // A module the user may not open stays in its group with an empty action instead of being left
    // out.
    return {
        {shell.groupSalesPurchases(), QColor(0x00, 0x6A, 0x63),
         {item(s.sales(), "📈", "/sales"), item(s.modulePurchases(), "🛍", "/purchases"),
          item(s.moduleJournalEntries(), "🕮", "/journal-entries"),
          item(s.moduleTables(), "🍽", "/tables")}},
        {shell.groupInventoryProducts(), QColor(0x00, 0x6C, 0x49),
         {item(s.moduleProducts(), "📦", "/products"),
          item(s.moduleCategories(), "◆", "/categories"),
          item(s.moduleUnits(), "⚖", "/units"),
          item(s.moduleServices(), "🛠", "/services"),
          item(s.moduleAdds(), "⊕", "/adds"),
          item(s.moduleStockMovements(), "⇅", "/stock-movements"),
          item(s.moduleInventoryAudit(), "☑", "/inventory-audit")}},
        {shell.groupPeople(), QColor(0x85, 0x53, 0x00),
         {item(s.moduleCustomers(), "👪", "/customers"),
          item(s.moduleSuppliers(), "🏭", "/suppliers"),
          item(s.moduleUsers(), "🯅", "/users")}},
        {shell.groupAdministration(), QColor(0x00, 0x6A, 0x63),
         {item(s.moduleFinance(), "💰", "/finance"),
          item(s.moduleFixedAssets(), "⚙", "/fixed-assets"),
          item(s.moduleFinanceReports(), "📊", "/finance-reports"),
          item(s.reports(), "📉", "/reports"),
          item(s.moduleSettings(), "⚙", "/settings")}},
    };
}

void HomeScreen::rebuild()
{
    // The app state changed (user, shift, language): every tile is made again.
    // Later: the tile being clicked may be the one that asked for the rebuild.
    for (QWidget* old : {static_cast<QWidget*>(m_actions), static_cast<QWidget*>(m_modules)}) {
        // Both are still null on the first call, from the constructor.
        if (!old) continue;
        // Deletion waits for the event loop; until then the old tiles would show together with the
        // new ones.
        old->hide();
        old->deleteLater();
    }
    TileAction endShiftAction;
    if (app().hasAnyRole({kCloseSessionRole})) endShiftAction = [this] { handleCloseSession(); };
    // The closing flag is passed on, so a rebuild in the middle of ending a shift keeps the new
    // tile busy.
    m_actions = new PrimaryActionsRow(open(QStringLiteral("/sell")), open(QStringLiteral("/buy")),
                                      open(QStringLiteral("/bond")), endShiftAction, m_closingSession, m_body);
    m_modules = new ModulesSection(buildGroups(), m_body);
    while (m_bodyColumn->count() > 0) delete m_bodyColumn->takeAt(0);
    // The loop above deleted only layout items, not widgets, so the spacings do not pile up from
    // one rebuild to the next.
    m_bodyColumn->addWidget(m_actions);
    m_bodyColumn->addSpacing(40);
    m_bodyColumn->addWidget(m_modules);
    m_bodyColumn->addSpacing(24);
    m_bodyColumn->addStretch(1);
}

// Emits closeSessionFinished only when the flag goes from true to false. If endShift() fails,
// fail() clears the flag and the closing preview clears it again, yet the signal goes out once.
void HomeScreen::setClosingSession(bool closing)
{
    const bool wasClosing = m_closingSession;
    m_closingSession = closing;
    if (m_actions) m_actions->endShiftTile()->setBusy(closing);
    if (wasClosing && !closing) emit closeSessionFinished();
}

void HomeScreen::fail(const QString& why)
{
    logLine(QStringLiteral("[home] end of shift failed: ") + why);
    AlertStack::instance().showAlert(MessageData{ShellTexts::of().endShift(), ShellTexts::of().endShiftFailed() + QStringLiteral(": ") + why},
                                     true);
    // Comes last, so whoever hears closeSessionFinished finds the failure already logged and the
    // alert raised.
    setClosingSession(false);
}

void HomeScreen::handleCloseSession()
{
    // A second click while the report is written or previewed is ignored.
    if (m_closingSession) return;
    setClosingSession(true);
    if (!app().session()) {
        AlertStack::instance().showAlert(MessageData{ShellTexts::of().endShift(), ShellTexts::of().noOpenShift()}, false);
        setClosingSession(false);
        return;
    }
    // A copy, because the app's session may change while the preview is open and the confirmation
    // must close the shift that was reported.
    const Session shift = *app().session();
    // One end time for the report and for the closed shift.
    const DateTime end = DateTime::now();
    QString report;
    try {
        // The report is written while the shift is still open, so the user can read it and cancel.
        // If writing throws, nothing has been closed.
        report = writeShiftReport(m_sessions, app().device(), shift, end, m_summary);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    // The preview may call back after this screen is gone; then the confirmation does nothing.
    const QPointer<HomeScreen> self(this);
    presentShiftReport(report, [self, shift, end, report] {
        if (self) self->endShift(shift, end, report);
    });
}

void HomeScreen::presentShiftReport(const QString& reportPath, std::function<void()> endShift)
{
    // Cancel, the close button or a click beside the preview leave the shift open; the
    // flow is over once the preview has closed, whatever the end-shift action still does.
    const QPointer<HomeScreen> self(this);
    context().modals.open(new ViewInvoice(reportPath, std::move(endShift), [] { return ShellTexts::of().endShift(); }),
                          [self](const QVariant&) {
                              if (self) self->setClosingSession(false);
                          });
}

// Runs from the preview's end-shift button. On success it leaves the closing flag alone, as the
// preview's close callback clears it.
void HomeScreen::endShift(const Session& shift, const DateTime& end, const QString& reportPath)
{
    // The user is read afresh, since a sign-out may have happened after the preview opened.
    const std::optional<User>& user = app().user();
    if (!user) {
        fail(ShellTexts::of().signInFirst());
        return;
    }
    try {
        // The store checks the right again: it may have been taken while the preview was open.
        const Outcome<Session> next = m_sessions.closeAndOpen(*user, shift.id.value_or(QString()), end, *user);
        // A refusal comes back as a value and a storage error as an exception; both end in fail(),
        // with the app's session unchanged and nothing printed.
        if (!next) {
            fail(refusalText(next.refusal()));
            return;
        }
        // The app moves straight to the session the store returned.
        app().setSession(*next);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    // Reached only once the store has closed the shift, so a cancelled or refused end of shift
    // prints no report.
    printOnPrimary(m_printing, app(), reportPath);
}

}  // namespace korval
