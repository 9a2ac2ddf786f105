/*
 * Lets the user choose a period of two days and start a report for it, with a button that shows
 * whether this can happen yet. A tap on a date field opens the day picker through the modal host;
 * its result comes back to pickStart() or pickEnd(), which store the day, update the field and
 * call refresh(). generate() checks the days, marks the frame busy and runs the owner's callback
 * from the event loop. The button's text, colour and enabled state come from refresh() alone, so a
 * change of m_busy, the days or the filters has to be followed by it.
 */
#include "korval_pos/widgets/reports/report_filter_frame.h"

#include "korval_pos/l10n/reports_texts.h"
#include "korval_pos/widgets/reports/report_card.h"
#include "korval_pos/widgets/theme.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

namespace {

const QColor kReportGrey{0x9E, 0x9E, 0x9E};

// The date picker: today first, nothing after today, nothing older than seven years.
class ReportDayPicker : public DialogCard {
public:
    // Cancel calls done() without a date, while OK and an activated day pass one to it, which
    // openPicker() reads in its callback.
    ReportDayPicker(const QColor& accent, QWidget* parent = nullptr) : DialogCard(parent)
    {
        setObjectName(QStringLiteral("reportDayPicker"));
        setAttribute(Qt::WA_StyledBackground);
        // qt_calendar_navigationbar is the object name Qt gives the month bar inside
        // QCalendarWidget, so this rule depends on that internal name.
        setStyleSheet(QStringLiteral("#reportDayPicker { background: white; border-radius: 16px; }"
                                     " QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }")
                          .arg(theme::css(accent)));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        // Read once, so that the bounds and the selected day agree even if midnight passes
        // meanwhile.
        const QDate today = QDate::currentDate();
        m_calendar = new QCalendarWidget(this);
        // Leap days are not counted: on 2024-06-15, going back 2555 days gives 2017-06-17, not
        // 2017-06-15. Both bounds can be picked themselves.
        m_calendar->setMinimumDate(today.addDays(-ReportFilterFrame::kEarliestDays));
        m_calendar->setMaximumDate(today);
        m_calendar->setSelectedDate(today);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        column->addWidget(m_calendar);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(CommonTexts::of().cancel(), this);
        auto* ok = new QPushButton(CommonTexts::of().ok(), this);
        ok->setObjectName(QStringLiteral("pickerOk"));
        ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 18px; }")
                              .arg(theme::css(accent)));
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        column->addLayout(buttons);
        setFocusProxy(m_calendar);
        connect(cancel, &QPushButton::clicked, this, [this] { done(); });
        connect(ok, &QPushButton::clicked, this, [this] { done(m_calendar->selectedDate()); });
        // Enter or a double click on a day picks it without OK.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) { done(day); });
    }

private:
    QCalendarWidget* m_calendar;
};

}  // namespace

ReportDateField::ReportDateField(const QString& icon, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_accent(accent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(this);
    auto* box = new QHBoxLayout();
    box->setSpacing(0);
    m_input = new QLineEdit(this);
    // The text comes from setDay(), so no typed date has to be parsed or checked.
    m_input->setReadOnly(true);
    m_input->setMinimumHeight(48);
    m_input->setCursor(Qt::PointingHandCursor);
    // The line edit receives clicks and keys itself, so eventFilter() has to catch them there.
    m_input->installEventFilter(this);
    auto* lead = new QLabel(icon, m_input);
    lead->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(theme::css(accent)));
    m_calendar = new QLabel(QStringLiteral("🗓"), this);
    m_calendar->setFixedWidth(34);
    m_calendar->setAlignment(Qt::AlignCenter);
    box->addWidget(m_input, 1);
    box->addWidget(m_calendar);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(theme::kError)));
    m_error->hide();
    column->addWidget(m_label);
    column->addLayout(box);
    column->addWidget(m_error);
    // The icon sits at the start of the field, before the text.
    auto* inside = new QHBoxLayout(m_input);
    inside->setContentsMargins(12, 0, 12, 0);
    inside->addWidget(lead);
    inside->addStretch(1);
    // The text begins 30px in, past the icon placed at 12px.
    m_input->setTextMargins(30, 0, 8, 0);
    // Has to stay after the widgets are created, since restyle() uses the input, both signs'
    // labels and the error.
    restyle();
}

void ReportDateField::setLabel(const QString& label) { m_label->setText(label); }

// An empty optional clears the field. The text is set before restyle(), which takes an empty text
// to mean that no day is picked.
void ReportDateField::setDay(const std::optional<QDate>& day)
{
    m_input->setText(day ? day->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    restyle();
}

void ReportDateField::setError(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    restyle();
}

// A mouse release, Return, Enter or Space calls onTapped, and returning true keeps that event from
// the line edit. With no onTapped set, the event goes on as usual.
bool ReportDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool keyed = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
        if ((click || keyed) && onTapped) {
            onTapped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An error outranks a picked day for the border and the calendar sign, while the label ignores it.
// So an empty field with its error showing gets a 1px border in kError and a grey label; a filled
// one without an error gets a 2px border and a label in the accent.
void ReportDateField::restyle()
{
    const bool filled = !m_input->text().isEmpty();
    const bool wrong = m_error->isVisible();
    const QColor colour = wrong ? theme::kError : filled ? m_accent : kReportGrey;
    m_input->setStyleSheet(QStringLiteral("QLineEdit { border: %1px solid %2; border-radius: 12px; font-size: 15px;"
                                          " color: #212121; background: white; }")
                               .arg(filled ? 2 : 1)
                               .arg(theme::css(colour)));
    m_calendar->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(colour)));
    m_label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: %1;").arg(theme::css(filled ? m_accent : kReportGrey)));
}

ReportFilterFrame::ReportFilterFrame(ModalHost& modals, Look look, QWidget* filters, QWidget* parent)
    : QWidget(parent), m_modals(modals), m_look(std::move(look))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("reportBody"));
    body->setStyleSheet(QStringLiteral("#reportBody { background: #F5F6FA; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    m_dateCard = new ReportCard(QStringLiteral("🗓"), m_look.accent, body);
    auto* days = new QHBoxLayout();
    days->setSpacing(12);
    m_startField = new ReportDateField(QStringLiteral("▶"), m_look.accent, m_dateCard);
    m_endField = new ReportDateField(QStringLiteral("■"), m_look.accent, m_dateCard);
    auto* arrow = new QLabel(m_dateCard);
    arrow->setObjectName(QStringLiteral("periodArrow"));
    arrow->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; padding-top: 18px;").arg(theme::css(m_look.accent)));
    days->addWidget(m_startField, 1);
    days->addWidget(arrow);
    days->addWidget(m_endField, 1);
    m_dateCard->content()->addLayout(days);
    m_startField->onTapped = [this] { openPicker(true); };
    m_endField->onTapped = [this] { openPicker(false); };

    m_button = new QPushButton(body);
    m_button->setObjectName(QStringLiteral("generateReport"));
    m_button->setMinimumHeight(56);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this] { generate(); });

    column->addWidget(m_dateCard);
    // With null the period card and the button stand alone. Otherwise the layout reparents the
    // widget to body, which then owns it.
    if (filters) column->addWidget(filters);
    column->addWidget(m_button);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // Fills in the labels, which have no text until now, and ends in refresh(). filtersReady and
    // notReadyText are not set yet at this point, so an owner that assigns them calls refresh() to
    // make them count.
    retranslate();
}

void ReportFilterFrame::pickStart(const QDate& day)
{
    m_start = day;
    m_startField->setDay(day);
    // Before the first generate() no error has been set, so there is nothing to clear.
    if (m_validated) m_startField->setError(QString());
    refresh();
}

void ReportFilterFrame::pickEnd(const QDate& day)
{
    m_end = day;
    m_endField->setDay(day);
    if (m_validated) m_endField->setError(QString());
    refresh();
}

void ReportFilterFrame::openPicker(bool start)
{
    auto* picker = new ReportDayPicker(m_look.accent);
    // Turns null if the frame is destroyed before the picker answers, and the callback then does
    // nothing.
    QPointer<ReportFilterFrame> self(this);
    m_modals.open(picker, [self, start](const QVariant& result) {
        // A result without a valid date leaves the period as it was. isValid() is needed besides
        // canConvert(), since a string can convert to QDate and still yield an invalid one.
        if (!self || !result.canConvert<QDate>() || !result.toDate().isValid()) return;
        if (start) self->pickStart(result.toDate());
        else self->pickEnd(result.toDate());
    });
}

// The order matters to the owner: filtersReady is not asked until both days are there.
bool ReportFilterFrame::isReady() const { return m_start && m_end && (!filtersReady || filtersReady()); }

void ReportFilterFrame::generate()
{
    if (m_busy) return;
    // Stays set from here on, so that later picks and retranslate() keep the error texts up to
    // date.
    m_validated = true;
    const QString required = CommonTexts::of().fieldRequired();
    m_startField->setError(m_start ? QString() : required);
    m_endField->setError(m_end ? QString() : required);
    if (!isReady()) return;
    setBusy(true);
    // repaint() draws at once, while update() would leave the drawing to the event loop, which a
    // long onGenerate holds up.
    m_button->repaint();
    // After the busy button is drawn; a screen gone by then makes nothing.
    QTimer::singleShot(0, this, [this] {
        // onGenerateLater wins when both callbacks are set. The work may go on after it returns,
        // so clearing busy is left to the function handed to it.
        if (onGenerateLater) {
            // The work may end after the frame is destroyed, and the QPointer makes the call do
            // nothing then. The function changes widgets, so it has to be called on the UI thread.
            onGenerateLater([frame = QPointer<ReportFilterFrame>(this)] {
                if (frame) frame->setBusy(false);
            });
            return;
        }
        if (onGenerate) onGenerate();
        // onGenerate makes the report before it returns, so the button can be released here.
        setBusy(false);
    });
}

void ReportFilterFrame::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ReportFilterFrame::refresh()
{
    const ReportsTexts& s = ReportsTexts::of();
    const bool ready = isReady();
    QString text;
    // Busy is tested first because isReady() can still be true during a report, and the button
    // would then offer it again.
    if (m_busy) text = QStringLiteral("◌  ") + s.generating();
    else if (ready) text = m_look.readyIcon + QStringLiteral("  ") + s.generateFormat().arg(m_look.word ? m_look.word() : QString());
    else text = QStringLiteral("🔒  ") + (notReadyText ? notReadyText() : s.selectDateRangeFirst());
    m_button->setText(text);
    const bool pressable = ready && !m_busy;
    m_button->setEnabled(pressable);
    // Two tests give three looks: accent with white text when pressable, the accent at 0.7 with
    // white text when busy, and grey when something is missing.
    m_button->setStyleSheet(
        pressable ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                   " font-size: 16px; font-weight: bold; }")
                        .arg(theme::css(m_look.accent))
                  : QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                   " font-size: 16px; font-weight: bold; }")
                        .arg(m_busy ? theme::css(m_look.accent, 0.7) : QStringLiteral("#E0E0E0"),
                             m_busy ? QStringLiteral("white") : QStringLiteral("#757575")));
}

// Can be called again whenever the language changes: it reads the texts afresh and works the
// errors out from m_start and m_end instead of translating what is shown.
void ReportFilterFrame::retranslate()
{
    const ReportsTexts& s = ReportsTexts::of();
    m_dateCard->setTitle(m_look.dateTitle ? m_look.dateTitle() : s.reportPeriod());
    m_startField->setLabel(s.startTime());
    m_endField->setLabel(s.finishTime());
    // From the start day to the end day, in the reading direction.
    if (auto* arrow = m_dateCard->findChild<QLabel*>(QStringLiteral("periodArrow")))
        arrow->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("←") : QStringLiteral("→"));
    if (m_validated) {
        m_startField->setError(m_start ? QString() : CommonTexts::of().fieldRequired());
        m_endField->setError(m_end ? QString() : CommonTexts::of().fieldRequired());
    }
    refresh();
}

}  // namespace korval
