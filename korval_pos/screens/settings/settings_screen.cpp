/*
 * Builds the settings frame: a title bar above a sidebar whose rows and stacked pages share one
 * index from 0 to kPageCount - 1. The constructor makes the pages up front and hands them to the
 * shell, then fills in texts and enabled states. A click reaches selectPage, which asks mayOpen,
 * stores m_selected and lets refresh pass it to the shell; a change in the app state goes straight
 * to refresh. Index constants, icons, labels and the page chain must agree in order, since
 * position alone ties a row to its page.
 */
#include "korval_pos/screens/settings/settings_screen.h"

#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/cost_accounting_settings.h"
#include "korval_pos/screens/settings/data_management_page.h"
#include "korval_pos/screens/settings/device_info_settings.h"
#include "korval_pos/screens/settings/fees_settings.h"
#include "korval_pos/screens/settings/global_discount_settings.h"
#include "korval_pos/screens/settings/invoice_options_page.h"
#include "korval_pos/screens/settings/printers_settings.h"
#include "korval_pos/screens/settings/invoice_settings_page.h"
#include "korval_pos/screens/settings/pos_server_settings.h"
#include "korval_pos/screens/settings/settings_panels.h"
#include "korval_pos/screens/settings/settings_services.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

// The route table spells this role out as its own literal, so a new name has to be entered in both
// places.
const QString SettingsScreen::kManageRole = QStringLiteral("settingsManage");

namespace {

// With the public constants in the header these name each index from 0 to 11 exactly once. A new
// page needs a free number, a higher kPageCount, an icon and a label at the same position.
constexpr int kSyncStatusIndex = 10;
constexpr int kInvoiceDetailsIndex = 1;
constexpr int kDataManagementIndex = 6;
constexpr int kPosServerIndex = 9;
constexpr int kCostAccountingIndex = 11;

// Entry i goes with label i of entryLabels. A list that is too short still compiles and leaves
// null pointers at the end, which show up as rows with an empty icon.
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
    // This fills the notice but not the heading, which stays empty until setHeading is called;
    // SettingsScreen::retranslate does that for the pages it holds.
    retranslate();
}

void SettingsPlaceholderPage::setHeading(const QString& heading) { m_heading->setText(heading); }
void SettingsPlaceholderPage::retranslate() { m_notice->setText(SettingsTexts::of().settingsPageNotAvailable()); }

// The order matters: entry() and page() reach through m_shell, so the connection to the app state
// and the calls to retranslate and refresh have to come after the shell is made.
SettingsScreen::SettingsScreen(AppContext& context, const SettingsServices& services) : RoutePage(context)
{
    setObjectName(QStringLiteral("settingsScreen"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#settingsScreen { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, SettingsTexts::of().settingsTitle(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);

    std::vector<QWidget*> pages;
    pages.push_back(new DeviceInfoSettings(app()));
    // Page 0 is already in the list, so the loop starts at 1. Each turn adds exactly one widget,
    // which keeps the position in the vector equal to the page index that page() later looks up.
    for (int i = 1; i < kPageCount; ++i) {
        if (i == kInvoiceOptionsIndex)
            pages.push_back(new InvoiceOptionsPage(app()));
        else if (i == kFeesIndex)
            pages.push_back(new FeesSettings(app(), context.modals, services.fees, services.ledger));
        else if (i == kGlobalDiscountIndex)
            // Cancel closes the settings screen itself.
            pages.push_back(new GlobalDiscountSettings(app(), services.devices, services.categories, [this] {
                // With no screen to go back to, the cancel action does nothing.
                if (navigator().canPop()) navigator().pop();
            }));
        else if (i == kQuickActionsIndex)
            pages.push_back(new QuickActionsPanel(app(), context.modals));
        else if (i == kScreenLayoutIndex)
            pages.push_back(new ScreenLayoutPanel(app()));
        else if (i == kSyncStatusIndex)
            pages.push_back(new SyncSettingsScreen(services.sync));
        else if (i == kPrinterSettingsIndex)
            pages.push_back(new PrintersSettings(app(), context.modals, services.printers, services.categories,
                                                 services.printing));
        else if (i == kInvoiceDetailsIndex)
            pages.push_back(new InvoiceSettingsPage(app(), context.modals, services.devices));
        else if (i == kDataManagementIndex)
            pages.push_back(new DataManagementPage(context, DataManagementPage::exportOver(services.stores, app())));
        else if (i == kPosServerIndex)
            pages.push_back(new PosServerSettings(app(), context.modals, services.stores, PrimaryServerService::instance()));
        else if (i == kCostAccountingIndex)
            pages.push_back(new CostAccountingSettings(app(), services.manufacturing));
        else
            pages.push_back(new SettingsPlaceholderPage);
    }
    // Clicks are routed through selectPage and not directly to the stack, so the role is checked
    // again at the moment of entering.
    m_shell = new SidebarShell(SettingsTexts::of().settingsTitle(), QStringLiteral("⚙"), sidebarItems(), m_selected,
                               [this](int index) { selectPage(index); }, std::move(pages), this);
    column->addWidget(m_shell, 1);

    connect(&app(), &AppProvider::changed, this, &SettingsScreen::refresh);
    // retranslate also walks the pages to give them their current texts; refresh then applies the
    // present user's rights to the rows.
    retranslate();
    refresh();
}

SidebarNavRow* SettingsScreen::entry(int index) const { return m_shell->row(index); }
QWidget* SettingsScreen::page(int index) const { return m_shell->pages()->widget(index); }
QWidget* SettingsScreen::currentPage() const { return m_shell->pages()->currentWidget(); }

// The range is tested first, then the user, then the role. For a signed-in user without the role,
// index 0 gives true and 7 gives false; with nobody signed in even 0 gives false, and 12 is
// refused for everyone.
bool SettingsScreen::mayOpen(int index) const
{
    if (index < 0 || index >= kPageCount) return false;
    if (!app().user()) return false;
    return index == kDeviceInfoIndex || app().hasAnyRole({kManageRole});
}

// Disabled rows are not enough of a check, because this method is public and can be called with
// any index. An index out of range takes the same refusal path as a missing role.
bool SettingsScreen::selectPage(int index)
{
    if (!mayOpen(index)) {
        const ShellTexts& s = ShellTexts::of();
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
    // With nobody signed in this disables row 0 too, although m_selected has fallen back to 0. The
    // shell is therefore still given a valid index.
    for (int i = 0; i < kPageCount; ++i) entry(i)->setEnabled(mayOpen(i));
    m_shell->setSelectedIndex(m_selected);
}

std::vector<SidebarItem> SettingsScreen::sidebarItems() const
{
    const QStringList labels = entryLabels();
    std::vector<SidebarItem> items;
    for (int i = 0; i < kPageCount; ++i) items.push_back(SidebarItem{QString::fromUtf8(kIcons[i]), labels[i]});
    return items;
}

QStringList SettingsScreen::entryLabels() const
{
    const SettingsTexts& s = SettingsTexts::of();
    // Must follow the index constants. Two names cross over: invoiceDetails at 1 labels
    // InvoiceSettingsPage, while invoiceSettings at 2 labels InvoiceOptionsPage.
    return {s.deviceInfo(),   s.invoiceDetails(), s.invoiceSettings(),   s.printerSettings(),
            s.quickActions(), s.screenLayout(),   s.dataManagement(),    s.feesAndSurcharges(),
            s.globalDiscount(), s.posServer(),    s.syncStatus(),        s.costAccounting()};
}

// Pushes the current language into the frame and then into each page, found by its type. A page
// class without a branch here keeps its old texts. SyncSettingsScreen has none because it draws
// its texts from SettingsTexts::arabic(), whatever the app's language.
void SettingsScreen::retranslate()
{
    const SettingsTexts& s = SettingsTexts::of();
    m_titleBar->setTitle(s.settingsTitle());
    m_shell->setTitle(s.settingsTitle());
    m_shell->setItems(sidebarItems());
    const QStringList labels = entryLabels();
    for (int i = 0; i < kPageCount; ++i) {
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
        } else if (auto* invoice = qobject_cast<InvoiceOptionsPage*>(p)) {
            invoice->rebuild();
        } else if (auto* fees = qobject_cast<FeesSettings*>(p)) {
            fees->rebuild();
        } else if (auto* discount = qobject_cast<GlobalDiscountSettings*>(p)) {
            discount->rebuild();
        } else if (auto* printers = qobject_cast<PrintersSettings*>(p)) {
            printers->rebuild();
        } else if (auto* shop = qobject_cast<InvoiceSettingsPage*>(p)) {
            shop->retranslate();
        } else if (auto* data = qobject_cast<DataManagementPage*>(p)) {
            data->rebuild();
        } else if (auto* lan = qobject_cast<PosServerSettings*>(p)) {
            lan->rebuild();
        } else if (auto* costs = qobject_cast<CostAccountingSettings*>(p)) {
            costs->rebuild();
        }
    }
}

}  // namespace korval
