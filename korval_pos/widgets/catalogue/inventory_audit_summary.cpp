/*
 * Shows the result of a stock audit as captioned figures and a coloured status pill. The numbers
 * are kept as members, and one refresh step turns them into text and colours. New figures and a
 * language change both end in that step, so switching language redraws the latest figures without
 * the caller passing them again. The status is worked out from the stored counts whenever it is
 * asked for.
 */
#include "korval_pos/widgets/catalogue/inventory_audit_summary.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"
#include "korval_pos/widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korval {

namespace {

QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(18);
    font.setWeight(QFont::Black);
    font.setStyleHint(QFont::Monospace);  // figures of even width
    label->setFont(font);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background: #E0E4E3; border: none;"));
    return line;
}

}  // namespace

InventoryAuditSummary::InventoryAuditSummary(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("auditSummary"));
    theme::styleAsCard(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(24);
    // Takes the member pointers by reference because it creates the labels and assigns them. Each
    // pair must be filled before retranslate writes to it.
    const auto item = [&](QLabel*& caption, QLabel*& value) {
        auto* box = new QVBoxLayout();
        box->setSpacing(2);
        caption = new QLabel(this);
        caption->setStyleSheet(QStringLiteral("color: #6F7977; font-size: 12px;"));
        value = valueLabel(this);
        box->addWidget(caption);
        box->addWidget(value);
        row->addLayout(box);
    };
    item(m_itemsCaption, m_items);
    row->addWidget(divider(this));
    item(m_driftCaption, m_drift);
    row->addWidget(divider(this));
    item(m_totalCaption, m_total);
    row->addStretch(1);
    m_status = new QLabel(this);
    // The height of 36 is twice the corner radius set in refresh, which makes the ends of the pill
    // half circles.
    m_status->setFixedHeight(36);
    m_status->setAlignment(Qt::AlignCenter);
    row->addWidget(m_status);
    // Until setFigures is called the strip shows zeros and the no-data status.
    retranslate();
}

void InventoryAuditSummary::setFigures(int items, int drifting, double totalDrift)
{
    m_itemCount = items;
    m_driftCount = drifting;
    m_totalDrift = totalDrift;
    refresh();
}

// Drift is tested first. 40 items with 3 drifting give Drift, 40 with 0 give Matched, and 0 with 0
// give NoData. The total difference plays no part.
InventoryAuditSummary::Status InventoryAuditSummary::status() const
{
    if (m_driftCount > 0) return Status::Drift;
    return m_itemCount > 0 ? Status::Matched : Status::NoData;
}

void InventoryAuditSummary::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_itemsCaption->setText(s.auditTotalItems());
    m_driftCaption->setText(s.auditDriftCount());
    m_totalCaption->setText(s.auditTotalDrift());
    refresh();
}

void InventoryAuditSummary::refresh()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    const QString nearBlack = QStringLiteral("#191C1C");
    m_items->setText(s.countDigits(m_itemCount));
    m_items->setStyleSheet(QStringLiteral("color: %1;").arg(nearBlack));
    m_drift->setText(s.countDigits(m_driftCount));
    m_drift->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme::css(m_driftCount == 0 ? stockcolours::kIn : stockcolours::kOut)));
    // One script in the whole strip: the total as the counts beside it are written.
    const QString total = quantityText(m_totalDrift);
    // Outside English the digits are converted and the figure is isolated, so the direction of the
    // surrounding text does not reorder it.
    m_total->setText(s.isEnglish() ? total : isolated(arabicIndicFigure(total)));
    // The colour follows the number of drifting items, not the total, so both figures turn to the
    // warning colour together.
    m_total->setStyleSheet(
        QStringLiteral("color: %1;").arg(m_driftCount == 0 ? nearBlack : theme::css(stockcolours::kOut)));
    QString text;
    QColor colour;
    // There is no default case: a new status needs its own branch, or the pill gets no text and an
    // invalid colour.
    switch (status()) {
    case Status::Matched: text = QStringLiteral("✔  ") + s.auditMatched(); colour = stockcolours::kIn; break;
    case Status::NoData: text = QStringLiteral("ℹ  ") + s.auditNoData(); colour = stockcolours::kNeutral; break;
    case Status::Drift: text = QStringLiteral("⚠  ") + s.auditDriftFound(); colour = stockcolours::kOut; break;
    }
    m_status->setText(text);
    m_status->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 18px; padding: 0 16px;"
                                           " font-weight: 700; }")
                                .arg(theme::css(colour, 0.12), theme::css(colour)));
}

}  // namespace korval
