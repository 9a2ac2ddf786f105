/*
 * Shows a title bar with the user bar and logout above one centred heading that takes the
 * remaining height. The constructor calls retranslate() last because that is where the heading
 * gets its text, which needs the label to exist.
 */
#include "korval_pos/screens/home_screen.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korval {

HomeScreen::HomeScreen(AppContext& context) : RoutePage(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new TitleBar(context, std::nullopt, TitleBar::Options{.showUserBar = true, .showLogout = true}, this);
    column->addWidget(m_titleBar);
    m_heading = new QLabel(this);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    column->addWidget(m_heading, 1);
    retranslate();
}

void HomeScreen::retranslate() { m_heading->setText(S::of().home()); }

}  // namespace korval
