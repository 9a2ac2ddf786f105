/*
 * Lays out the direction pills, date chip, clear mark, refresh button and count in one row and
 * passes each press to a callback in Actions. Pressing a pill changes nothing here: the choice
 * shows once setState() is called with it. setState() keeps the direction, range and total, so
 * that retranslate() can write them again in another language. The date chip is replaced rather
 * than updated, both for a new range and for a new language.
 */
#include "korval_pos/widgets/catalogue/stock_movements_controls.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace korval {

StockMovementsControls::StockMovementsControls(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);

    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("stockDirections"));
    group->setAttribute(Qt::WA_StyledBackground);
    group->setStyleSheet(QStringLiteral("#stockDirections { background: %1; border-radius: 12px; }")
                             .arg(theme::css(theme::kPrimary, 0.12)));
    auto* pills = new QHBoxLayout(group);
    pills->setContentsMargins(4, 4, 4, 4);
    pills->setSpacing(2);
    // The direction is copied into the click handler, which lives on after this helper returns.
    // With no callback set, a press does nothing.
    const auto pill = [&](Direction direction) {
        auto* button = new QPushButton(group);
        button->setFixedHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        // Pressing the chosen one again reloads, as any choice does.
        connect(button, &QPushButton::clicked, this, [this, direction] {
            if (m_actions.direction) m_actions.direction(direction);
        });
        pills->addWidget(button);
        return button;
    };
    m_all = pill(Direction::All);
    m_in = pill(Direction::In);
    m_out = pill(Direction::Out);
    m_row->addWidget(group);

    m_clearDays = new QToolButton(this);
    m_clearDays->setText(QStringLiteral("✕"));
    m_clearDays->setFixedSize(32, 32);
    m_clearDays->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: bold; }")
                                   .arg(theme::css(stockcolours::kActive)));
    connect(m_clearDays, &QToolButton::clicked, this, [this] {
        if (m_actions.clearDays) m_actions.clearDays();
    });
    m_refresh = stockRefreshButton(this);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_actions.refresh) m_actions.refresh();
    });
    m_count = new QLabel(this);
    m_count->setFixedHeight(40);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 0 14px;"
                                          " font-weight: 600; }")
                               .arg(theme::css(stockcolours::kActive, 0.1), theme::css(stockcolours::kActive)));
    // Has to stand between adding the pills and adding the clear mark: the first chip is appended
    // to the row, and this call gives it that place. Later chips take over the same place.
    rebuildDateChip();
    m_row->addWidget(m_clearDays);
    m_row->addWidget(m_refresh);
    m_row->addWidget(m_count);
    retranslate();
}

// Makes a new chip from m_days and the current language and puts it where the old one stood. The
// chip reports a picked range only to the callback; m_days changes in setState().
void StockMovementsControls::rebuildDateChip()
{
    ListFilterChip* chip = ListFilterChip::dateRange(
        [this](const DateRange& range) {
            if (m_actions.pickDays) m_actions.pickDays(range);
        },
        CatalogueTexts::of().stockAllDates(), m_days, this);
    if (m_dateChip) {
        // replaceWidget() hands back the layout item of the old chip, which then belongs to the
        // caller and is deleted here. The old chip itself is a separate object and is still alive
        // after this.
        delete m_row->replaceWidget(m_dateChip, chip);
        // Later: this may run inside the old chip's picker callback.
        m_dateChip->hide();
        m_dateChip->deleteLater();
    } else {
        m_row->addWidget(chip);
    }
    if (m_days) {
        // Added to the chip's own style sheet, since setting this rule alone would drop the rest
        // of its look.
        chip->setStyleSheet(chip->styleSheet() + QStringLiteral(" QPushButton { color: %1; border-color: %1; }")
                                                     .arg(theme::css(stockcolours::kActive)));
    }
    m_dateChip = chip;
}

void StockMovementsControls::setState(Direction direction, const std::optional<DateRange>& days, long long total,
                                  bool loading)
{
    m_direction = direction;
    m_total = total;
    // The chip is rebuilt only for a different range. A call that changes just the total or the
    // loading state leaves it alone, along with a picker that may be open on it.
    if (days != m_days) {
        m_days = days;
        rebuildDateChip();
    }
    m_clearDays->setVisible(m_days.has_value());
    m_refresh->setEnabled(!loading);
    styleDirections();
    m_count->setText(CatalogueTexts::of().stockMovementCount(m_total));
}

void StockMovementsControls::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_all->setText(s.stockAllDirections());
    m_in->setText(QStringLiteral("↓ ") + s.stockIn());
    m_out->setText(QStringLiteral("↑ ") + s.stockOut());
    m_clearDays->setToolTip(s.stockClearDates());
    m_refresh->setToolTip(s.stockRefresh());
    m_count->setText(s.stockMovementCount(m_total));
    // The chip receives its "all dates" text when it is made, so a new language needs a new chip.
    rebuildDateChip();
    styleDirections();
}

// All leaves the switch and shares the final return, so every path yields a button.
QPushButton* StockMovementsControls::directionButton(Direction direction) const
{
    switch (direction) {
    case Direction::In: return m_in;
    case Direction::Out: return m_out;
    case Direction::All: break;
    }
    return m_all;
}

// Rewrites the style of all three pills, so the one chosen before loses its fill. With In chosen,
// that pill gets the kIn background and white text at weight 700, while All and Out turn
// transparent with grey text at weight 500.
void StockMovementsControls::styleDirections()
{
    for (const auto& [direction, colour] : {std::pair{Direction::All, stockcolours::kActive},
                                            std::pair{Direction::In, stockcolours::kIn},
                                            std::pair{Direction::Out, stockcolours::kOut}}) {
        const bool chosen = direction == m_direction;
        QPushButton* button = directionButton(direction);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
                           " padding: 0 16px; font-weight: %3; }")
                .arg(chosen ? theme::css(colour) : QStringLiteral("transparent"),
                     chosen ? QStringLiteral("white") : QStringLiteral("#5F6B69"),
                     chosen ? QStringLiteral("700") : QStringLiteral("500")));
    }
}

}  // namespace korval
