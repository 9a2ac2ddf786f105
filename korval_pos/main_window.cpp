/*
 * Builds the shell window and wires it to the app state. The constructor stacks an optional update
 * banner over the navigator, lays the alert cards and the modal host on the same root widget, then
 * bundles the references the pages need into one context. Route requests run through a guard and a
 * builder, both set before the first push. Two signals of the app state drive the window
 * afterwards: localeChanged retranslates it in place, and changed makes it look again at whether
 * the signed-in user must hear of a damaged shop file. The raw widget pointers belong to the root
 * widget, which the destructor deletes first.
 */
#include "korval_pos/main_window.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/notification_service.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/file_problem_card.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/print_failure_alert.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/widgets/shell/update_banner.h"
#include "korval_pos/widgets/shell/window_frame.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

namespace {

// Whom a cashier calls about the shop file: the users holding the settings right, by name.
QString settingsHolders(DatabaseService& database, const ShellTexts& s)
{
    QStringList names;
    // Users without a name are left out, since the list is read by a person and a blank entry
    // would help nobody.
    for (const User& user : database.userHelper->findUsers(Filter::all()))
        if (user.roles.contains(QStringLiteral("settingsManage")) && !user.name.isEmpty()) names << user.name;
    // With no named holder the text falls back to the general word for the manager, so the message
    // never ends in an empty list. Arabic names are joined with the Arabic comma.
    return names.isEmpty() ? s.shopManager() : names.join(s.isEnglish() ? QStringLiteral(", ") : QStringLiteral("، "));
}

}  // namespace

// The order in the body matters: the context dereferences the navigator and the modal host, and
// the builder dereferences the context, so each must exist before the first push.
MainWindow::MainWindow(AppProvider& app, PrintService& printing, const QString& initialRoute, UpdateChecker* updates,
                       QWidget* parent)
    : QMainWindow(parent), m_app(app), m_frame(std::make_unique<WidgetWindowFrame>(this))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Korval Vendra"));
    setMinimumSize(kMinimumSize);

    auto* root = new QWidget(this);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a checker m_banner stays null, which applyLanguage tests for.
    if (updates) {
        m_banner = new UpdateBanner(*updates, root);
        layout->addWidget(m_banner);
    }
    m_navigator = new Navigator(root);
    // A tapped notification opens its screen here.
    connect(&NotificationService::instance(), &NotificationService::routeRequested, m_navigator,
            [navigator = m_navigator](const QString& route) { navigator->push(route); });
    // Stretch 1 gives the navigator the height the banner leaves.
    layout->addWidget(m_navigator, 1);
    setCentralWidget(root);
    m_alerts = new AlertCardLayer(root);
    m_modals = new ModalHost(root, m_alerts);
    m_context = std::make_unique<AppContext>(AppContext{m_app, *m_navigator, *m_frame, *m_modals, m_app.database().alertCenter});
    // The centre raises its alerts as values; the cards above the pages show them.
    if (m_context->alerts) m_context->alerts->setFlash(flashAlert);

    // The pages are handed the services they use, never the database service itself.
    m_navigator->setBuilder([this, services = shellServicesOf(m_app.database(), printing)](const QString& name,
                                                                                            const QVariant& arguments) {
        // The services were gathered once, when the builder was set, and are shared by the pages
        // built later; the context is looked up at each call.
        return buildRoutePage(*m_context, services, name, arguments);
    });
    connect(&printing, &PrintService::failed, this, [](const PrintFailure& failure) { showPrintFailure(failure); });
    m_navigator->setGuard([this](const QString& name) { return checkRouteAccess(m_app, name); });
    connect(&m_app, &AppProvider::localeChanged, this, &MainWindow::applyLanguage);
    // changed() also fires for matters unrelated to the file, so the slot itself decides whether
    // there is anything new to ask.
    connect(&m_app, &AppProvider::changed, this, &MainWindow::askAboutTheFile);

    // Runs before the first push, so that the first page is already built in the chosen language
    // and direction.
    applyLanguage();
    m_navigator->push(QStringLiteral("/"));
    // The root route was pushed just above; pushing it again would stack a second one.
    if (initialRoute != QLatin1String("/")) m_navigator->push(initialRoute);
}

MainWindow::~MainWindow()
{
    // The pages go before the frame and the context they refer to.
    delete takeCentralWidget();
}

void MainWindow::showCentredMaximized()
{
    // Starts at the minimum size and is centred on the free area. With 1366 × 728 free from the
    // origin, the centre is (682, 363) and the window's corner lands at (183, 44) before
    // fitOnScreen adjusts it. Without a screen the rectangle stays at the origin.
    QRect normal(QPoint(), kMinimumSize);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        normal.moveCenter(available.center());
        normal = fitOnScreen(normal, available, kMinimumSize);
    }
    // Set before maximising, so that restoring has the centred rectangle to come back to.
    setGeometry(normal);
    // The frame's own maximise: a window manager need not be there to honour it.
    m_frame->maximize();
    show();
}

void MainWindow::askAboutTheFile()
{
    DatabaseService& database = m_app.database();
    const std::optional<User> user = m_app.user();
    if (!user || database.fileProblem() == FileHealth::Problem::None) {
        // Signing out forgets who was asked, so the same person is asked again at the next
        // sign-in.
        if (!user) m_fileAskedOf.clear();
        return;
    }
    // The slash keeps the key from being empty, even for a user with neither id nor name, so it
    // cannot match the empty "nobody yet". Id 7 and name Sara give "7/Sara".
    const QString who = user->id.value_or(QString()) + QLatin1Char('/') + user->name;
    if (who == m_fileAskedOf) return;
    // Noted before anything is shown: a further changed() while the card is open then returns
    // above instead of opening a second one.
    m_fileAskedOf = who;
    const ShellTexts& s = ShellTexts::of();
    if (!user->roles.contains(QStringLiteral("settingsManage"))) {
        // Stays until closed: the cashier reads whom to call.
        AlertStack::instance().showAlert(
            MessageData{s.databaseTitle(), s.databaseDamagedAwaiting().arg(settingsHolders(database, s)), true}, true);
        return;
    }
    const std::optional<ShopFileCopies::Found> newest = database.newestSoundCopy();
    // The user is copied into the callback, so the answer is given in the name of whoever was
    // asked, even if the app state has moved on by then.
    auto* card = new FileProblemCard(
        database.fileProblem(), database.fileProblemDetail(),
        [&database, actor = *user](FileHealth::Choice choice) { return database.answerFileProblem(actor, choice); },
        false, nullptr, newest ? newest->madeAt : QDateTime());
    m_modals->open(card, [](const QVariant& result) {
        // A text result marks a restore and is put into the notice; a card closed with another
        // result, or none, needs nothing more here.
        if (result.typeId() != QMetaType::QString) return;
        // Restored: every copy held in memory is of the file before, so the application
        // starts again.
        const ShellTexts& s = ShellTexts::of();
        AlertStack::instance().showAlert(MessageData{s.databaseTitle(), s.backupRestored().arg(result.toString())}, false);
        // Three seconds leave time to read the notice. The timer hangs on the application object,
        // so it does not depend on this window.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    });
}

void MainWindow::applyLanguage()
{
    const UiLanguage language = m_app.language();
    // Set before the retranslate calls below, which fetch the texts anew.
    ActiveLanguage::set(language);
    const Qt::LayoutDirection direction = language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
    QApplication::setLayoutDirection(direction);
    setLayoutDirection(direction);
    m_navigator->retranslateAll();
    m_modals->retranslateAll();
    if (m_banner) m_banner->retranslate();
}

}  // namespace korval
