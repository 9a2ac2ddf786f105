#include "korval_pos/widgets/list/list_table.h"

#include "korval_pos/widgets/theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

const QColor ListTableRow::kEvenColour{0xFA, 0xFA, 0xFA};
const QColor ListTableRow::kOddColour{Qt::white};
const QColor ListTableRow::kHoverColour{0xF3, 0xE5, 0xF5};

ListTableRow::ListTableRow(int index, std::vector<Cell> cells, std::function<void()> onTap, int height, QWidget* parent)
    : QWidget(parent), m_index(index), m_onTap(std::move(onTap))
{
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    for (const Cell& cell : cells) {
        cell.view->setParent(this);
        row->addWidget(cell.view, cell.flex);
    }
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

QColor ListTableRow::background() const
{
    if (m_hovered) return kHoverColour;
    return m_index % 2 == 0 ? kEvenColour : kOddColour;
}

void ListTableRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
}

void ListTableRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ListTableRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ListTableRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    QWidget::mouseReleaseEvent(event);
}

ListEmptyState::ListEmptyState(const QString& icon, const QString& message, QWidget* action, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* glyph = new QLabel(icon, this);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(QStringLiteral("font-size: 48px; color: grey;"));
    m_message = new QLabel(message, this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500; color: #616161;"));
    column->addWidget(glyph);
    column->addSpacing(16);
    column->addWidget(m_message);
    if (action) {
        column->addSpacing(16);
        action->setParent(this);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString ListEmptyState::message() const { return m_message->text(); }
void ListEmptyState::setMessage(const QString& message) { m_message->setText(message); }

ListTable::ListTable(std::vector<ListColumn> columns, QWidget* emptyState, QWidget* parent)
    : QWidget(parent), m_empty(emptyState)
{
    setObjectName(QStringLiteral("listTable"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#listTable { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("listHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setFixedHeight(50);
    m_header->setStyleSheet(QStringLiteral("#listHeader { border-top-left-radius: 12px; border-top-right-radius: 12px;"
                                           " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                                .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.85)));
    new QHBoxLayout(m_header);
    m_header->layout()->setContentsMargins(12, 0, 12, 0);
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
    if (!m_empty) m_empty = new QWidget(bodyHost);
    m_empty->setParent(bodyHost);
    m_scroll = new QScrollArea(bodyHost);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    column->addWidget(bodyHost, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleRows(); });

    setColumns(std::move(columns));
    setRows(0, {}, false);
}

void ListTable::setColumns(std::vector<ListColumn> columns)
{
    m_columns = std::move(columns);
    auto* row = static_cast<QHBoxLayout*>(m_header->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ListColumn& c : m_columns) {
        auto* label = new QLabel(c.label, m_header);
        label->setAlignment(c.align | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: white; font-weight: 600; font-size: 13px; padding: 8px 12px;"
                                            " background: transparent;"));
        row->addWidget(label, c.flex);
    }
}

QStringList ListTable::headerLabels() const
{
    QStringList labels;
    for (int i = 0; i < m_header->layout()->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(m_header->layout()->itemAt(i)->widget())) labels << l->text();
    return labels;
}

void ListTable::setRows(int rowCount, RowBuilder builder, bool isLoading)
{
    // Later, not now: a row's own action may be what reloads the page.
    for (QWidget* row : m_rows) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_builder = std::move(builder);
    m_rowCount = m_builder ? rowCount : 0;
    if (isLoading) {
        m_body->setCurrentWidget(m_spinner);
    } else if (m_rowCount == 0) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_scroll);
        m_scroll->verticalScrollBar()->setValue(0);
        buildVisibleRows();
    }
}

ListTable::Body ListTable::body() const
{
    if (m_body->currentWidget() == m_spinner) return Body::Spinner;
    if (m_body->currentWidget() == m_empty) return Body::Empty;
    return Body::Rows;
}

std::vector<QWidget*> ListTable::rowViews() const { return m_rows; }

void ListTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    buildVisibleRows();
}

// Rows are built as they come into view: those down to one screenful below the
// visible part, the rest when the list is scrolled.
void ListTable::buildVisibleRows()
{
    if (body() != Body::Rows) return;
    const int reach = m_scroll->verticalScrollBar()->value() + 2 * std::max(m_scroll->viewport()->height(), 100);
    int built = 0;
    for (QWidget* row : m_rows) built += row->sizeHint().height();
    while (static_cast<int>(m_rows.size()) < m_rowCount && built < reach) {
        QWidget* row = m_builder(static_cast<int>(m_rows.size()));
        if (!row) row = new QWidget();
        m_rowsLayout->insertWidget(static_cast<int>(m_rows.size()), row);
        m_rows.push_back(row);
        built += std::max(row->sizeHint().height(), row->minimumHeight());
    }
}

ListActionIcon::ListActionIcon(const QString& icon, const QColor& color, std::function<void()> onPressed,
                               const QString& tooltip, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setText(icon);
    m_button->setToolTip(tooltip);
    m_button->setFixedSize(36, 36);
    m_button->setStyleSheet(QStringLiteral("QToolButton { background: #F3E5F5; border-radius: 8px; border: none;"
                                           " font-size: 16px; color: %1; }")
                                .arg(theme::css(color)));
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [onPressed] {
        if (onPressed) onPressed();
    });
}

ListPaymentPill::ListPaymentPill(const QString& label, const QString& icon, const QColor& color, QWidget* parent)
    : QLabel(icon + QStringLiteral(" ") + label, parent)
{
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 12px;"
                                 " padding: 6px 8px; font-size: 11px; font-weight: 600; }")
                      .arg(theme::css(color), theme::css(color, 0.1), theme::css(color, 0.3)));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

}  // namespace korval
