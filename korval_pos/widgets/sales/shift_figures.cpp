/*
 * Builds a row of four equally stretched cards once, in the constructor; after that only their
 * texts change. setFigures writes the numbers and retranslate the captions, so a change of
 * language leaves the figures standing. A card's position, 0 to 3, is what ties its look, number
 * and caption together.
 */
#include "korval_pos/widgets/sales/shift_figures.h"

#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korval {

namespace {

// The icon is held as UTF-8 bytes and has to go through QString::fromUtf8 before it is shown.
struct CardLook {
    QColor color;
    const char* icon;
};

// Entry i colours card i, so a change of order here must be made in setFigures and retranslate
// too.
const CardLook kCards[4] = {{QColor(0x15, 0x65, 0xC0), "☰"},
                            {QColor(0x2E, 0x7D, 0x32), "▶"},
                            {QColor(0xEF, 0x6C, 0x00), "✓"},
                            {QColor(0x6A, 0x1B, 0x9A), "❐"}};

}  // namespace

ShiftFigures::ShiftFigures(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        auto* card = new QWidget(this);
        card->setObjectName(QStringLiteral("shiftFigure"));
        card->setAttribute(Qt::WA_StyledBackground);
        // Fill and border are the card's own colour at 0.08 and 0.35. The selector names the
        // object, so the rule does not spread to the labels inside the card.
        card->setStyleSheet(QStringLiteral("QWidget#shiftFigure { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(theme::css(kCards[i].color, 0.08), theme::css(kCards[i].color, 0.35)));
        card->setMinimumWidth(130);
        auto* inner = new QHBoxLayout(card);
        inner->setContentsMargins(12, 6, 12, 6);
        auto* icon = new QLabel(QString::fromUtf8(kCards[i].icon), card);
        icon->setStyleSheet(QStringLiteral("font-size: 20px; color: %1; background: transparent; border: none;")
                                .arg(theme::css(kCards[i].color)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        // Until the first setFigures call the card shows, and value() returns, "0".
        m_values[i] = new QLabel(QStringLiteral("0"), card);
        m_values[i]->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1; background: transparent; border: none;")
                                       .arg(theme::css(kCards[i].color)));
        m_labels[i] = new QLabel(card);
        m_labels[i]->setStyleSheet(QStringLiteral("font-size: 12px; color: #555; background: transparent; border: none;"));
        texts->addWidget(m_values[i]);
        texts->addWidget(m_labels[i]);
        inner->addWidget(icon);
        inner->addLayout(texts, 1);
        row->addWidget(card, 1);
    }
    // The caption labels were created empty; this gives them their first text.
    retranslate();
}

// The numbers are shown as passed: the page is not shifted, and the total is not checked against
// the other two.
void ShiftFigures::setFigures(long long total, long long active, long long completed, int page)
{
    m_values[0]->setText(QString::number(total));
    m_values[1]->setText(QString::number(active));
    m_values[2]->setText(QString::number(completed));
    m_values[3]->setText(QString::number(page));
}

void ShiftFigures::retranslate()
{
    const SalesTexts& s = SalesTexts::of();
    m_labels[0]->setText(s.shiftsTotal());
    m_labels[1]->setText(s.shiftsActive());
    m_labels[2]->setText(s.shiftsCompleted());
    m_labels[3]->setText(s.shiftsCurrentPage());
}

// Reads back the text on the card, not a stored number; card must be 0 to 3 because it indexes the
// array directly.
QString ShiftFigures::value(int card) const { return m_values[card]->text(); }
QString ShiftFigures::label(int card) const { return m_labels[card]->text(); }

}  // namespace korval
