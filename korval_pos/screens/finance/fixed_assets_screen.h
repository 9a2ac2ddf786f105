#pragma once
// "/fixed-assets": the fixed-assets module's four pages, each announcing that it is
// coming. It reads and writes nothing; selecting an item only changes the page shown.
#include "korval_pos/widgets/shell/page.h"

#include <QStringList>

namespace korval {

class SidebarShell;
class TitleBar;

class FixedAssetsScreen : public RoutePage {
    Q_OBJECT
public:
    enum Item { Assets, DepreciationPreview, DepreciationRuns, Disposals, ItemCount };

    explicit FixedAssetsScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    void select(int item);
    SidebarShell* shell() const { return m_shell; }
    TitleBar* titleBar() const { return m_titleBar; }
    // The texts the page of an item shows: its title and "Coming soon".
    QStringList pageTexts(int item) const;

private:
    TitleBar* m_titleBar;
    SidebarShell* m_shell;
};

}  // namespace korval
