#include "korval_pos/widgets/buy/buy_action_bar.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"

#include <QFrame>
#include <QHBoxLayout>

namespace korval {

namespace {

const QColor kCashGreen{0x2E, 0x7D, 0x32};
const QColor kDepositTeal{0x00, 0x83, 0x8F};
const QColor kDualAmber{0xFF, 0x8F, 0x00};
const QColor kDelayedRed{0xC6, 0x28, 0x28};
const QColor kLinkColour{0x45, 0x5A, 0x64};

}  // namespace

const QStringList& BuyActionBar::paymentTypes()
{
    // The same four kinds as a sale's.
    return ActionButtonsBar::checkoutKinds();
}

BuyActionBar::BuyActionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("buyActionBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buyActionBar { background: white; border-top: 1px solid #E0E0E0; }"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    using Style = SellActionButton::Style;
    struct Spec {
        const char* icon;
        const char* key;
        QColor colour;
        Style style;
    };
    const Spec payments[] = {{"▤", "F7", kCashGreen, Style::Filled},
                             {"💳", "F8", kDepositTeal, Style::Filled},
                             {"👛", "F9", kDualAmber, Style::Filled},
                             {"⏳", "F10", kDelayedRed, Style::Outlined}};
    for (int i = 0; i < 4; ++i) {
        const Spec& spec = payments[i];
        auto* button = new SellActionButton(QString::fromUtf8(spec.icon), QString::fromLatin1(spec.key), spec.colour,
                                            spec.style, this);
        const QString type = paymentTypes().at(i);
        connect(button, &QPushButton::clicked, this, [this, type] { emit payRequested(type); });
        m_payments.push_back(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    const auto separator = [this, row] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        line->setFixedSize(1, 22);
        row->addWidget(line);
    };
    m_findItem = new SellActionButton(QStringLiteral("🔍"), QStringLiteral("F2"), kLinkColour, Style::Plain, this);
    m_purchaseOrder = new SellActionButton(QStringLiteral("📄"), QStringLiteral("F6"), kLinkColour, Style::Plain, this);
    m_reset = new SellActionButton(QStringLiteral("↻"), QStringLiteral("Shift+R"), kDelayedRed, Style::Warning, this);
    row->addWidget(m_findItem);
    separator();
    row->addWidget(m_purchaseOrder);
    separator();
    row->addWidget(m_reset);
    connect(m_findItem, &QPushButton::clicked, this, &BuyActionBar::findItemRequested);
    connect(m_purchaseOrder, &QPushButton::clicked, this, &BuyActionBar::purchaseOrderRequested);
    connect(m_reset, &QPushButton::clicked, this, &BuyActionBar::resetRequested);
    setState(false, false, false);
    retranslate();
}

void BuyActionBar::retranslate()
{
    const S& s = S::of();
    const QString labels[] = {s.payCash(), s.payDeposit(), s.payDual(), s.payDelayed()};
    for (std::size_t i = 0; i < m_payments.size(); ++i) m_payments[i]->setLabel(labels[i]);
    m_findItem->setLabel(s.buyFindItem());
    m_purchaseOrder->setLabel(s.buyPurchaseOrder());
    m_reset->setLabel(s.sellReset());
}

void BuyActionBar::setState(bool processing, bool valid, bool hasSupplier)
{
    const bool open = valid && !processing;
    for (std::size_t i = 0; i < m_payments.size(); ++i) {
        const bool delayed = paymentTypes().at(static_cast<int>(i)) == QLatin1String("Delayed");
        m_payments[i]->setEnabled(open && (!delayed || hasSupplier));
    }
}

SellActionButton* BuyActionBar::paymentButton(const QString& type) const
{
    const int i = paymentTypes().indexOf(type);
    return i < 0 ? nullptr : m_payments[static_cast<std::size_t>(i)];
}

}  // namespace korval
