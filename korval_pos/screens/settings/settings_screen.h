#pragma once
// Route "/settings": the shop's configuration behind one navigation list. Every page
// is made when the screen opens and keeps its state while another page is shown.
// Device information may be read by anyone signed in; every other page needs the
// "settingsManage" role, checked when the page is entered.
#include "korval_pos/widgets/shell/page.h"

#include <QString>
#include <QStringList>

#include <vector>

class QLabel;

namespace korval {

class SidebarNavRow;
struct SettingsServices;
class SidebarShell;
struct SidebarItem;
class TitleBar;

class SettingsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageCount = 12;
    static constexpr int kDeviceInfoIndex = 0;
    static constexpr int kInvoiceOptionsIndex = 2;
    static constexpr int kQuickActionsIndex = 4;
    static constexpr int kScreenLayoutIndex = 5;
    static constexpr int kFeesIndex = 7;
    static constexpr int kGlobalDiscountIndex = 8;
    static constexpr int kPrinterSettingsIndex = 3;
    static const QString kManageRole;

    SettingsScreen(AppContext& context, const SettingsServices& services);

    int selectedIndex() const { return m_selected; }
    // Shows the page; a page the user may not open is refused with an error card and
    // the shown page stays. Selecting the shown page again is allowed.
    bool selectPage(int index);
    bool mayOpen(int index) const;

    SidebarNavRow* entry(int index) const;
    SidebarShell* shell() const { return m_shell; }
    QWidget* page(int index) const;
    QWidget* currentPage() const;
    TitleBar* titleBar() const { return m_titleBar; }

    void retranslate() override;

private:
    void refresh();
    QStringList entryLabels() const;
    std::vector<SidebarItem> sidebarItems() const;

    TitleBar* m_titleBar;
    SidebarShell* m_shell;
    int m_selected = kDeviceInfoIndex;
};

// The page of a settings entry whose part of the system has not landed yet.
class SettingsPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPlaceholderPage(QWidget* parent = nullptr);
    void setHeading(const QString& heading);
    void retranslate();
    QLabel* notice() const { return m_notice; }

private:
    QLabel* m_heading;
    QLabel* m_notice;
};

}  // namespace korval
