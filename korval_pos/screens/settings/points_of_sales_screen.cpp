/*
 * Stacks a title bar with a back button and the user bar, but no logout, above an empty page.
 */
#include "korval_pos/screens/settings/points_of_sales_screen.h"

#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QVBoxLayout>

namespace korval {

PointsOfSalesScreen::PointsOfSalesScreen(AppContext& context) : RoutePage(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new TitleBar(context, SettingsTexts::of().pointsOfSales(),
                              TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false}, this);
    column->addWidget(m_titleBar);
    // The stretch takes up the remaining height, which holds the title bar at the top.
    column->addStretch(1);
}

void PointsOfSalesScreen::retranslate() { m_titleBar->setTitle(SettingsTexts::of().pointsOfSales()); }

}  // namespace korval
