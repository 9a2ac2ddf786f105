#include "korval_pos/screens/settings/settings_screen.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/device_info_settings.h"
#include "korval_pos/screens/settings/settings_panels.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

const QString SettingsScreen::kManageRole = QStringLiteral("settingsManage");

namespace {

constexpr int kSyncStatusIndex = 10;

const char* const kIcons[SettingsScreen::kPageCount] = {"ⓘ", "≣", "☷", "🖨", "⏲", "▦", "⇅", "%", "%", "🖧", "⟳", "🖩"};

}  // namespace

SettingsPlaceholderPage::SettingsPlaceholderPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    m_heading = new QLabel(this);
    m_heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    m_notice = new QLabel(this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("font-size: 16px; color: rgba(0,0,0,138);"));
    column->addWidget(m_heading);
    column->addWidget(m_notice, 1);
    retranslate();
}

void SettingsPlaceholderPage::setHeading(const QString& heading) { m_heading->setText(heading); }
void SettingsPlaceholderPage::retranslate() { m_notice->setText(S::of().settingsPageNotAvailable()); }

SettingsScreen::SettingsScreen(AppContext& context) : RoutePage(context)
{
    setObjectName(QStringLiteral("settingsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#settingsScreen { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, S::of().settingsTitle(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    column->addLayout(body, 1);

    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setStyleSheet(QStringLiteral(
        "QWidget#settingsSidebar { background: white; border-radius: 16px; }"
        "QPushButton { text-align: left; padding: 10px 12px; border: none; border-radius: 10px;"
        " color: #555; font-weight: 500; background: transparent; }"
        "QPushButton:hover { background: rgba(91,166,166,20); }"
        "QPushButton:checked { background: %1; color: white; font-weight: bold; }"
        "QPushButton:disabled { color: #BBB; }")
                               .arg(theme::css(theme::kPrimary)));
    auto* list = new QVBoxLayout(sidebar);
    list->setContentsMargins(12, 16, 12, 16);
    list->setSpacing(4);
    m_sidebarTitle = new QLabel(sidebar);
    m_sidebarTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 4px 8px 12px 8px;"));
    list->addWidget(m_sidebarTitle);
    for (int i = 0; i < kPageCount; ++i) {
        auto* entry = new QPushButton(sidebar);
        entry->setObjectName(QStringLiteral("settingsEntry%1").arg(i));
        entry->setCheckable(true);
        entry->setCursor(Qt::PointingHandCursor);
        connect(entry, &QPushButton::clicked, this, [this, i] { selectPage(i); });
        list->addWidget(entry);
        m_entries.push_back(entry);
    }
    list->addStretch(1);
    body->addWidget(sidebar);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(new DeviceInfoSettings(app(), m_pages));
    for (int i = 1; i < kPageCount; ++i) {
        if (i == kQuickActionsIndex)
            m_pages->addWidget(new QuickActionsPanel(app(), context.modals, m_pages));
        else if (i == kScreenLayoutIndex)
            m_pages->addWidget(new ScreenLayoutPanel(app(), m_pages));
        else if (i == kSyncStatusIndex)
            m_pages->addWidget(new SyncSettingsScreen(app(), m_pages));
        else
            m_pages->addWidget(new SettingsPlaceholderPage(m_pages));
    }
    body->addWidget(m_pages, 1);

    connect(&app(), &AppProvider::changed, this, &SettingsScreen::refresh);
    retranslate();
    refresh();
}

QWidget* SettingsScreen::page(int index) const { return m_pages->widget(index); }
QWidget* SettingsScreen::currentPage() const { return m_pages->currentWidget(); }

bool SettingsScreen::mayOpen(int index) const
{
    if (index < 0 || index >= kPageCount) return false;
    if (!app().user()) return false;
    return index == kDeviceInfoIndex || app().hasAnyRole({kManageRole});
}

bool SettingsScreen::selectPage(int index)
{
    if (!mayOpen(index)) {
        const S& s = S::of();
        AlertStack::instance().showAlert(MessageData{s.accessDenied(), s.noPermission()}, true);
        refresh();  // the refused entry does not stay ticked
        return false;
    }
    m_selected = index;
    refresh();
    return true;
}

void SettingsScreen::refresh()
{
    // A change of user may take away the page now shown.
    if (!mayOpen(m_selected)) m_selected = kDeviceInfoIndex;
    for (int i = 0; i < kPageCount; ++i) {
        m_entries[static_cast<size_t>(i)]->setEnabled(mayOpen(i));
        m_entries[static_cast<size_t>(i)]->setChecked(i == m_selected);
    }
    m_pages->setCurrentIndex(m_selected);
}

QStringList SettingsScreen::entryLabels() const
{
    const S& s = S::of();
    return {s.deviceInfo(),   s.invoiceDetails(), s.invoiceSettings(),   s.printerSettings(),
            s.quickActions(), s.screenLayout(),   s.dataManagement(),    s.feesAndSurcharges(),
            s.globalDiscount(), s.posServer(),    s.syncStatus(),        s.costAccounting()};
}

void SettingsScreen::retranslate()
{
    const S& s = S::of();
    m_titleBar->setTitle(s.settingsTitle());
    m_sidebarTitle->setText(QStringLiteral("⚙  ") + s.settingsTitle());
    const QStringList labels = entryLabels();
    for (int i = 0; i < kPageCount; ++i) {
        QPushButton* entry = m_entries[static_cast<size_t>(i)];
        entry->setText(QString::fromUtf8(kIcons[i]) + QStringLiteral("  ") + labels[i]);
        entry->setToolTip(labels[i]);
        QWidget* p = page(i);
        if (auto* placeholder = qobject_cast<SettingsPlaceholderPage*>(p)) {
            placeholder->setHeading(labels[i]);
            placeholder->retranslate();
        } else if (auto* info = qobject_cast<DeviceInfoSettings*>(p)) {
            info->rebuild();
        } else if (auto* quick = qobject_cast<QuickActionsPanel*>(p)) {
            quick->rebuild();
        } else if (auto* layout = qobject_cast<ScreenLayoutPanel*>(p)) {
            layout->rebuild();
        }
    }
}

}  // namespace korval
