/*
 * Stacks the search bar, the table and the summary in one column and hands each new cart to the
 * last two, so that both show the same state. The search bar's signals go out unchanged as the
 * pane's own.
 */
#include "korval_pos/widgets/buy/buy_cart_pane.h"

#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"
#include "korval_shared/models/buy_cart.h"

#include <QVBoxLayout>

namespace korval {

BuyCartPane::BuyCartPane(AppProvider& app, ItemLookup lookup, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyCartPane"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buyCartPane { background: white; border-left: 1px solid #E0E0E0; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(8);
    m_search = new CartSearchBar(std::move(lookup), false, this);
    m_table = new BuyCartTable(this);
    m_summary = new BuyCartSummary(app, this);
    column->addWidget(m_search);
    column->addWidget(m_table, 1);
    column->addWidget(m_summary);
    connect(m_search, &CartSearchBar::itemChosen, this, &BuyCartPane::itemChosen);
    connect(m_search, &CartSearchBar::labelScanned, this, &BuyCartPane::labelScanned);
}

// Only hides or shows the bar; it stays connected, and the table takes up the height it frees.
void BuyCartPane::setSearchBarShown(bool shown) { m_search->setVisible(shown); }

void BuyCartPane::setCart(const BuyCart& cart, const std::vector<Account>& suppliers)
{
    m_table->setCart(cart);
    m_summary->setCart(cart, suppliers);
}

void BuyCartPane::retranslate()
{
    m_table->retranslate();
    // The summary and the search bar follow the language themselves.
}

}  // namespace korval
