/*
 * Lays out the fixed-assets area as a sidebar with a placeholder panel behind every entry. The
 * panels are built without text; retranslate fills them by finding their labels by object name,
 * both at the end of the constructor and on later language changes. Sidebar entries and panels
 * draw on the same item list, so the icon and title on a panel match the entry that opens it.
 */
#include "korval_pos/screens/finance/fixed_assets_screen.h"

#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

namespace {

// The position in this list is the page number. retranslate indexes it up to ItemCount, so the
// enum and this list have to grow together.
std::vector<SidebarItem> fixedAssetItems()
{
    const JournalTexts& s = JournalTexts::of();
    return {{QStringLiteral("🗄"), s.fixedAssetsTitle()},
            {QStringLiteral("👁"), s.fixedAssetsDepreciationPreview()},
            {QStringLiteral("🕘"), s.fixedAssetsDepreciationRuns()},
            {QStringLiteral("🗑"), s.fixedAssetsDisposals()}};
}

// A page to come: its icon on a teal tile, its title, and "Coming soon".
QWidget* comingSoonPanel()
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    // This stretch and the one at the end share the spare height equally, which keeps the group in
    // the middle.
    column->addStretch(1);
    // The object name is how retranslate and pageTexts find the label later. Both use the result
    // of the search directly, so a name changed here has to be changed there too.
    const auto centred = [&](const char* name, const QString& style) {
        auto* label = new QLabel(page);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(style);
        column->addWidget(label, 0, Qt::AlignHCenter);
        return label;
    };
    QLabel* tile = centred("icon", QStringLiteral("background: %1; color: %2; border-radius: 20px; font-size: 40px;")
                                       .arg(theme::css(theme::kBrand, 0.12), theme::css(theme::kBrand)));
    // A fixed square keeps the tile the same size whatever the width of the icon drawn in it.
    tile->setFixedSize(96, 96);
    column->addSpacing(16);
    centred("title", QStringLiteral("font-size: 20px; font-weight: bold;"));
    centred("soon", QStringLiteral("font-size: 15px; color: #757575;"));
    column->addStretch(1);
    return page;
}

}  // namespace

FixedAssetsScreen::FixedAssetsScreen(AppContext& context, QWidget* parent) : RoutePage(context, parent)
{
    const JournalTexts& s = JournalTexts::of();
    std::vector<QWidget*> pages;
    // The shell receives finished pages here, not makers, as the panels are cheap and read no
    // data.
    for (int i = 0; i < ItemCount; ++i) pages.push_back(comingSoonPanel());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.fixedAssetsTitle(), TitleBar::Options{.showBack = true, .showUserBar = true},
                              this);
    m_shell = new SidebarShell(s.fixedAssetsTitle(), QStringLiteral("🏛"), fixedAssetItems(), Assets,
                               [this](int item) { select(item); }, std::move(pages), this);
    column->addWidget(m_titleBar);
    column->addWidget(m_shell, 1);
    // Has to come after the shell is made, since it reaches the panels through it; until then
    // their labels are blank.
    retranslate();
}

void FixedAssetsScreen::retranslate()
{
    const JournalTexts& s = JournalTexts::of();
    m_titleBar->setTitle(s.fixedAssetsTitle());
    m_shell->setTitle(s.fixedAssetsTitle());
    // Fetched once and used for both the sidebar and the panels. For i = 1 the panel takes the
    // icon and label of the second entry, the depreciation preview.
    const std::vector<SidebarItem> items = fixedAssetItems();
    m_shell->setItems(items);
    for (int i = 0; i < ItemCount; ++i) {
        QWidget* page = m_shell->pages()->widget(i);
        page->findChild<QLabel*>(QStringLiteral("icon"))->setText(items[static_cast<std::size_t>(i)].icon);
        page->findChild<QLabel*>(QStringLiteral("title"))->setText(items[static_cast<std::size_t>(i)].label);
        page->findChild<QLabel*>(QStringLiteral("soon"))->setText(s.comingSoon());
    }
}

// Serves sidebar clicks and direct calls alike; a number outside the enum leaves the current page
// showing.
void FixedAssetsScreen::select(int item)
{
    if (item >= 0 && item < ItemCount) m_shell->setSelectedIndex(item);
}

// Returns the title first and the notice second, as the labels hold them now. The stacked widget
// gives null for an index it does not have, and the list is then empty.
QStringList FixedAssetsScreen::pageTexts(int item) const
{
    QWidget* page = m_shell->pages()->widget(item);
    if (!page) return {};
    return {page->findChild<QLabel*>(QStringLiteral("title"))->text(), page->findChild<QLabel*>(QStringLiteral("soon"))->text()};
}

}  // namespace korval
