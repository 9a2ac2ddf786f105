#include "korval_pos/main_window.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/widgets/alert_cards.h"
#include "korval_pos/widgets/modal_host.h"
#include "korval_pos/widgets/navigator.h"
#include "korval_pos/widgets/window_frame.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QVBoxLayout>

namespace korval {

MainWindow::MainWindow(AppProvider& app, const QString& initialRoute, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_frame(std::make_unique<WidgetWindowFrame>(this))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Korval Vendra"));
    setMinimumSize(1000, 800);

    auto* root = new QWidget(this);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(root);
    layout->addWidget(m_navigator);
    setCentralWidget(root);
    m_alerts = new AlertCardLayer(root);
    m_modals = new ModalHost(root, m_alerts);
    m_context = std::make_unique<AppContext>(AppContext{m_app, *m_navigator, *m_frame, *m_modals});

    m_navigator->setBuilder([this](const QString& name, const QVariant& arguments) {
        return buildRoutePage(*m_context, name, arguments);
    });
    m_navigator->setGuard([this](const QString& name) { return checkRouteAccess(m_app, name); });
    connect(&m_app, &AppProvider::localeChanged, this, &MainWindow::applyLanguage);

    applyLanguage();
    m_navigator->push(QStringLiteral("/"));
    if (initialRoute != QLatin1String("/")) m_navigator->push(initialRoute);
}

MainWindow::~MainWindow()
{
    // The pages go before the frame and the context they refer to.
    delete takeCentralWidget();
}

void MainWindow::applyLanguage()
{
    const UiLanguage language = m_app.language();
    ActiveLanguage::set(language);
    const Qt::LayoutDirection direction = language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight;
    QApplication::setLayoutDirection(direction);
    setLayoutDirection(direction);
    m_navigator->retranslateAll();
    m_modals->retranslateAll();
}

}  // namespace korval
