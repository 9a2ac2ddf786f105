/*
 * Takes the user through closing a financial period: choosing an open one, reviewing its figures
 * and any reasons against closing, confirming, and closing. A four-page stack carries these
 * stages, and showState() moves between them and records the stage in m_shown. loadOpenPeriods()
 * and calculate() draw tickets from the same m_reads, so a late answer to an earlier question is
 * dropped. Results are kept in m_open, m_figures and m_reasons, from which rebuildPeriodCards()
 * and fillReview() can redraw at a language change without reading again. The close button needs
 * m_reasons to be empty.
 */
#include "korval_pos/screens/statements/close_financial_period_page.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/period_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/statements/period_card_button.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QCheckBox>
#include <QDebug>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace korval {

namespace {

const QColor kClosingRed{0xDC, 0x26, 0x26};
const QColor kClosingBlue{0x3B, 0x82, 0xF6};
const QColor kClosingGreen{0x10, 0xB9, 0x81};
const QColor kClosingPurple{0x8B, 0x5C, 0xF6};

// The conversion to local time decides which day is shown: an end stored as 22:00 UTC on 31
// December reads 1/1 of the next year on a machine three hours ahead. Days and months carry no
// leading zero.
QString closingDay(const DateTime& t) { return t.toLocal().date().toString(QStringLiteral("d/M/yyyy")); }

// The first day at the line's start, as the earlier periods' cards read.
QString closingDates(const FinancialPeriod& p) { return rangeText(closingDay(p.startDate), closingDay(p.endDate)); }

// A negative amount keeps its sign before its digits in Arabic lines too.
QString closingAmount(qint64 cents)
{
    // Amounts stay whole cents until this point and become a double just for formatting: -123456
    // cents is formatted from -1234.56.
    return signedNumbersIsolated(DoubleActions::formatCurrency(static_cast<double>(cents) / 100.0),
                                 QGuiApplication::layoutDirection());
}

QLabel* closingLabel(const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(style);
    return label;
}

// The style is bound to the object name. A bare declaration would pass down to the child widgets,
// and the labels inside would draw the box's background and border again. The name therefore has
// to be usable as a style sheet selector.
QFrame* closingBox(const QString& name, const QString& style, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(name, style));
    return box;
}

// Hands the inner label back through `text` and leaves it blank; the caller fills it in. The
// review header keeps the pointer so that retranslate() can rewrite it, while a period card sets
// it once because cards are rebuilt instead.
QWidget* closingBadge(QLabel*& text, QWidget* parent)
{
    auto* badge = closingBox(QStringLiteral("yearEndBadge"),
                             QStringLiteral("background: %1; border-radius: 10px;").arg(theme::css(kClosingPurple)), parent);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(10, 3, 10, 3);
    text = closingLabel(QStringLiteral("color: white; font-weight: 600;"), badge);
    row->addWidget(text);
    return badge;
}

// A balance row: a dot, the account's name over its number, and the amount with the
// currency at the far side, in green or (below zero) red; mirrored in Arabic.
class BalanceRowDelegate : public QStyledItemDelegate {
public:
    // fillReview() stores the row's values under these roles, and paint() and balanceRows() read
    // them back. The account's name travels in the ordinary display role.
    static constexpr int kNumber = Qt::UserRole + 1;
    static constexpr int kAmount = Qt::UserRole + 2;
    static constexpr int kNegative = Qt::UserRole + 3;
    static constexpr int kHeight = 54;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The fixed height is relied on elsewhere: the view is told that its rows are uniform, and
        // fillReview() multiplies kHeight by the row count to size the list.
        return {option.rect.width(), kHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Qt::LayoutDirection direction = option.direction;
        const QColor colour = index.data(kNegative).toBool() ? kClosingRed : kClosingGreen;
        const QRect inner = option.rect.adjusted(10, 6, -10, -6);
        // Laid out left to right, then mirrored for the Arabic interface.
        const auto place = [&](int left, int width) {
            // `left` is a left-to-right coordinate in the row, not an offset into `inner`. With
            // `inner` covering x 10 to 389, the 16-pixel dot at 10 stays there in a left-to-right
            // layout and moves to 374 in a right-to-left one.
            return QStyle::visualRect(direction, inner, QRect(left, inner.top(), width, inner.height()));
        };
        QFont dotFont = option.font;
        dotFont.setPixelSize(10);
        QFont nameFont = option.font;
        nameFont.setPixelSize(14);
        QFont numberFont = option.font;
        numberFont.setPixelSize(12);
        QFont amountFont = option.font;
        amountFont.setPixelSize(14);
        amountFont.setWeight(QFont::DemiBold);
        QFont currencyFont = option.font;
        currencyFont.setPointSizeF(12);
        currencyFont.setWeight(QFont::Bold);
        const QString currency = KitTexts::of().currencySign();
        const QString amount = index.data(kAmount).toString();
        // The two extra pixels leave room for glyphs that reach slightly past their advance width,
        // which would otherwise be clipped by the rectangle.
        const int currencyWidth = QFontMetrics(currencyFont).horizontalAdvance(currency) + 2;
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 2;
        const int dotWidth = 16;
        // Columns are placed from the far side inwards; the + 1 is there because QRect::right() is
        // the last pixel inside. With `inner` from 10 to 389, a currency 20 wide starts at 370, an
        // amount 80 wide at 370 - 6 - 80 = 284, and the text from 34 gets 284 - 8 - 34 = 242
        // pixels.
        const int currencyLeft = inner.right() + 1 - currencyWidth;
        const int amountLeft = currencyLeft - 6 - amountWidth;
        const int textLeft = inner.left() + dotWidth + 8;
        // A very long amount can leave less than nothing for the name; the width then stops at
        // zero instead of turning negative.
        const int textWidth = std::max(0, amountLeft - 8 - textLeft);

        painter->save();
        painter->setLayoutDirection(direction);
        painter->setPen(QColor(0xF1, 0xF5, 0xF9));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // The rectangles are already mirrored, so the side is named outright. Without
        // AlignAbsolute the painter's right-to-left direction would flip the alignment a second
        // time.
        const Qt::Alignment leading = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        painter->setPen(colour);
        painter->setFont(dotFont);
        painter->drawText(place(inner.left(), dotWidth), Qt::AlignCenter, QStringLiteral("●"));
        const QRect texts = place(textLeft, textWidth);
        const int half = texts.height() / 2;
        painter->setPen(QColor(0x1E, 0x29, 0x3B));
        painter->setFont(nameFont);
        // The name takes the upper half and is shortened with an ellipsis to fit, so it cannot run
        // into the amount. The number below takes the remaining height, which also covers an odd
        // pixel.
        painter->drawText(QRect(texts.left(), texts.top(), texts.width(), half), leading | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texts.width()));
        painter->setPen(QColor(0x64, 0x74, 0x8B));
        painter->setFont(numberFont);
        painter->drawText(QRect(texts.left(), texts.top() + half, texts.width(), texts.height() - half), leading | Qt::AlignVCenter,
                          index.data(kNumber).toString());
        painter->setPen(colour);
        painter->setFont(amountFont);
        painter->drawText(place(amountLeft, amountWidth), Qt::AlignCenter, amount);
        painter->setFont(currencyFont);
        painter->drawText(place(currencyLeft, currencyWidth), Qt::AlignCenter, currency);
        painter->restore();
    }
};

}  // namespace

CloseFinancialPeriodPage::CloseFinancialPeriodPage(AppContext& context, FinancialPeriodHelper& periods,
                                                   const Ledger& ledger, std::optional<FinancialPeriod> period,
                                                   Calculator calculator, QWidget* parent)
    : QWidget(parent), m_context(context), m_periods(periods), m_ledger(ledger), m_calculator(std::move(calculator)),
      m_period(std::move(period)), m_worker(new StatementWorker(this)), m_stack(new QStackedWidget(this)),
      m_ring(new ProgressRing(40, 4, theme::kPrimary))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // Busy: loading the open periods, or working out the figures.
    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch(1);
    // The ring was created without a parent; adding it to this layout gives it to the busy page,
    // which then owns it.
    busyColumn->addWidget(m_ring, 0, Qt::AlignCenter);
    m_busyText = closingLabel(QStringLiteral("font-size: 15px; color: #616161;"), busy);
    m_busyText->setAlignment(Qt::AlignCenter);
    busyColumn->addWidget(m_busyText);
    busyColumn->addStretch(1);

    // No open period.
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* calendar = new QLabel(QStringLiteral("🗓"), empty);
    calendar->setStyleSheet(QStringLiteral("font-size: 64px;"));
    calendar->setAlignment(Qt::AlignCenter);
    m_emptyTitle = closingLabel(QStringLiteral("font-size: 18px; font-weight: 600; color: #475569;"), empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyRefresh = new QPushButton(empty);
    m_emptyRefresh->setObjectName(QStringLiteral("emptyRefresh"));
    m_emptyRefresh->setCursor(Qt::PointingHandCursor);
    m_emptyRefresh->setMinimumHeight(40);
    m_emptyRefresh->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                                 " padding: 6px 24px; font-weight: 600; }")
                                      .arg(theme::css(kClosingBlue)));
    emptyColumn->addWidget(calendar);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyRefresh, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);
    connect(m_emptyRefresh, &QPushButton::clicked, this, [this] { loadOpenPeriods(); });

    // The open periods.
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(24, 20, 24, 20);
    listColumn->setSpacing(14);
    auto* banner = closingBox(QStringLiteral("selectBanner"),
                              QStringLiteral("background: %1; border-radius: 14px;").arg(theme::css(kClosingBlue)), list);
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(18, 14, 18, 14);
    auto* bannerIcon = new QLabel(QStringLiteral("🔒"), banner);
    bannerIcon->setStyleSheet(QStringLiteral("font-size: 26px;"));
    m_listTitle = closingLabel(QStringLiteral("color: white; font-size: 19px; font-weight: bold;"), banner);
    m_refresh = new QPushButton(QStringLiteral("⟳"), banner);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedSize(40, 40);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,50); color: white; border: none;"
                                            " border-radius: 20px; font-size: 20px; padding: 0; min-width: 40px;"
                                            " max-width: 40px; }"));
    bannerRow->addWidget(bannerIcon);
    bannerRow->addWidget(m_listTitle, 1);
    bannerRow->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, [this] { loadOpenPeriods(); });
    auto* cardsScroll = new QScrollArea(list);
    cardsScroll->setWidgetResizable(true);
    cardsScroll->setFrameShape(QFrame::NoFrame);
    m_cardsHolder = new QWidget;
    m_cards = new QVBoxLayout(m_cardsHolder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    cardsScroll->setWidget(m_cardsHolder);
    listColumn->addWidget(banner);
    listColumn->addWidget(cardsScroll, 1);

    // The review of the chosen period.
    auto* reviewScroll = new QScrollArea;
    reviewScroll->setWidgetResizable(true);
    reviewScroll->setFrameShape(QFrame::NoFrame);
    auto* review = new QWidget;
    reviewScroll->setWidget(review);
    auto* column = new QVBoxLayout(review);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* header = closingBox(QStringLiteral("closeHeader"),
                              QStringLiteral("background: %1; border-radius: 16px;").arg(theme::css(kClosingRed)), review);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(14);
    auto* headerIcon = new QLabel(QStringLiteral("🔒"), header);
    headerIcon->setStyleSheet(QStringLiteral("font-size: 30px; background: rgba(255,255,255,40); border-radius: 12px;"
                                             " padding: 8px;"));
    auto* headerTexts = new QVBoxLayout();
    m_title = closingLabel(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"), header);
    m_periodName = closingLabel(QStringLiteral("color: white; font-size: 16px; font-weight: 600;"), header);
    m_periodDates = closingLabel(QStringLiteral("color: rgba(255,255,255,220); font-size: 14px;"), header);
    headerTexts->addWidget(m_title);
    headerTexts->addWidget(m_periodName);
    headerTexts->addWidget(m_periodDates);
    // closingBadge() fills m_yearEndBadgeText through its reference parameter, so this line has to
    // come before retranslate() writes to that label.
    m_yearEndBadge = closingBadge(m_yearEndBadgeText, header);
    headerRow->addWidget(headerIcon, 0, Qt::AlignTop);
    headerRow->addLayout(headerTexts, 1);
    headerRow->addWidget(m_yearEndBadge, 0, Qt::AlignTop);
    column->addWidget(header);

    m_validationBox = new QFrame(review);
    m_validationBox->setObjectName(QStringLiteral("validationBox"));
    auto* validationRow = new QHBoxLayout(m_validationBox);
    validationRow->setContentsMargins(16, 12, 16, 12);
    m_validation = new QLabel(m_validationBox);
    m_validation->setObjectName(QStringLiteral("validation"));
    m_validation->setWordWrap(true);
    validationRow->addWidget(m_validation, 1);
    column->addWidget(m_validationBox);

    auto* summary = closingBox(QStringLiteral("summaryBox"),
                               QStringLiteral("background: white; border: 1px solid #E2E8F0; border-radius: 14px;"), review);
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(18, 14, 18, 14);
    summaryColumn->setSpacing(12);
    m_summaryTitle = closingLabel(QStringLiteral("font-size: 17px; font-weight: bold; color: #1E293B;"), summary);
    summaryColumn->addWidget(m_summaryTitle);
    // Builds one headline figure and stores the two labels in the members passed by reference. The
    // layout it returns has no parent yet and gets one from addLayout() at the call. The amount
    // label holds digits alone, since the currency sign is a widget of its own beside it.
    const auto metric = [&](QLabel*& label, QLabel*& amount, const QString& icon, const QColor& colour) {
        auto* box = new QVBoxLayout();
        auto* top = new QHBoxLayout();
        auto* glyph = new QLabel(icon, summary);
        glyph->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(colour)));
        label = closingLabel(QStringLiteral("font-size: 14px; color: #64748B;"), summary);
        top->addWidget(glyph);
        top->addWidget(label, 1);
        auto* bottom = new QHBoxLayout();
        amount = closingLabel(QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(theme::css(colour)), summary);
        bottom->addWidget(amount);
        bottom->addWidget(new CurrencyText(colour, 13, QFont::Bold, summary));
        bottom->addStretch(1);
        box->addLayout(top);
        box->addLayout(bottom);
        return box;
    };
    auto* metrics = new QHBoxLayout();
    metrics->addLayout(metric(m_revenueLabel, m_revenue, QStringLiteral("↗"), kClosingGreen), 1);
    auto* rule = new QFrame(summary);
    rule->setFrameShape(QFrame::VLine);
    rule->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    metrics->addWidget(rule);
    metrics->addLayout(metric(m_expensesLabel, m_expenses, QStringLiteral("↘"), kClosingRed), 1);
    summaryColumn->addLayout(metrics);
    m_netBand = new QFrame(summary);
    m_netBand->setObjectName(QStringLiteral("netBand"));
    auto* netRow = new QHBoxLayout(m_netBand);
    netRow->setContentsMargins(14, 10, 14, 10);
    m_net = closingLabel(QStringLiteral("color: white; font-size: 17px; font-weight: bold;"), m_netBand);
    netRow->addWidget(m_net);
    netRow->addWidget(new CurrencyText(QColor(Qt::white), 14, QFont::Bold, m_netBand));
    netRow->addStretch(1);
    summaryColumn->addWidget(m_netBand);
    auto* sheet = new QHBoxLayout();
    // Like the helper above it fills members by reference, but it adds its column to `sheet`
    // directly, so the order of the three calls below is the order on screen.
    const auto figure = [&](QLabel*& label, QLabel*& amount) {
        auto* box = new QVBoxLayout();
        label = closingLabel(QStringLiteral("font-size: 13px; color: #64748B;"), summary);
        amount = closingLabel(QStringLiteral("font-size: 16px; font-weight: 600; color: #1E293B;"), summary);
        label->setAlignment(Qt::AlignCenter);
        amount->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        box->addWidget(amount);
        sheet->addLayout(box, 1);
    };
    figure(m_assetsLabel, m_assets);
    figure(m_liabilitiesLabel, m_liabilities);
    figure(m_equityLabel, m_equity);
    summaryColumn->addLayout(sheet);
    column->addWidget(summary);

    auto* balances = closingBox(QStringLiteral("balancesBox"),
                                QStringLiteral("background: white; border: 1px solid #E2E8F0; border-radius: 14px;"), review);
    auto* balancesColumn = new QVBoxLayout(balances);
    balancesColumn->setContentsMargins(12, 8, 12, 8);
    m_balancesToggle = new QPushButton(balances);
    m_balancesToggle->setObjectName(QStringLiteral("balancesToggle"));
    m_balancesToggle->setCheckable(true);
    m_balancesToggle->setCursor(Qt::PointingHandCursor);
    // "left" is the reading side: the style mirrors it in the Arabic interface.
    m_balancesToggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: transparent; border: none;"
                                                   " font-size: 16px; font-weight: bold; color: #1E293B; padding: 6px; }"));
    // One row drawn a line, whatever the chart's size: a shop of thousands of accounts
    // opens its balances at once.
    m_balances = new QStandardItemModel(this);
    m_balancesView = new QListView(balances);
    m_balancesView->setObjectName(QStringLiteral("balancesList"));
    m_balancesView->setModel(m_balances);
    m_balancesView->setItemDelegate(new BalanceRowDelegate(m_balancesView));
    // Lets the view measure one row and use that size for the rest, which holds because the
    // delegate gives the same height for every row.
    m_balancesView->setUniformItemSizes(true);
    m_balancesView->setFrameShape(QFrame::NoFrame);
    m_balancesView->setSelectionMode(QAbstractItemView::NoSelection);
    m_balancesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_balancesView->setFocusPolicy(Qt::NoFocus);
    m_balancesView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_balancesView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Matches the toggle's unchecked start. The toggled signal keeps the two together from then on
    // and turns the arrow as well.
    m_balancesView->hide();
    balancesColumn->addWidget(m_balancesToggle);
    balancesColumn->addWidget(m_balancesView);
    connect(m_balancesToggle, &QPushButton::toggled, this, [this](bool open) {
        m_balancesView->setVisible(open);
        updateBalancesToggle();
    });
    column->addWidget(balances);

    auto* options = closingBox(QStringLiteral("optionsBox"),
                               QStringLiteral("background: white; border: 1px solid #E2E8F0; border-radius: 14px;"), review);
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(18, 14, 18, 14);
    optionsColumn->setSpacing(6);
    m_optionsTitle = closingLabel(QStringLiteral("font-size: 17px; font-weight: bold; color: #1E293B;"), options);
    m_createNext = new QCheckBox(options);
    m_createNext->setObjectName(QStringLiteral("createNext"));
    // Creating the next period is on unless the user clears it. The year-end box gets no start
    // value here because calculate() sets it from the chosen period.
    m_createNext->setChecked(true);
    m_createNextLine = closingLabel(QStringLiteral("font-size: 12px; color: #64748B; margin-left: 26px; margin-right: 26px;"), options);
    m_createNextLine->setWordWrap(true);
    m_yearEnd = new QCheckBox(options);
    m_yearEnd->setObjectName(QStringLiteral("yearEnd"));
    m_yearEndLine = closingLabel(QStringLiteral("font-size: 12px; color: #64748B; margin-left: 26px; margin-right: 26px;"), options);
    m_yearEndLine->setWordWrap(true);
    m_notesLabel = closingLabel(QStringLiteral("font-size: 14px; font-weight: 600; color: #334155; margin-top: 8px;"), options);
    m_notes = new QPlainTextEdit(options);
    m_notes->setObjectName(QStringLiteral("notes"));
    // Room for three lines of text in the current font, plus 18 pixels for the frame and padding.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 18);
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 4px; }"));
    followReadingSide(m_notes);
    for (QWidget* w : std::initializer_list<QWidget*>{m_optionsTitle, m_createNext, m_createNextLine, m_yearEnd, m_yearEndLine,
                                                      m_notesLabel, m_notes})
        optionsColumn->addWidget(w);
    connect(m_yearEnd, &QCheckBox::toggled, this, [this](bool on) { m_yearEndBadge->setVisible(on); });
    column->addWidget(options);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    m_cancel = new QPushButton(review);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_close = new QPushButton(review);
    m_close->setObjectName(QStringLiteral("closePeriod"));
    for (QPushButton* b : {m_cancel, m_close}) {
        b->setMinimumHeight(48);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #334155; border: 1px solid #CBD5E1;"
                                           " border-radius: 12px; font-size: 15px; } QPushButton:disabled { color: #94A3B8; }"));
    m_close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " font-size: 15px; font-weight: bold; }"
                                          " QPushButton:disabled { background: #9CA3AF; }")
                               .arg(theme::css(kClosingRed)));
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_close, 2);
    column->addLayout(actions);
    column->addStretch(1);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_context.navigator.pop(); });
    connect(m_close, &QPushButton::clicked, this, [this] { confirmClose(); });

    // The order fixes the indexes that showState() uses: 0 busy, 1 no periods, 2 the list, 3 the
    // review. A page inserted between them shifts the ones after it. The stack also takes
    // ownership of the four pages, which were created without a parent.
    m_stack->addWidget(busy);
    m_stack->addWidget(empty);
    m_stack->addWidget(list);
    m_stack->addWidget(reviewScroll);
    // Set before retranslate(), which reads m_shown to pick the busy text. By now every widget
    // that retranslate() and fillReview() touch has been created, so these two calls have to stay
    // at the end.
    showState(m_period ? Shown::Calculating : Shown::LoadingPeriods);
    retranslate();
}

// Work starts when the page is first shown rather than when it is constructed. m_started keeps a
// later show, such as after being hidden, from calculating again and discarding the review on
// screen. loadOpenPeriods() and selectPeriod() set the flag too, so calling either before the
// first show does not lead to a second read.
void CloseFinancialPeriodPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started) return;
    m_started = true;
    if (m_period) calculate();
    else loadOpenPeriods();
}

void CloseFinancialPeriodPage::retranslate()
{
    const PeriodTexts& s = PeriodTexts::of();
    m_busyText->setText(m_shown == Shown::LoadingPeriods ? s.loadingData() : s.calculatingBalances());
    m_emptyTitle->setText(s.noOpenPeriods());
    m_emptyRefresh->setText(s.refresh());
    m_listTitle->setText(s.selectPeriodToClose());
    m_refresh->setToolTip(s.refresh());
    m_title->setText(s.closeFinancialPeriod());
    m_yearEndBadgeText->setText(QStringLiteral("★ ") + s.yearEnd());
    m_summaryTitle->setText(s.financialSummary());
    m_revenueLabel->setText(s.revenue());
    m_expensesLabel->setText(s.expenses());
    m_assetsLabel->setText(s.assets());
    m_liabilitiesLabel->setText(s.liabilities());
    m_equityLabel->setText(s.equity());
    updateBalancesToggle();
    m_optionsTitle->setText(s.closingOptions());
    m_createNext->setText(s.createNext());
    m_createNextLine->setText(s.createNextLine());
    m_yearEnd->setText(s.markYearEnd());
    m_yearEndLine->setText(s.markYearEndLine());
    m_notesLabel->setText(s.notesLabel());
    m_notes->setPlaceholderText(s.notesHint());
    m_cancel->setText(CommonTexts::of(s).cancel());
    // Needed here although updateActions() writes the same text: while no period is chosen,
    // fillReview() returns before it gets that far.
    m_close->setText(QStringLiteral("🔒  ") + s.closePeriod());
    // The card labels are not kept as members, so a language change makes the cards again from
    // m_open, without another read.
    rebuildPeriodCards();
    fillReview();
}

void CloseFinancialPeriodPage::updateBalancesToggle()
{
    const PeriodTexts& s = PeriodTexts::of();
    // Closed, the arrow points the way the line reads.
    m_balancesToggle->setText((m_balancesToggle->isChecked() ? QStringLiteral("▾  ")
                               : s.isEnglish()               ? QStringLiteral("▸  ")
                                                             : QStringLiteral("◂  ")) +
                              s.accountBalances());
}

void CloseFinancialPeriodPage::showState(Shown shown)
{
    // More than bookkeeping: retranslate() chooses the busy text by it, and confirmClose() refuses
    // to act unless it says Review.
    m_shown = shown;
    switch (shown) {
    case Shown::LoadingPeriods:
    case Shown::Calculating:
        // The two waiting stages share one stack page and differ in their text alone.
        m_busyText->setText(shown == Shown::LoadingPeriods ? PeriodTexts::of().loadingData()
                                                           : PeriodTexts::of().calculatingBalances());
        m_stack->setCurrentIndex(0);
        break;
    case Shown::NoPeriods: m_stack->setCurrentIndex(1); break;
    case Shown::Periods: m_stack->setCurrentIndex(2); break;
    case Shown::Review: m_stack->setCurrentIndex(3); break;
    }
}

void CloseFinancialPeriodPage::loadOpenPeriods()
{
    m_started = true;
    showState(Shown::LoadingPeriods);
    // Taking a ticket makes those handed out earlier out of date, including the ones calculate()
    // took. Pressing refresh twice quickly therefore ends in one list, from the last request.
    const LatestQuestion::Ticket ticket = m_reads.ask();
    m_worker->drop();
    // Deferred by a zero timer because the read runs on this thread: the event loop gets a turn
    // first, so the busy page can appear before the thread is occupied.
    QTimer::singleShot(0, this, [this, ticket] {
        if (!ticket.isCurrent()) return;
        try {
            std::vector<FinancialPeriod> open = m_periods.findOpenPeriods();
            // The result is read into a local and moved over only while the ticket is current, so
            // an overtaken or failed read leaves m_open as it was.
            if (!ticket.isCurrent()) return;
            m_open = std::move(open);
        } catch (const std::exception& e) {
            if (!ticket.isCurrent()) return;
            qWarning().noquote() << "[periods] open periods read failed:" << e.what();
            // Control continues below after the message. The earlier list is shown again if there
            // was one; otherwise the page for no open periods appears, whose refresh button offers
            // another try.
            FloatingMessage::show(this, PeriodTexts::of().errorLoading(), FloatingMessage::Kind::Error);
        }
        rebuildPeriodCards();
        showState(m_open.empty() ? Shown::NoPeriods : Shown::Periods);
    });
}

void CloseFinancialPeriodPage::selectPeriod(const FinancialPeriod& period)
{
    // Keeps a copy of its own, so a later reload of m_open does not disturb the period under
    // review.
    m_period = period;
    m_started = true;
    calculate();
}

void CloseFinancialPeriodPage::calculate()
{
    showState(Shown::Calculating);
    // Cleared before the work starts because the callback below appends to the list; reasons left
    // from another period would otherwise stand under this one and keep the close button off.
    m_reasons.clear();
    const LatestQuestion::Ticket ticket = m_reads.ask();
    m_worker->drop();
    QTimer::singleShot(0, this, [this, ticket] {
        // The period is tested as well as the ticket, since it is dereferenced on the next line,
        // one turn of the event loop after the request.
        if (!ticket.isCurrent() || !m_period) return;
        const FinancialPeriod period = *m_period;
        // The worker gets values only: the page may be gone before it ends.
        m_worker->read<PeriodReview>(
            StatementSource::snapshotOf(m_ledger),
            [calculator = m_calculator, period](StatementSource& source) { return calculator(source, period); },
            [this, ticket, period](PeriodReview* review, const QString& error) {
                // Checked a second time because the answer comes well after the request was sent,
                // and the user may have chosen another period or gone back to loading meanwhile.
                if (!ticket.isCurrent()) return;
                // A null review means that the calculation failed and `error` says why. Even a
                // successful one may bring reasons that forbid closing; its figures are shown all
                // the same.
                if (review) {
                    m_figures = std::move(review->figures);
                    // Proposes a year-end close when the period's last local day falls in
                    // December: an end on 31/12 ticks the box, one on 30/6 clears it. The user can
                    // still change it, but calculating again puts the proposal back.
                    m_yearEnd->setChecked(period.endDate.toLocal().date().month() == 12);
                    const RefusalTexts& words = RefusalTexts::of();
                    for (const Refusal& r : review->reasons) m_reasons << refusalText(r, words);
                } else {
                    // No figures of an earlier choice stand beside this period's name.
                    m_figures = {};
                    // Recording the failure as a reason does two jobs: fillReview() prints it in
                    // the red box, and updateActions() keeps the close button disabled while the
                    // list is not empty.
                    m_reasons << PeriodTexts::of().errorCalculating() + error;
                }
                fillReview();
                showState(Shown::Review);
            });
    });
}

QWidget* CloseFinancialPeriodPage::periodCard(int index) const
{
    // The layout ends with a stretch after the cards. With two periods, 0 and 1 give cards, 2 is
    // the stretch and yields null through its missing widget, and anything outside that range
    // yields null directly.
    QLayoutItem* item = index >= 0 && index < m_cards->count() ? m_cards->itemAt(index) : nullptr;
    return item ? item->widget() : nullptr;
}

void CloseFinancialPeriodPage::rebuildPeriodCards()
{
    // Deleting a layout item does not delete its widget, hence the two deletes; for the trailing
    // stretch the widget is null, which delete accepts. The cards die at once, so this must not
    // run from inside a card's own click handler. selectPeriod() respects that by leaving the
    // cards alone.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const PeriodTexts& s = PeriodTexts::of();
    for (const FinancialPeriod& p : m_open) {
        auto* card = new PeriodCardButton(kClosingBlue, m_cardsHolder);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);
        auto* tile = new QLabel(QStringLiteral("🔓"), card);
        tile->setStyleSheet(QStringLiteral("font-size: 22px; background: %1; border-radius: 10px; padding: 6px;")
                                .arg(theme::css(kClosingGreen, 0.15)));
        auto* texts = new QVBoxLayout();
        auto* name = new QLabel(isolated(p.periodName), card);
        name->setObjectName(QStringLiteral("title"));
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #1E293B; background: transparent;"));
        labelAtReadingSide(name);
        auto* dates = new QLabel(closingDates(p), card);
        dates->setStyleSheet(QStringLiteral("font-size: 13px; color: #64748B; background: transparent;"));
        texts->addWidget(name);
        texts->addWidget(dates);
        row->addWidget(tile);
        row->addLayout(texts, 1);
        if (p.isYearEnd) {
            // A local pointer is enough here: the text is set once, and the whole card is replaced
            // when the language changes.
            QLabel* badgeText = nullptr;
            row->addWidget(closingBadge(badgeText, card));
            badgeText->setText(QStringLiteral("★ ") + s.yearEnd());
        }
        auto* pill = new QLabel(QStringLiteral("🔓 ") + s.openBadge(), card);
        pill->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 3px 10px; font-weight: 600;")
                                .arg(theme::css(kClosingGreen)));
        auto* arrow = new QLabel(isRightToLeft() ? QStringLiteral("‹") : QStringLiteral("›"), card);
        arrow->setStyleSheet(QStringLiteral("font-size: 24px; color: #94A3B8; background: transparent;"));
        row->addWidget(pill);
        row->addWidget(arrow);
        // The period is captured by value. A reference into m_open would dangle as soon as a
        // reload moved a new list into it.
        connect(card, &QPushButton::clicked, this, [this, p] { selectPeriod(p); });
        m_cards->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay together at the top instead of spreading over
    // the page.
    m_cards->addStretch(1);
}

void CloseFinancialPeriodPage::fillReview()
{
    // retranslate() comes here at every stage, also while the user is still choosing, when there
    // is no period to describe. Otherwise the method redraws the whole review from stored state
    // and can be called any number of times.
    if (!m_period) return;
    const PeriodTexts& s = PeriodTexts::of();
    m_periodName->setText(isolated(m_period->periodName));
    m_periodDates->setText(closingDates(*m_period));
    for (QLabel* l : {m_title, m_periodName, m_periodDates}) labelAtReadingSide(l);
    // The checkbox signals a change of state, not the state it starts in, so the badge is set here
    // too. Without this it would show beside an unticked box on the first review.
    m_yearEndBadge->setVisible(m_yearEnd->isChecked());

    const bool ready = m_reasons.isEmpty();
    m_validationBox->setStyleSheet(QStringLiteral("#validationBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                       .arg(theme::css(ready ? kClosingGreen : kClosingRed, 0.08),
                                            theme::css(ready ? kClosingGreen : kClosingRed, 0.4)));
    m_validation->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(theme::css(ready ? QColor(0x04, 0x78, 0x57)
                                                                                                      : QColor(0xB9, 0x1C, 0x1C))));
    if (ready) {
        m_validation->setText(QStringLiteral("✓  ") + s.periodReady());
    } else {
        // This branch is rich text, so the title and the reasons are escaped: a reason containing
        // "A<B" goes in as "A&lt;B" and reads as written, instead of being taken for markup.
        QStringList lines{QStringLiteral("⚠  <b>") + s.validationErrors().toHtmlEscaped() + QStringLiteral("</b>")};
        for (const QString& r : m_reasons) lines << QStringLiteral("• ") + r.toHtmlEscaped();
        m_validation->setText(lines.join(QStringLiteral("<br>")));
    }

    const FinancialPeriodHelper::Totals& t = m_figures.totals;
    m_revenue->setText(closingAmount(t.revenueCents));
    m_expenses->setText(closingAmount(t.expensesCents));
    // Worked out from whole cents, so there is no rounding at the border. A net of exactly zero
    // counts with the profits: green band and upward arrow.
    const qint64 net = t.netIncomeCents();
    m_netBand->setStyleSheet(QStringLiteral("#netBand { background: %1; border-radius: 10px; }")
                                 .arg(theme::css(net >= 0 ? kClosingGreen : kClosingRed)));
    m_net->setText((net >= 0 ? QStringLiteral("▲  ") : QStringLiteral("▼  ")) + s.netIncome() + QStringLiteral(": ") +
                   closingAmount(net));
    m_assets->setText(closingAmount(t.assetsCents));
    m_liabilities->setText(closingAmount(t.liabilitiesCents));
    m_equity->setText(closingAmount(t.equityCents));

    // Indexes the chart once, so naming a balance is a lookup and not a search through all
    // accounts. If a number occurs twice, the first account met gives the name.
    QHash<QString, QString> names;
    for (const Account& a : m_ledger.accounts())
        if (!names.contains(a.accountNo)) names.insert(a.accountNo, a.name);
    // Text order of the account numbers, as the chart reads them.
    QList<QStandardItem*> rows;
    for (auto it = m_figures.balances.cbegin(); it != m_figures.balances.cend(); ++it) {
        // Accounts whose balance is exactly zero get no row, which keeps untouched accounts out of
        // the list.
        if (it.value() == 0) continue;
        const auto name = names.constFind(it.key());
        // Rounds to the nearest cent rather than cutting off: 19.99 × 100 comes out just under
        // 1999 in binary floating point, and a plain cast would give 1998.
        const qint64 cents = std::llround(it.value() * 100);
        // A balance whose number is not in the chart still gets a row, named after the number
        // itself, so its amount is not hidden.
        auto* row = new QStandardItem(name != names.cend() ? isolated(*name) : s.accountFormat().arg(isolated(it.key())));
        row->setData(s.numberFormat().arg(isolated(it.key())), BalanceRowDelegate::kNumber);
        row->setData(closingAmount(cents), BalanceRowDelegate::kAmount);
        // Decided by the rounded cents, not the raw balance, so the colour agrees with the digits:
        // -0.001 rounds to 0 and is drawn in green.
        row->setData(cents < 0, BalanceRowDelegate::kNegative);
        rows << row;
    }
    // clear() deletes the old items, and appendColumn() passes the new ones to the model, so
    // `rows` owns nothing afterwards.
    m_balances->clear();
    if (!rows.isEmpty()) m_balances->appendColumn(rows);
    // Tall enough for the rows up to a limit of 300 pixels: two rows give 2 × 54 + 2 = 110, while
    // six would need 326, so the list stays at 300 and scrolls.
    m_balancesView->setFixedHeight(std::min(300, int(rows.size()) * BalanceRowDelegate::kHeight + 2));
    updateActions();
}

void CloseFinancialPeriodPage::updateActions()
{
    // Off, with the reason on hover, for a user who may not close; the close checks again.
    const std::optional<Refusal> refused = FinancialPeriodHelper::closeRefusal(m_context.app.user().value_or(User{}));
    // Closing needs all four: a user who is not refused, no reasons against it, no close in
    // progress and a chosen period. Changing m_closing or m_reasons has no effect on the buttons
    // until this method runs again. With nobody signed in, a default User is what gets judged.
    m_close->setEnabled(!refused && m_reasons.isEmpty() && !m_closing && m_period);
    m_close->setToolTip(refused ? refusalText(*refused, RefusalTexts::of()) : QString());
    m_cancel->setEnabled(!m_closing);
    m_close->setText(m_closing ? QStringLiteral("…") : QStringLiteral("🔒  ") + PeriodTexts::of().closePeriod());
}

QStringList CloseFinancialPeriodPage::summaryTexts() const
{
    return {m_revenue->text(), m_expenses->text(), m_net->text(), m_assets->text(), m_liabilities->text(), m_equity->text()};
}

// Gives the rows as "name|number|amount", read from the model, so the result is the same whether
// the list is folded away or open.
QStringList CloseFinancialPeriodPage::balanceRows() const
{
    QStringList out;
    for (int row = 0; row < m_balances->rowCount(); ++row) {
        const QStandardItem* item = m_balances->item(row);
        out << item->text() + QLatin1Char('|') + item->data(BalanceRowDelegate::kNumber).toString() + QLatin1Char('|') +
                   item->data(BalanceRowDelegate::kAmount).toString();
    }
    return out;
}

void CloseFinancialPeriodPage::confirmClose()
{
    // The stage is tested besides the button, because m_reasons is emptied while a calculation
    // runs and a language change at that moment can enable the button before the new figures are
    // in.
    if (!m_period || m_shown != Shown::Review || !m_close->isEnabled()) return;
    const PeriodTexts& s = PeriodTexts::of();
    QStringList lines{s.confirmQuestion(), QString(), s.confirmPeriodFormat().arg(isolated(m_period->periodName)),
                      s.confirmNetIncomeFormat().arg(closingAmount(m_figures.totals.netIncomeCents()))};
    // Optional lines are added after the first four, which keeps the net income at index 3 for the
    // colouring below. A line inserted earlier would move the colour to the wrong text.
    if (m_createNext->isChecked()) lines << s.confirmNextCreated();
    if (m_yearEnd->isChecked()) lines << s.confirmYearEnd();
    auto* dialog = new ConfirmDialog(QStringLiteral("⚠  ") + s.confirmTitle(), lines.join(QLatin1Char('\n')), s.closePeriod());
    dialog->setObjectName(QStringLiteral("confirmClose"));
    // The net figure in the colour the page gives it: a loss in red.
    const qint64 net = m_figures.totals.netIncomeCents();
    dialog->colourLine(3, net < 0 ? kClosingRed : kClosingGreen);
    // The dialog outlives this call, and the page may be gone when it is answered; the guarded
    // pointer is then null and nothing is closed.
    QPointer<CloseFinancialPeriodPage> self(this);
    m_context.modals.open(dialog, [self](const QVariant& result) {
        if (self && result.toBool()) self->closePeriod();
    });
}

void CloseFinancialPeriodPage::closePeriod()
{
    // A close already under way is not started again. The flag is raised before updateActions(),
    // so both buttons are off before the work begins.
    if (!m_period || m_closing) return;
    m_closing = true;
    updateActions();
    const FinancialPeriod period = *m_period;
    // Notes and ticks are read now, after the confirmation, and go to the helper together as one
    // set of choices.
    const FinancialPeriodHelper::CloseChoices choices{.notes = m_notes->toPlainText(),
                                                      .isYearEnd = m_yearEnd->isChecked(),
                                                      .createNext = m_createNext->isChecked()};
    QString failure;
    try {
        // The period must have an id, since it is dereferenced without a test. Failure can come in
        // two ways: a refusal inside the outcome, which is explained to the user, or an exception,
        // caught below.
        const Outcome<FinancialPeriodHelper::Closed> closed =
            m_periods.closeFinancialPeriod(m_context.app.user().value_or(User{}), *period.id, choices);
        if (closed) {
            QString done = PeriodTexts::of().closedFormat().arg(period.periodName);
            // The close stands; the shopkeeper learns why no new period appeared.
            if (closed->nextAlreadyExists) done += QLatin1Char('\n') + PeriodTexts::of().nextPeriodExists();
            // The message is shown before the pop, while this page is still in place to show it
            // on. m_closing stays true on this path, so the buttons remain off while the page goes
            // away.
            FloatingMessage::show(this, done, FloatingMessage::Kind::Success);
            m_context.navigator.pop();
            return;
        }
        const Refusal& r = closed.refusal();
        // A missing role gets the general text for an action that is not permitted; other refusals
        // are worded by refusalText().
        failure = r.code == RefusalCode::MissingRole ? RefusalTexts::of().actionNotPermitted()
                                                     : refusalText(r, RefusalTexts::of());
    } catch (const std::exception& e) {
        // The technical detail goes to the log, and the user reads a general sentence instead.
        qWarning().noquote() << "[periods] closing failed:" << e.what();
        failure = PeriodTexts::of().errorClosing();
    }
    // Reached after a refusal or an exception, since success has returned above. The buttons come
    // back, and the notes and ticks are untouched, so the user can try again.
    m_closing = false;
    updateActions();
    FloatingMessage::show(this, failure, FloatingMessage::Kind::Error);
}

}  // namespace korval
