/*
 * Builds the whole legend in its constructor: a header with the close button, the headed groups of
 * key chips with their labels, and the closing hint at the bottom. One local helper lays out each
 * group and records its key texts in m_keys on the way, so keys() returns what the dialog shows,
 * top to bottom. show() creates the dialog, hands it to the modal host and turns the host's result
 * callback into a plain notice of the close.
 */
#include "korval_pos/widgets/sell/hotkey_legend.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_pos/widgets/sell/kbd_chip.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// One row of a group: the text on the key cap and the words beside it.
struct Entry {
    QString key;
    QString label;
};

}  // namespace

HotkeyLegend::HotkeyLegend(QWidget* parent) : DialogCard(parent)
{
    const SellTexts& s = SellTexts::of();
    setObjectName(QStringLiteral("hotkeyLegend"));
    // Without this attribute a QWidget subclass does not paint a style sheet background, and the
    // rounded white card would be missing.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the white background and the radius to the card, so the labels and
    // chips inside do not inherit them.
    setStyleSheet(QStringLiteral("#hotkeyLegend { background: white; border-radius: 20px; }"));
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    // An English line stands at the start in Arabic too: a right-to-left mark before it
    // makes the line run right to left, so it is mirrored like the rest of the dialog.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft || QApplication::isRightToLeft();
    const auto atStart = [rightToLeft](const QString& text) { return rightToLeft ? QChar(0x200F) + text : text; };
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("⌨"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 22px; color: %1;").arg(theme::css(theme::kBrand)));
    auto* title = new QLabel(atStart(s.legendTitle()), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setFixedSize(32, 32);
    // Dark text of its own: the application's button text is white.
    m_close->setStyleSheet(QStringLiteral("QToolButton { background: #EEEEEE; color: #424242; border-radius: 16px; }"));
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    header->addWidget(icon);
    header->addSpacing(8);
    // The title takes the spare width, which pushes the close button to the far end of the header.
    header->addWidget(title, 1);
    header->addWidget(m_close);
    column->addLayout(header);

    // Adds a heading and its own grid to the column, so rows count from 0 in each group. It
    // captures the constructor's locals by reference and must not outlive this call.
    const auto group = [&](const QString& name, const QColor& colour, const std::vector<Entry>& entries) {
        auto* heading = new QLabel(name, this);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: %1;").arg(theme::css(colour)));
        column->addWidget(heading);
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(6);
        int row = 0;
        for (const Entry& e : entries) {
            // Keys are kept in drawing order, with no check for duplicates.
            m_keys << e.key;
            auto* chip = new KbdChip(e.key, colour, false, this);
            // Short keys such as "S" and "F6" get equally wide caps; a longer text may still widen
            // its cap.
            chip->setMinimumWidth(56);
            grid->addWidget(chip, row, 0, Qt::AlignLeading);
            auto* label = new QLabel(atStart(e.label), this);
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            label->setStyleSheet(QStringLiteral("font-size: 13px; color: #37474F;"));
            grid->addWidget(label, row, 1);
            ++row;
        }
        // The label column takes the spare width, so the labels stay next to the chips.
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    };
    // The payment rows come from PaymentKind::all(), so the legend follows that list and its
    // order.
    std::vector<Entry> payments;
    for (const PaymentKind kind : PaymentKind::all()) payments.push_back({kind.keyLabel(), paymentLabel(kind)});
    group(s.legendPaymentMethod(), QColor(0x2E, 0x7D, 0x32), payments);
    group(s.legendActions(), theme::kBrand,
          {{QStringLiteral("F6"), s.sellPricePreview()},
           {QStringLiteral("S"), s.legendServices()},
           {QStringLiteral("R"), s.sellReset()},
           {QStringLiteral("Esc"), s.sellReset()}});
    group(s.legendSearch(), QColor(0x6A, 0x1B, 0x9A),
          {{QStringLiteral("?"), s.legendShowLegend()}, {QStringLiteral("Enter"), s.legendAddItem()}});

    m_footer = new QLabel(atStart(QStringLiteral("ⓘ  ") + s.legendEscToClose()), this);
    m_footer->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    auto* footer = m_footer;
    footer->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
    column->addWidget(footer);
}

HotkeyLegend* HotkeyLegend::show(ModalHost& modals, std::function<void()> onClosed)
{
    auto* legend = new HotkeyLegend();
    // The result value is ignored because the legend offers no choice. The callback is tested
    // first: it is empty by default, and calling an empty std::function throws.
    modals.open(legend, [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed) onClosed();
    });
    return legend;
}

QStringList HotkeyLegend::keys() const { return m_keys; }

}  // namespace korval
