/*
 * Builds the header of a page: a brand row with back button, title, version and window controls
 * and, when the options ask for it, a user row below. The constructor creates the widgets once;
 * refresh() fills in what depends on the user, the title and the window, and runs again on
 * AppProvider::changed, setTitle(), showing, and window moves, resizes or state changes. Clicks go
 * out through the AppContext: back to the navigator, window controls to the frame, logout to a
 * modal whose answer clears the user and resets the pages. One event filter serves both the window
 * and the drag area.
 */
#include "korval_pos/widgets/shell/title_bar.h"

#include "korval_pos/app_identity.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/shell/logout_alert.h"
#include "korval_pos/widgets/shell/alert_bell.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/shell/window_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// Fills a window control's cell over 80 ms while the pointer is over it, and empties
// it the same way.
class HoverFill : public QObject {
public:
    HoverFill(QToolButton* button, QColor fill) : QObject(button), m_button(button), m_fill(fill)
    {
        button->installEventFilter(this);
        apply(0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // A fill still running is stopped first, or two animations would set the style in
            // turn. The new one starts from m_shown: leaving when the fill is at 0.5 runs from 0.5
            // to 0, again over 80 ms.
            for (auto* running : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) running->stop();
            animateValue(this, 80, m_shown, event->type() == QEvent::Enter ? 1 : 0, QEasingCurve::Linear,
                         [this](qreal t) { apply(t); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply(qreal t)
    {
        // Remembered at each step so that the next animation can start where this one stands. The
        // step scales the fill's own alpha: a fill of alpha 0.12 at t = 0.5 is drawn with 0.06.
        m_shown = t;
        m_button->setStyleSheet(
            QStringLiteral("QToolButton { color: white; border: none; background: %1; font-size: 14px; }")
                .arg(theme::css(m_fill, m_fill.alphaF() * t)));
    }

    QToolButton* m_button;
    QColor m_fill;
    qreal m_shown = 0;
};

QToolButton* winButton(const QString& glyph, const QString& tooltip, bool isClose, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(tooltip);
    b->setFixedSize(46, 40);
    b->setCursor(Qt::PointingHandCursor);
    QColor fill = isClose ? QColor(0xE8, 0x11, 0x23) : QColor(Qt::white);
    if (!isClose) fill.setAlphaF(0.12f);
    // No pointer is kept: the button is the parent of its HoverFill and deletes it.
    new HoverFill(b, fill);
    return b;
}

}  // namespace

QString clockDateText(const QDateTime& at) { return at.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString clockTimeText(const QDateTime& at)
{
    const int hour = at.time().hour();
    // Hours on a 12-hour dial, where 0 and 12 both read 12: 00:05 gives "12:05 AM", 12:30 gives
    // "12:30 PM" and 13:07 gives "01:07 PM".
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(dial, 2, 10, QLatin1Char('0'))
        .arg(at.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString nameInitial(const std::optional<QString>& name)
{
    // A missing name and an empty one both give "?", so the code below has at least one character
    // to cut.
    if (!name || name->isEmpty()) return QStringLiteral("?");
    // Cut at a grapheme boundary, not after one QChar: a letter with a combining mark, or a
    // character stored as a surrogate pair, would otherwise be split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, *name);
    const qsizetype end = graphemes.toNextBoundary();
    return name->left(end > 0 ? end : 1).toUpper();
}

TitleBar::TitleBar(AppContext& context, std::optional<QString> title, Options options, QWidget* parent)
    : QWidget(parent), m_context(context), m_title(std::move(title)), m_options(options)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("topBar"));
    top->setAttribute(Qt::WA_StyledBackground);
    // The rule names the object, so the background stays on this row and does not cascade to the
    // labels and buttons inside it.
    top->setStyleSheet(QStringLiteral("#topBar { background: %1; }").arg(theme::css(theme::kBrand)));
    top->setFixedHeight(40);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_back = new QToolButton(top);
    m_back->setText(QStringLiteral("←"));
    m_back->setToolTip(ShellTexts::of().backTooltip());
    m_back->setFixedSize(40, 40);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 18px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,31); }"));
    connect(m_back, &QToolButton::clicked, this, [this] { m_context.navigator.pop(); });
    row->addWidget(m_back);

    m_moveArea = new QWidget(top);
    // The labels inside leave mouse presses unanswered, so presses on the logo and the title
    // travel up to this widget, and eventFilter() sees them too.
    m_moveArea->installEventFilter(this);
    auto* moveRow = new QHBoxLayout(m_moveArea);
    moveRow->setContentsMargins(10, 0, 10, 0);
    auto* logo = new QLabel(QStringLiteral("K"), m_moveArea);
    logo->setFixedSize(26, 26);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: white; color: %1; border-radius: 6px; font-weight: bold;")
                            .arg(theme::css(theme::kBrand)));
    m_titleText = new QLabel(m_moveArea);
    m_titleText->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    // An explicit minimum replaces the one the label takes from its text, so a long title is cut
    // short instead of forcing the window wider.
    m_titleText->setMinimumWidth(50);
    moveRow->addWidget(logo);
    moveRow->addWidget(m_titleText, 1);
    row->addWidget(m_moveArea, 1);

    auto* version = new QLabel(QStringLiteral("v") + applicationVersion(), top);
    version->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); padding: 0 10px;"));
    row->addWidget(version);

    // The lambdas below capture this reference and so reach the frame itself, not a local of the
    // constructor; the frame has to outlive the bar.
    WindowFrame& frame = m_context.frame;
    auto* minimize = winButton(QStringLiteral("—"), ShellTexts::of().minimizeTooltip(), false, top);
    m_maximize = winButton(QString(), QString(), false, top);
    auto* close = winButton(QStringLiteral("✕"), ShellTexts::of().closeTooltip(), true, top);
    connect(minimize, &QToolButton::clicked, this, [&frame] { frame.minimize(); });
    connect(m_maximize, &QToolButton::clicked, this, [this, &frame] {
        // The frame changes first, because refresh() reads isMaximized() to choose the icon and
        // tooltip.
        frame.toggleMaximized();
        refresh();
    });
    connect(close, &QToolButton::clicked, this, [&frame] { frame.close(); });
    // The window controls keep their order in both directions.
    auto* controls = new QWidget(top);
    controls->setLayoutDirection(Qt::LeftToRight);
    auto* controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(0);
    controlRow->addWidget(minimize);
    controlRow->addWidget(m_maximize);
    controlRow->addWidget(close);
    row->addWidget(controls);
    column->addWidget(top);

    // The widgets of this row exist only when the option is set, and m_logout only with showLogout
    // as well. Code that touches them outside this block has to test for that, as refresh() does.
    if (m_options.showUserBar) {
        auto* userBar = new QWidget(this);
        userBar->setObjectName(QStringLiteral("userBar"));
        userBar->setAttribute(Qt::WA_StyledBackground);
        userBar->setStyleSheet(QStringLiteral("#userBar { background: white; border-bottom: 1px solid #E0E0E0; }"));
        userBar->setFixedHeight(44);
        auto* u = new QHBoxLayout(userBar);
        u->setContentsMargins(12, 4, 12, 4);
        u->setSpacing(10);
        m_badge = new QLabel(userBar);
        m_badge->setFixedSize(30, 30);
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 15px; font-weight: bold;")
                                   .arg(theme::css(theme::kPrimary)));
        m_userName = new QLabel(userBar);
        m_userName->setStyleSheet(QStringLiteral("font-weight: 600;"));
        u->addWidget(m_badge);
        u->addWidget(m_userName);
        if (m_options.showLogout) {
            m_logout = new QPushButton(userBar);
            m_logout->setCursor(Qt::PointingHandCursor);
            m_logout->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; min-width: 0; border: none;"
                                                   " border-radius: 8px; padding: 4px 10px; }"
                                                   "QPushButton:hover { background: %2; }")
                                        .arg(theme::css(theme::kError), theme::css(theme::kError, 0.1)));
            connect(m_logout, &QPushButton::clicked, this, &TitleBar::logout);
            u->addWidget(m_logout);
        }
        u->addStretch(1);
        u->addWidget(new AlertBell(m_context.alerts, userBar));
        m_clock = new QLabel(userBar);
        m_clock->setStyleSheet(QStringLiteral("background: #F1F5F4; border-radius: 8px; padding: 4px 10px;"));
        u->addWidget(m_clock);
        m_language = new QPushButton(userBar);
        m_language->setCursor(Qt::PointingHandCursor);
        m_language->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                                 " border-radius: 14px; min-width: 0; min-height: 28px; }"
                                                 "QPushButton:hover { background: %2; }")
                                      .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimary, 0.12)));
        connect(m_language, &QPushButton::clicked, this, [this] {
            // The button toggles between two languages: Arabic goes to "en", anything else to
            // "ar".
            guardData([this] { m_context.app.setLocale(m_context.app.isArabic() ? QStringLiteral("en") : QStringLiteral("ar")); });
        });
        u->addWidget(m_language);
        m_clockTimer = new QTimer(this);
        // The clock shows minutes but is read every 30 seconds, so it trails the real time by
        // about half a minute at most.
        m_clockTimer->setInterval(30000);
        const auto tick = [this] {
            const QDateTime now = QDateTime::currentDateTime();
            m_clock->setText(QStringLiteral("🗓 %1  |  🕒 %2").arg(clockDateText(now), clockTimeText(now)));
        };
        connect(m_clockTimer, &QTimer::timeout, this, tick);
        m_clockTimer->start();
        // The first text is set here; the timer would leave the label empty for its first 30
        // seconds.
        tick();
        column->addWidget(userBar);
    }
    // The height is the sum of the fixed rows, 40 + 44 = 84 or 40 alone. It has to change along
    // with either row's height.
    setFixedHeight(m_options.showUserBar ? 84 : 40);
    connect(&m_context.app, &AppProvider::changed, this, &TitleBar::refresh);
    // Needed even though showEvent() refreshes again: until this call the title, the maximize
    // button and the user row have no text.
    refresh();
}

QString TitleBar::titleLine() const { return m_titleText->text(); }

void TitleBar::setTitle(std::optional<QString> title)
{
    m_title = std::move(title);
    refresh();
}

void TitleBar::refresh()
{
    const ShellTexts& s = ShellTexts::of();
    // Back needs both a title and the option, so a bar without a title never offers it.
    m_back->setVisible(m_title.has_value() && m_options.showBack);
    QString line = s.appTitle();
    if (m_title) line += QStringLiteral("  ·  ") + *m_title;
    m_titleText->setText(line);
    const bool maximized = m_context.frame.isMaximized();
    m_maximize->setText(maximized ? QStringLiteral("❐") : QStringLiteral("☐"));
    m_maximize->setToolTip(maximized ? s.restoreTooltip() : s.maximizeTooltip());
    // Everything after this line belongs to the user row, whose widgets were not created without
    // the option.
    if (!m_options.showUserBar) return;
    const std::optional<User>& user = m_context.app.user();
    // With nobody signed in, the badge gets no name and shows "?", next to the guest text.
    m_badge->setText(nameInitial(user ? std::optional<QString>(shownUserName(*user)) : std::nullopt));
    m_userName->setText(user ? shownUserName(*user) : s.guest());
    if (m_logout) m_logout->setText(QStringLiteral("⎋ ") + s.logout());
    m_language->setText(s.otherLanguageName());
}

void TitleBar::logout()
{
    // The answer comes later, when the bar may already be deleted along with its page; the pointer
    // then reads null and the answer is dropped. The context is captured on its own, so the
    // callback does not reach it through the bar.
    const QPointer<TitleBar> self(this);
    AppContext& context = m_context;
    context.modals.open(new LogoutAlert(), [self, &context](const QVariant& result) {
        // A dismissed dialog delivers an invalid QVariant, which differs from QVariant(true), so
        // only an explicit yes signs out.
        if (!self || result != QVariant(true)) return;
        context.app.setUser(std::nullopt);
        // Nothing of the signed-out user stays open beneath the splash screen.
        context.navigator.resetTo(QStringLiteral("/"));
    });
}

void TitleBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on showing and not in the constructor, since window() finds the real top-level widget
    // only once the bar has been placed in it.
    window()->installEventFilter(this);  // once: a filter installed twice is kept once
    refresh();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // The window is only watched: returning false lets its events go on. When the bar is itself
    // the window, this branch is skipped and its events take the normal path.
    if (watched == window() && watched != this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowStateChange) refresh();
        return false;
    }
    if (watched == m_moveArea) {
        // Qt sends a double click in place of the second press, so the second click toggles the
        // window and does not start another move.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_context.frame.toggleMaximized();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_context.frame.startMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korval
