/*
 * Lists the fee definitions as clickable tiles and finishes with the index of the one chosen. The
 * constructor does nearly all the work: it loads the definitions once, then builds either an empty
 * notice or one tile for each definition. Tiles and definitions share one order, so the index
 * given to done, the tile's object name and the argument of tile() mean the same entry. Discounts
 * stay visible but disabled when the caller says they may not be given.
 */
#include "korval_pos/widgets/sell/fee_picker_dialog.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/elided_label.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

namespace {
const QColor kGreen{0x2E, 0x7D, 0x32};
}  // namespace

QString FeePickerDialog::describe(const FeeDefinition& d)
{
    const SellTexts& s = SellTexts::of();
    // A whole percentage is written without decimals and others go through two places: 15.0 gives
    // "15", while 2.5 keeps its fraction.
    const QString percent = d.percent == std::floor(d.percent) ? QString::number(static_cast<long long>(d.percent))
                                                               : fixedDecimals(d.percent, 2);
    if (d.calcMode == QLatin1String("percentOfNet")) return percent + s.feePickerOfNet();
    if (d.calcMode == QLatin1String("percentOfGross")) return percent + s.feePickerOfGross();
    // Any mode other than the two percentages is shown as its fixed amount.
    return DoubleActions::formatCurrency(d.fixedAmount);
}

FeePickerDialog::FeePickerDialog(FeeDefinitionHelper& fees, bool mayDiscount, QWidget* parent) : DialogCard(parent)
{
    setObjectName(QStringLiteral("feePicker"));
    theme::styleAsCard(this, 12);
    setFixedWidth(420);
    setMaximumHeight(520);
    // Its texts are Arabic in both languages: it reads right to left.
    setLayoutDirection(Qt::RightToLeft);
    // A failed load is logged and leaves the list empty, so the dialog still opens, with the same
    // notice as when no fees are defined.
    try {
        m_definitions = fees.findFees(true);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Failed to load fees: ") + QString::fromUtf8(e.what()));
    }
    const SellTexts& s = SellTexts::of();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("%"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    auto* title = new QLabel(s.feePickerTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(theme::closeButtonStyle());
    // Finishes without an index, which sets closing apart from choosing the first fee, whose index
    // is 0.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(m_close);
    column->addLayout(header);

    if (m_definitions.empty()) {
        auto* empty = new QLabel(s.feePickerEmpty(), this);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("font-weight: 600; padding-top: 24px;"));
        auto* hint = new QLabel(s.feePickerEmptyHint(), this);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: #757575; padding-bottom: 24px;"));
        column->addWidget(empty);
        column->addWidget(hint);
        // Nothing below is built in this case, so m_tiles stays empty and tile() answers null for
        // each index.
        return;
    }
    auto* scroll = new QScrollArea(this);
    // The list follows the viewport's width, and its height may outgrow the card's 520 pixels,
    // when it scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (std::size_t i = 0; i < m_definitions.size(); ++i) {
        const FeeDefinition& d = m_definitions[i];
        // Discounts are marked in the error colour and charges in green, on the border, the hover
        // tint and the sign alike.
        const QColor colour = d.isDiscount ? theme::kError : kGreen;
        auto* tile = new QPushButton(list);
        tile->setObjectName(QStringLiteral("feeTile-%1").arg(i));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(56);
        // Dark text of its own: the application's buttons write white, which the labels
        // inside the tile would take too.
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: right; border: 1px solid #E0E0E0; border-radius: 8px;"
                                           " background: white; color: #212121; padding: 6px 10px; }"
                                           "QPushButton:hover { border-color: %1; background: %2; }")
                                .arg(theme::css(colour), theme::css(colour, 0.06)));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 4, 10, 4);
        // A child label rather than the button's own text, since the tile holds a whole layout of
        // differently styled labels.
        auto* kind = new QLabel(d.calcMode == QLatin1String("fixed") ? QStringLiteral("¤") : QStringLiteral("%"), tile);
        kind->setFixedWidth(28);
        kind->setAlignment(Qt::AlignCenter);
        kind->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px; background: transparent;")
                                .arg(theme::css(colour)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* nameRow = new QHBoxLayout();
        nameRow->setSpacing(8);
        // A name longer than the tile gives way with an ellipsis; the badge keeps its size
        // beside it and never stands over its letters.
        auto* name = new ElidedLabel(d.name, tile);
        name->setStyleSheet(QStringLiteral("font-weight: 600; color: #212121; background: transparent;"));
        nameRow->addWidget(name);
        if (d.isDiscount) {
            auto* badge = new QLabel(s.feePickerDiscountBadge(), tile);
            badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 0 6px;"
                                                " font-size: 11px;")
                                     .arg(theme::css(theme::kError)));
            badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            nameRow->addWidget(badge, 0, Qt::AlignVCenter);
        }
        // The spare width goes after the name and badge, so a short name keeps its badge right
        // beside it.
        nameRow->addStretch(1);
        auto* detail = new QLabel(describe(d), tile);
        detail->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px; background: transparent;"));
        texts->addLayout(nameRow);
        texts->addWidget(detail);
        row->addWidget(kind);
        row->addLayout(texts, 1);
        // Otherwise a label would take the pointer and the button beneath would miss the click and
        // the hover. The loop finds only labels that already exist, so it has to stay after the
        // last one is made.
        for (QLabel* label : tile->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A disabled button sends no clicks, so the refused discount cannot become the result; the
        // tooltip tells why.
        if (d.isDiscount && !mayDiscount) {
            tile->setEnabled(false);
            tile->setToolTip(s.lineEditDiscountDenied());
        } else {
            // The labels let the pointer through to the tile: a name cut short is read whole here.
            tile->setToolTip(d.name);
        }
        // The index is captured by value, because the loop variable is gone when the click comes.
        // It counts in m_definitions.
        connect(tile, &QPushButton::clicked, this, [this, i] { done(static_cast<int>(i)); });
        rows->addWidget(tile);
        // Each definition adds its tile, disabled ones too; skipping one would shift the indexes
        // of those after it.
        m_tiles.push_back(tile);
    }
    // Takes up the height left over, so a few tiles stay together at the top instead of spreading
    // out.
    rows->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns background filling on for the widget it is given.
    // With both fills off the card's own background shows between the tiles.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

QPushButton* FeePickerDialog::tile(int index) const
{
    // The sign is tested before the cast to an unsigned index, so -1 gives null, as does an index
    // past the last tile.
    return index >= 0 && index < static_cast<int>(m_tiles.size()) ? m_tiles[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace korval
