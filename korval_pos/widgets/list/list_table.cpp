/*
 * Shows one of three pages under a header: a busy bar, the empty state or the rows. setModel,
 * setLoading and the model's reset, insert and remove signals end in showBody, which picks the
 * page from m_loading and the row count. The stack's current page is the only record of that
 * choice, and body() reads it back.
 */
#include "korval_pos/widgets/list/list_table.h"

#include "korval_pos/widgets/list/list_table_header.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korval {

ListTable::ListTable(QWidget* emptyState, QWidget* parent) : QWidget(parent), m_empty(emptyState)
{
    setObjectName(QStringLiteral("listTable"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#listTable { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made without a parent because the header needs it before the stack's host exists; it is
    // given that parent below.
    m_view = new ListTableView();
    m_header = new ListTableHeader(m_view, this);
    column->addWidget(m_header);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    auto* spinner = new QProgressBar(bodyHost);
    spinner->setRange(0, 0);  // busy
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    m_spinner = new QWidget(bodyHost);
    auto* spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // Without an empty state from the caller, a blank widget gives the stack a page to show for no
    // rows.
    if (!m_empty) m_empty = new QWidget(bodyHost);
    m_empty->setParent(bodyHost);
    m_view->setParent(bodyHost);
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    // Below the last row the card's own rounded corners stay visible.
    column->addWidget(bodyHost, 1);
    column->addSpacing(6);
    // The stack opens on its first page, the spinner; with no model and no loading this moves it
    // to the empty state.
    showBody();
}

void ListTable::setModel(ListTableModel* model)
{
    // Otherwise a replaced model would go on scrolling this table and switching its page.
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_view->setListModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_view->scrollToTop();
            showBody();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, &ListTable::showBody);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ListTable::showBody);
    }
    showBody();
}

void ListTable::setLoading(bool loading)
{
    m_loading = loading;
    showBody();
}

void ListTable::setRowHeight(int height) { m_view->setRowHeight(height); }
void ListTable::setOnRowTapped(std::function<void(int)> onTapped) { m_view->setOnRowTapped(std::move(onTapped)); }

void ListTable::showBody()
{
    // Loading wins even over a model with rows, and a missing model counts as having none.
    QWidget* shown = m_loading ? m_spinner : (!m_model || m_model->rowCount() == 0) ? m_empty : m_view;
    if (m_body->currentWidget() != shown) m_body->setCurrentWidget(shown);
    m_header->update();
}

ListTable::Body ListTable::body() const
{
    if (m_body->currentWidget() == m_spinner) return Body::Spinner;
    if (m_body->currentWidget() == m_empty) return Body::Empty;
    return Body::Rows;
}

QStringList ListTable::headerLabels() const { return m_header->labels(); }

}  // namespace korval
