/*
 * Shows the page bar and calls the given callbacks when previous or next is pressed. The bar does
 * not change the page itself: whoever handles the callback reports the new page through
 * setState(), which updates the label and both buttons.
 */
#include "korval_pos/widgets/catalogue/stock_movements_pager.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korval {

StockMovementsPager::StockMovementsPager(std::function<void()> onPrevious, std::function<void()> onNext,
                                         QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    m_previous = new QPushButton(this);
    m_next = new QPushButton(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(140);
    m_label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    for (QPushButton* b : {m_previous, m_next}) {
        b->setFixedHeight(40);
        b->setMinimumWidth(110);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 0 14px; }"
                                        " QPushButton:disabled { background: %2; }")
                             .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.45)));
    }
    // The handlers hold their own copies of the callbacks, as the class has no member for them; an
    // empty one is skipped.
    connect(m_previous, &QPushButton::clicked, this, [onPrevious] {
        if (onPrevious) onPrevious();
    });
    connect(m_next, &QPushButton::clicked, this, [onNext] {
        if (onNext) onNext();
    });
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_label);
    row->addWidget(m_next);
    row->addStretch(1);
    retranslate();
    // Page 1 of 1 leaves both buttons disabled until real values arrive.
    setState(1, 1, false);
}

// Pages count from 1. Page 2 of 3 enables both buttons and page 3 of 3 only previous; while
// loading both are off, so no further page can be asked for by a press.
void StockMovementsPager::setState(int page, int pages, bool loading)
{
    m_page = page;
    m_pages = pages;
    m_previous->setEnabled(!loading && page > 1);
    m_next->setEnabled(!loading && page < pages);
    m_label->setText(CatalogueTexts::of().stockPageOf(page, pages));
}

void StockMovementsPager::retranslate()
{
    const KitTexts& s = KitTexts::of();
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    m_previous->setText(s.previous());
    m_next->setText(s.next());
    m_label->setText(catalogue.stockPageOf(m_page, m_pages));
}

}  // namespace korval
