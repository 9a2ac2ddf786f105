/*
 * Builds a page from widgets made by the caller, taking them over as children, and swaps the bar
 * at its foot on demand. The body starts fully transparent and is brought in by the first show
 * event.
 */
#include "korval_pos/widgets/list/list_page_shell.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QTimer>
#include <QVBoxLayout>

namespace korval {

ListPageShell::ListPageShell(AppContext& context, const QString& title, ListFilterBar* filterBar, ListTable* table,
                             Paginator* paginator, int fadeDurationMs, QWidget* parent)
    : QWidget(parent), m_filterBar(filterBar), m_table(table), m_fadeMs(fadeDurationMs)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_titleBar = new TitleBar(context, title, TitleBar::Options{.showBack = true, .showUserBar = true, .showLogout = false},
                              this);
    page->addWidget(m_titleBar);
    m_body = new QWidget(this);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(5, 5, 5, 5);
    m_column->setSpacing(12);
    filterBar->setParent(m_body);
    table->setParent(m_body);
    m_column->addWidget(filterBar);
    m_column->addWidget(table, 1);
    page->addWidget(m_body, 1);
    transformFade(m_body)->setOpacity(0);
    setPaginator(paginator);
}

void ListPageShell::setTitle(const QString& title) { m_titleBar->setTitle(title); }

void ListPageShell::setPaginator(Paginator* paginator)
{
    // Without this check, passing the present bar again would delete it and then use the dangling
    // pointer.
    if (m_paginator == paginator) return;
    // The old bar is deleted at once, which also takes it out of the column.
    delete m_paginator;
    m_paginator = paginator;
    if (m_paginator) {
        m_paginator->setParent(m_body);
        m_column->addWidget(m_paginator);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_paginator->show();
    }
}

void ListPageShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after a hide; only the first one starts the fade.
    if (m_faded) return;
    m_faded = true;
    // After the first frame, once per shell: new rows or pages do not fade again.
    QTimer::singleShot(0, this, [this] { enterThenDropEffect(m_body, m_fadeMs, QEasingCurve::InOutQuad); });
}

}  // namespace korval
