#include "korval_pos/screens/buy/buy_screen_expiry_picker.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace korval {

BuyExpiryPicker::BuyExpiryPicker(std::optional<QDate> current, QDate today, QWidget* parent) : DialogCard(parent)
{
    const SellTexts& s = SellTexts::of();
    const BuyTexts& buy = BuyTexts::of(s);
    setObjectName(QStringLiteral("buyExpiryPicker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buyExpiryPicker { background: white; border-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(buy.buyExpiryTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimary)));
    column->addWidget(title);

    m_calendar = new QCalendarWidget(this);
    // Month names in English in both languages, as every date the screens write.
    m_calendar->setLocale(QLocale(QLocale::English));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumDate(today);
    m_calendar->setMaximumDate(today.addDays(kLastDay));
    m_calendar->setSelectedDate(current.value_or(today.addDays(kDefaultDays)));
    // The calendar refuses the days before today but draws them as any other; they are
    // drawn as disabled. The earliest page it turns to shows at most six weeks of them.
    QTextCharFormat past;
    past.setForeground(m_calendar->palette().brush(QPalette::Disabled, QPalette::Text));
    for (QDate day = today.addDays(-42); day < today; day = day.addDays(1)) m_calendar->setDateTextFormat(day, past);
    column->addWidget(m_calendar);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("expiryRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme::css(theme::kError)));
    m_refusal->hide();
    column->addWidget(m_refusal);
    // The calendar ignores a click on a day out of its range; the picker answers it.
    if (auto* view = m_calendar->findChild<QTableView*>()) view->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #546E7A;"
                                           " padding: 8px 16px; }"));
    m_confirm = new QPushButton(s.unitConfirm(), this);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                            " padding: 8px 18px; font-weight: bold; }")
                                 .arg(theme::css(theme::kPrimary)));
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(m_calendar->selectedDate()); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& day) { done(day); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, m_refusal, &QWidget::hide);
}

QString BuyExpiryPicker::refusal() const { return m_refusal->isVisible() ? m_refusal->text() : QString(); }

std::optional<QDate> BuyExpiryPicker::dayAt(const QPoint& pos) const
{
    const auto* view = m_calendar->findChild<QTableView*>();
    const QModelIndex cell = view ? view->indexAt(pos) : QModelIndex();
    bool ok = false;
    const int day = cell.data().toInt(&ok);
    if (!ok || day < 1) return std::nullopt;
    // The grid shows the month with the ends of the months beside it: a high day in its
    // first rows is the month before, a low one in its last rows the month after.
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    const int row = cell.row() - (m_calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1);
    QDate month = first;
    if (row <= 1 && day > 20) month = first.addMonths(-1);
    else if (row >= 3 && day < 15) month = first.addMonths(1);
    const QDate date(month.year(), month.month(), day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

bool BuyExpiryPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        const std::optional<QDate> day = dayAt(click->position().toPoint());
        if (day && *day < m_calendar->minimumDate()) {
            m_refusal->setText(BuyTexts::of().buyExpiryPastDay());
            m_refusal->show();
            adjustSize();  // room for the word: the calendar keeps its last row
            return true;
        }
    }
    return DialogCard::eventFilter(watched, event);
}

BuyExpiryPicker* BuyExpiryPicker::ask(ModalHost& modals, std::optional<QDate> current,
                                      std::function<void(std::optional<QDate>)> picked)
{
    auto* picker = new BuyExpiryPicker(current);
    modals.open(picker, [picked = std::move(picked)](const QVariant& result) {
        picked(result.isValid() ? std::optional<QDate>(result.toDate()) : std::nullopt);
    });
    return picker;
}

}  // namespace korval
