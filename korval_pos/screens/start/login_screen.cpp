/*
 * Builds the sign-in page and carries a login from the button or Enter to the home route. The
 * constructor creates the widgets, mostly without text, then loadUsers() fills the user box and
 * retranslate() writes the texts in the current language. login() checks the form, turns on the
 * loading state and, after a short pause, hands over to checkPassword(), which asks the UserHelper
 * for a waiting time and then for the user. The outcome is kept in m_wrongPassword, m_noUser and
 * m_waitSeconds, and refreshError() turns these into the error box. m_loading blocks a second
 * login, so a path that stays on the page has to clear it.
 */
#include "korval_pos/screens/start/login_screen.h"

#include "korval_pos/app_identity.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/start/halo_logo.h"
#include "korval_pos/widgets/hover_lift_button.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace korval {

namespace {

// Writes the names into rows that already exist instead of refilling the box, so a language change
// keeps the selected user. Row i belongs to users[i].
void nameUsers(QComboBox* list, const std::vector<User>& users)
{
    // Stops at the shorter of the two, so a box and a list of different lengths never lead to a
    // read past the end.
    for (int i = 0; i < list->count() && i < static_cast<int>(users.size()); ++i) {
        const QString name = shownUserName(users[static_cast<size_t>(i)]);
        // The avatar's initial; nothing for an empty name.
        const QString initial = name.isEmpty() ? QString() : nameInitial(name);
        // Both values go in with one arg() call: a name that itself contains "%1" or "%2" is left
        // as it is, which two chained calls would not ensure.
        list->setItemText(i, QStringLiteral("%1   %2").arg(initial, name));
    }
}

// Sets the style but no text. Texts that depend on the language are written by retranslate() or
// refreshError().
QLabel* label(QWidget* parent, const QString& style)
{
    auto* l = new QLabel(parent);
    l->setStyleSheet(style);
    return l;
}

// Keeps a word-wrapped label as tall as its width needs: the card around it is laid out
// by size hints, which give a wrapped label a single line, and a longer message (the
// wait after wrong passwords) was cut off.
void fitWrapped(QLabel* label)
{
    // A label without a width yet has no useful height for it; -1 makes the next line skip it
    // until a resize brings a real width.
    const int needed = label->width() > 0 ? label->heightForWidth(label->width()) : -1;
    // The comparison ends the cycle of new minimum height, resize event and another call here once
    // the height fits.
    if (needed > 0 && needed != label->minimumHeight()) label->setMinimumHeight(needed);
}

// Calls fitWrapped() again when the watched label changes its size, since a narrower label can
// need more lines. It is installed with the label as parent, so it is deleted along with it.
class FitWrappedOnResize final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto* label = qobject_cast<QLabel*>(watched)) fitWrapped(label);
        // The event is only observed; returning true would keep it from the label.
        return false;
    }
};

// Shows or hides the widget by growing or shrinking its height while it fades; the
// layout around it follows. A new call turns a running change around.
void reveal(QWidget* widget, bool show, int ms)
{
    // The property holds the state the widget is heading for, which differs from its visibility
    // while it is being hidden. Before the first call it is unset and the widget's own hidden flag
    // decides; isVisible() would not do here, as it is false for everything on a page that is not
    // shown yet.
    const bool target = widget->property("revealTarget").isValid() ? widget->property("revealTarget").toBool()
                                                                  : !widget->isHidden();
    // Lets callers such as refreshError() ask for the same state again and again without
    // restarting the animation.
    if (target == show) return;
    widget->setProperty("revealTarget", show);
    // An animation stopped before its end does not emit finished, so a hide that is turned around
    // does not hide the widget after all. Looking at direct children leaves the animations of
    // nested widgets alone.
    for (auto* running : widget->findChildren<QVariantAnimation*>(QStringLiteral("reveal"), Qt::FindDirectChildrenOnly))
        running->stop();
    TransformFadeEffect* fade = transformFade(widget);
    // The size hint is not affected by the maximum height that an interrupted run left behind, so
    // this is the full height in either direction.
    const int full = widget->sizeHint().height();
    // Continues from where an interrupted run stopped. With a full height of 100 and a hide
    // stopped at 0.4, showing again starts at opacity 0.4 and height 40 and goes on to 1 and 100.
    const qreal from = widget->isHidden() ? 0 : fade->opacity();
    // To grow, the widget must already take part in the layout. Hiding waits for the end of the
    // animation instead.
    if (show) widget->setVisible(true);
    auto* animation = animateValue(widget, ms, from, show ? 1 : 0, QEasingCurve::OutCubic, [widget, fade, full](qreal t) {
        fade->setOpacity(t);
        widget->setMaximumHeight(qRound(full * t));
    });
    animation->setObjectName(QStringLiteral("reveal"));
    // Lifts the height limit, so that the content can grow later, for example with a longer
    // message, and drops the effect. A widget that was shrunk gets hidden here, after its last
    // frame.
    QObject::connect(animation, &QAbstractAnimation::finished, widget, [widget, show] {
        widget->setMaximumHeight(QWIDGETSIZE_MAX);
        widget->setGraphicsEffect(nullptr);
        if (!show) widget->setVisible(false);
    });
}

}  // namespace

int& LoginScreen::checkDelayMs()
{
    // One value shared by all login pages; it is returned by reference, so an assignment to the
    // result changes the pause for later logins.
    static int ms = 800;
    return ms;
}

// The order at the end matters: the users are loaded and the texts written once all widgets exist,
// because both steps reach refreshError(), which uses the error box and the password field.
LoginScreen::LoginScreen(AppContext& context, UserHelper& users) : RoutePage(context), m_store(users)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, StartTexts::of().login(), TitleBar::Options{}, this);
    column->addWidget(m_titleBar);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("loginBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    // The style is bound to the object name. A plain background rule would also apply to the
    // widgets inside the body.
    body->setStyleSheet(QStringLiteral("#loginBody { background: qradialgradient(cx:0.5, cy:0.4, radius:0.9, fx:0.5, "
                                       "fy:0.4, stop:0 #FAFCFB, stop:1 #E9EEEC); }"));
    column->addWidget(body, 1);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the notice without users and page 1 the form. loadUsers() and showsNoUsers() go by
    // these numbers, so the order of the addWidget() calls below must stay.
    m_states = new QStackedWidget(body);
    bodyLayout->addWidget(m_states);

    // No users: the notice and nothing to do.
    auto* empty = new QWidget(m_states);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = label(empty, QStringLiteral("font-size: 48px; color: grey;"));
    emptyIcon->setText(QStringLiteral("🯅"));
    emptyIcon->setAlignment(Qt::AlignCenter);
    m_noUsers = label(empty, QStringLiteral("font-size: 16px;"));
    m_noUsers->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(m_noUsers);
    emptyColumn->addStretch(1);
    m_states->addWidget(empty);

    auto* main = new QWidget(m_states);
    m_main = main;
    // resizeEvent() turns this row into a column on narrow windows. The hero panel has to stay its
    // first item, since the stretch is changed there by index 0.
    m_mainRow = new QBoxLayout(QBoxLayout::LeftToRight, main);
    m_mainRow->setContentsMargins(0, 0, 0, 0);
    m_mainRow->setSpacing(0);
    m_states->addWidget(main);

    // Hero panel.
    m_hero = new QWidget(main);
    m_hero->setObjectName(QStringLiteral("hero"));
    m_hero->setAttribute(Qt::WA_StyledBackground);
    // The QLabel rule colours the labels in this panel white; their own styles set just the font.
    m_hero->setStyleSheet(QStringLiteral("#hero { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #006A63, "
                                         "stop:1 #00413C); } QLabel { color: white; background: transparent; }"));
    auto* hero = new QVBoxLayout(m_hero);
    hero->setContentsMargins(40, 24, 40, 24);
    hero->addStretch(1);
    m_heroLogo = new HaloLogo(HaloLogo::Look{.area = 148,
                                             .tile = 96,
                                             .tileRadius = 20,
                                             .haloFrom = 86.4,
                                             .haloGrowth = 40,
                                             .haloOpacity = 0.16,
                                             .haloColour = Qt::white},
                              m_hero);
    hero->addWidget(m_heroLogo, 0, Qt::AlignHCenter);
    hero->addSpacing(28);
    m_heroTitle = label(m_hero, QStringLiteral("font-size: 34px; font-weight: 800;"));
    m_heroTitle->setAlignment(Qt::AlignCenter);
    m_heroTitle->setWordWrap(true);
    m_heroWelcome = label(m_hero, QStringLiteral("font-size: 15px;"));
    m_heroWelcome->setAlignment(Qt::AlignCenter);
    hero->addWidget(m_heroTitle);
    hero->addSpacing(10);
    hero->addWidget(m_heroWelcome);
    hero->addSpacing(32);
    for (QLabel*& feature : m_features) {
        feature = label(m_hero, QStringLiteral("font-size: 14.5px;"));
        hero->addWidget(feature, 0, Qt::AlignHCenter);
    }
    hero->addStretch(1);
    // Together with the 6 of the form area this shares the width 5 to 6: of 1100 pixels the hero
    // panel gets about 500 and the form about 600.
    m_mainRow->addWidget(m_hero, 5);

    // Form area.
    auto* scroll = new QScrollArea(main);
    // The form area follows the width of the viewport and scrolls when the window is too low for
    // it, for instance with the support panel open.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* formArea = new QWidget(scroll);
    formArea->setObjectName(QStringLiteral("formArea"));
    formArea->setStyleSheet(QStringLiteral("#formArea { background: transparent; }"));
    scroll->setWidget(formArea);
    m_mainRow->addWidget(scroll, 6);
    auto* formOuter = new QVBoxLayout(formArea);
    formOuter->addStretch(1);
    auto* form = new QWidget(formArea);
    form->setMaximumWidth(420);
    form->setMinimumWidth(320);
    formOuter->addWidget(form, 0, Qt::AlignHCenter);
    formOuter->addStretch(1);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 48, 0, 0);
    formColumn->setSpacing(16);

    auto* card = new QWidget(form);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#loginCard { background: white; border-radius: 20px; }"));
    formColumn->addWidget(card);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(28, 28, 28, 24);
    c->setSpacing(8);
    m_cardTitle = label(card, QStringLiteral("font-size: 22px; font-weight: 800;"));
    m_cardTitle->setAlignment(Qt::AlignCenter);
    m_cardWelcome = label(card, QStringLiteral("font-size: 12.5px; color: rgba(0,0,0,138);"));
    m_cardWelcome->setAlignment(Qt::AlignCenter);
    c->addWidget(m_cardTitle);
    c->addWidget(m_cardWelcome);
    c->addSpacing(12);

    const QString fieldLabel = QStringLiteral("font-size: 12px; font-weight: bold; color: #424242;");
    m_userLabel = label(card, fieldLabel);
    c->addWidget(m_userLabel);
    m_users = new QComboBox(card);
    m_users->setObjectName(QStringLiteral("userBox"));
    c->addWidget(m_users);
    // Filling the box in loadUsers() also triggers this, as the first added row becomes the
    // current one. The error widgets are created further down, so the box must stay empty until
    // they exist.
    connect(m_users, &QComboBox::currentIndexChanged, this, [this](int) {
        m_noUser = false;  // the wrong-password notice stays until the next try
        refreshError();
    });

    m_passwordLabel = label(card, fieldLabel);
    c->addWidget(m_passwordLabel);
    auto* passwordRow = new QHBoxLayout();
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    followTextDirection(m_password);
    m_eye = new QToolButton(card);
    m_eye->setText(QStringLiteral("👁"));
    m_eye->setCursor(Qt::PointingHandCursor);
    // Changing the echo mode leaves the typed text in place.
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_passwordHidden = !m_passwordHidden;
        m_password->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    });
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_eye);
    c->addLayout(passwordRow);
    m_fieldError = label(card, QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(theme::kError)));
    m_fieldError->hide();
    c->addWidget(m_fieldError);
    // Enter does nothing while a login is being checked.
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_loading) login();
    });

    m_errorBox = new QWidget(card);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setAttribute(Qt::WA_StyledBackground);
    m_errorBox->setStyleSheet(QStringLiteral("#errorBox { background: %1; border-radius: 10px; }").arg(theme::css(theme::kError, 0.08)));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    auto* errorIcon = label(m_errorBox, QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    errorIcon->setText(QStringLiteral("⚠"));
    m_errorText = label(m_errorBox, QStringLiteral("color: %1; font-weight: 600;").arg(theme::css(theme::kError)));
    m_errorText->setWordWrap(true);
    // The error text can wrap differently at another width, so its height is worked out again on
    // each resize. The filter belongs to the label.
    m_errorText->installEventFilter(new FitWrappedOnResize(m_errorText));
    errorRow->addWidget(errorIcon);
    errorRow->addWidget(m_errorText, 1);
    m_errorBox->hide();
    c->addWidget(m_errorBox);

    m_loginButton = new HoverLiftButton(card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, &LoginScreen::login);
    c->addSpacing(8);
    c->addWidget(m_loginButton);

    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    c->addWidget(divider);
    auto* helpRow = new QHBoxLayout();
    helpRow->addStretch(1);
    m_help = label(card, QStringLiteral("font-size: 12px; color: rgba(0,0,0,138);"));
    m_supportToggle = new QPushButton(card);
    m_supportToggle->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #006A63; border: none; "
                                                  "min-width: 0; font-weight: bold; }"));
    m_supportToggle->setCursor(Qt::PointingHandCursor);
    helpRow->addWidget(m_help);
    helpRow->addWidget(m_supportToggle);
    helpRow->addStretch(1);
    c->addLayout(helpRow);

    m_supportPanel = new QWidget(form);
    m_supportPanel->setObjectName(QStringLiteral("supportPanel"));
    theme::styleAsCard(m_supportPanel);
    auto* support = new QVBoxLayout(m_supportPanel);
    m_supportTitle = label(m_supportPanel, QStringLiteral("font-weight: bold;"));
    support->addWidget(m_supportTitle);
    auto* supportCards = new QHBoxLayout();
    const QString cardStyle = QStringLiteral("QPushButton { background: #F4F8F7; color: #263238; border-radius: 12px; "
                                             "text-align: left; padding: 10px; min-height: 56px; }");
    m_emailCard = new QPushButton(m_supportPanel);
    m_phoneCard = new QPushButton(m_supportPanel);
    for (QPushButton* b : {m_emailCard, m_phoneCard}) {
        b->setStyleSheet(cardStyle);
        b->setCursor(Qt::PointingHandCursor);
        supportCards->addWidget(b, 1);
    }
    support->addLayout(supportCards);
    m_supportPanel->hide();
    formColumn->addWidget(m_supportPanel);
    // An unset property reads as false, so the first click opens the panel. reveal() stores the
    // new target at once, and retranslate() reads it to choose the button's text; called the other
    // way round, the button would show the old text.
    connect(m_supportToggle, &QPushButton::clicked, this, [this] {
        const bool open = !m_supportPanel->property("revealTarget").toBool();
        reveal(m_supportPanel, open, kSupportMs);
        retranslate();
    });
    connect(m_emailCard, &QPushButton::clicked, this,
            [this] { copyToClipboard(supportEmail(), StartTexts::of().emailSupport()); });
    connect(m_phoneCard, &QPushButton::clicked, this, [this] { copyToClipboard(supportPhone(), CommonTexts::of().phone()); });

    // The language selector stands over everything at the top-left corner.
    m_language = new QComboBox(body);
    m_language->setObjectName(QStringLiteral("languageBox"));
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    m_language->addItem(QStringLiteral("العربية"), QStringLiteral("ar"));
    m_language->setStyleSheet(QStringLiteral("QComboBox { background: white; border-radius: 16px; padding: 4px 12px; }"));
    m_language->move(16, 16);
    m_language->adjustSize();
    m_language->raise();
    // The activated signal comes from a choice by the user and not from setCurrentIndex(). That is
    // why retranslate() can set the index without changing the locale again.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        guardData([&] { app().setLocale(m_language->itemData(index).toString()); });
    });

    // Also outside any layout; copyToClipboard() places it relative to the body.
    m_toast = label(body, QStringLiteral("background: #2E7D32; color: white; border-radius: 10px; padding: 10px 16px;"));
    m_toast->hide();

    loadUsers();
    retranslate();
    m_password->setFocus();
    playIntro();
}

// Defined here because the header merely declares HoverLiftButton, and the conversion to
// QPushButton needs the full class.
QPushButton* LoginScreen::loginButton() const { return m_loginButton; }

void LoginScreen::playIntro()
{
    // The content fades in while it rises from 5% of its height below; the language
    // selector fades with it. The effects go once the intro is over.
    TransformFadeEffect* content = transformFade(m_main);
    // The selector is not a child of m_main, so the effect on the content does not reach it and it
    // needs one of its own.
    TransformFadeEffect* selector = transformFade(m_language);
    content->setOpacity(0);
    selector->setOpacity(0);
    const QEasingCurve fade(QEasingCurve::OutQuad);
    const QEasingCurve rise(QEasingCurve::OutCubic);
    // The animation itself runs linearly so that fade and rise can each apply their own curve to
    // the same progress. With a height of 800 the content starts 40 pixels low; at t = 0.5 its
    // opacity is 0.75 and the rest of the way 0.05 * 800 * 0.125 = 5 pixels. The height is read on
    // each step because the page has no final size while it is being constructed.
    auto* intro = animateValue(this, kIntroMs, 0, 1, QEasingCurve::Linear, [=, this](qreal t) {
        content->setOpacity(fade.valueForProgress(t));
        selector->setOpacity(fade.valueForProgress(t));
        content->setOffset(QPointF(0, 0.05 * m_main->height() * (1 - rise.valueForProgress(t))));
    });
    connect(intro, &QAbstractAnimation::finished, this, [this] {
        m_main->setGraphicsEffect(nullptr);
        m_language->setGraphicsEffect(nullptr);
    });
}

// Reads the users and rebuilds the box to match. The rows are added empty and named by
// nameUsers(), the same helper that renames them after a language change.
void LoginScreen::loadUsers()
{
    m_userList = m_store.findUsers(Filter::all());
    m_users->clear();
    for (std::size_t i = 0; i < m_userList.size(); ++i) m_users->addItem(QString());
    nameUsers(m_users, m_userList);
    // With no user the form is replaced by the notice, page 0.
    m_states->setCurrentIndex(m_userList.empty() ? 0 : 1);
}

bool LoginScreen::showsNoUsers() const { return m_states->currentIndex() == 0; }

// Asks for "not a column" instead of "left to right", so any horizontal direction counts as wide.
bool LoginScreen::isWideLayout() const { return m_mainRow->direction() != QBoxLayout::TopToBottom; }

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    RoutePage::resizeEvent(event);
    // A width of 920 still gives two columns, 919 stacks them.
    const bool wide = event->size().width() >= kWideFrom;
    m_mainRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the hero panel gives up its stretch and is limited to 120 pixels, so that the form
    // gets the remaining height. The logo and the feature lines are hidden to fit.
    m_mainRow->setStretch(0, wide ? 5 : 0);
    m_hero->setMaximumHeight(wide ? QWIDGETSIZE_MAX : 120);
    m_heroWelcome->setVisible(true);
    for (QLabel* f : m_features) f->setVisible(wide);
    m_heroLogo->setVisible(wide);
}

// Writes the texts again from the current language and state. It keeps the typed password and the
// selected user, so it can run at any time after the constructor has built the widgets.
void LoginScreen::retranslate()
{
    const StartTexts& s = StartTexts::of();
    const ShellTexts& shell = ShellTexts::of(s);
    m_titleBar->setTitle(s.login());
    m_noUsers->setText(s.couldNotIdentifyUser());
    m_heroTitle->setText(shell.appTitle());
    m_heroWelcome->setText(s.welcomeBack());
    const QString icons[4] = {QStringLiteral("⌨"), QStringLiteral("▦"), QStringLiteral("▤"), QStringLiteral("✔")};
    const QString texts[4] = {s.completePos(), s.inventoryManagement(), s.salesAnalytics(), s.secureReliable()};
    // Icon and text belong together by position in the two arrays.
    for (int i = 0; i < 4; ++i) m_features[i]->setText(icons[i] + QStringLiteral("   ") + texts[i]);
    m_cardTitle->setText(s.login());
    m_cardWelcome->setText(s.welcomeBack());
    m_userLabel->setText(s.user());
    m_passwordLabel->setText(s.password());
    if (m_fieldError->isVisible()) m_fieldError->setText(s.fieldRequired());
    m_loginButton->setLabel(QStringLiteral("⮕  ") + s.login());
    m_help->setText(QStringLiteral("ⓘ ") + s.needHelp());  // the question ends with its own mark
    // Goes by where the panel is heading, not by its visibility: while it closes it is still
    // visible, but the button already offers to open it.
    m_supportToggle->setText(m_supportPanel->property("revealTarget").toBool() ? s.hideContactInfo()
                                                                                : s.contactSupport());
    m_supportTitle->setText(QStringLiteral("🎧  ") + s.supportAvailable());
    // isolated() wraps the address so that its direction does not mix with that of the text around
    // it in a right-to-left language.
    m_emailCard->setText(QStringLiteral("✉  %1\n%2").arg(s.emailSupport(), isolated(supportEmail())));
    m_phoneCard->setText(QStringLiteral("☎  %1\n%2").arg(s.phoneSupport(), isolated(supportPhone())));
    // Relies on the order in which the constructor added the languages: English is 0, Arabic 1.
    m_language->setCurrentIndex(app().isArabic() ? 1 : 0);
    m_language->adjustSize();
    nameUsers(m_users, m_userList);
    // The error text depends on the language too and is rebuilt from the flags.
    refreshError();
}

void LoginScreen::refreshError()
{
    const StartTexts& s = StartTexts::of();
    // A waiting time goes before a wrong password, and that before a missing user. The last text
    // is also set when there is no error, in which case the box is closed or closing.
    if (m_waitSeconds > 0)
        m_errorText->setText(s.tryAgainIn(m_waitSeconds));
    else if (m_wrongPassword)
        m_errorText->setText(s.incorrectPassword());
    else
        m_errorText->setText(s.couldNotIdentifyUser());
    // Comes before reveal(), which takes the height to grow to from the size hint and would
    // otherwise measure the previous message.
    fitWrapped(m_errorText);
    reveal(m_errorBox, m_wrongPassword || m_noUser || m_waitSeconds > 0, kErrorBoxMs);
    // The red field marks a wrong password; during a wait or without a user it keeps the normal
    // look.
    m_password->setStyleSheet(m_wrongPassword ? QStringLiteral("QLineEdit { border: 2px solid %1; background: %2; }")
                                                    .arg(theme::css(theme::kError), theme::css(theme::kError, 0.06))
                                              : QString());
}

// Flag and button change together here: the flag stops login(), the button shows the state.
void LoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_loginButton->setLoading(loading);
}

void LoginScreen::login()
{
    // Guards all callers, so that a second call during the pause does not start a second check.
    if (m_loading) return;
    const bool valid = !m_password->text().isEmpty();
    // Shown or hidden before the user is looked at, so a missing password and a missing user are
    // reported in the same try.
    m_fieldError->setVisible(!valid);
    if (!valid) m_fieldError->setText(CommonTexts::of().fieldRequired());
    const int index = m_users->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_userList.size())) {
        m_noUser = true;
        refreshError();
        return;
    }
    if (!valid) return;
    // Clears the result of the previous try, so its notice closes while the new one is being
    // checked.
    m_wrongPassword = false;
    m_waitSeconds = 0;
    refreshError();
    setLoading(true);
    const QPointer<LoginScreen> self(this);
    // With the page as the timer's context the call is dropped if the page is destroyed during the
    // pause.
    QTimer::singleShot(checkDelayMs(), this, [self] {
        if (self) self->checkPassword();
    });
}

void LoginScreen::checkPassword()
{
    // A database that cannot be written (signing in opens the user's shift) is shown
    // and the form stays usable.
    const bool done = guardData([this] {
        // Read and checked again, because setLoading() does not lock the user box and the
        // selection can change during the pause.
        const int index = m_users->currentIndex();
        if (index < 0 || index >= static_cast<int>(m_userList.size())) {
            setLoading(false);
            return;
        }
        UserHelper& users = m_store;
        const QString username = m_userList[static_cast<size_t>(index)].username;
        // Asked before the password is looked at: while a wait is running, the try ends here
        // without calling authenticateUser().
        const auto wait = users.retryDelay(username);
        if (wait.count() > 0) {
            // Rounded up to whole seconds: 1200 ms gives 2 and 400 ms gives 1. Cutting off would
            // turn 400 ms into 0, which refreshError() takes as no wait at all.
            m_waitSeconds = static_cast<int>(std::ceil(wait.count() / 1000.0));
            m_password->clear();
            setLoading(false);
            refreshError();
            m_password->setFocus();
            return;
        }
        // The user is set in the app before the route changes, so the home screen opens with the
        // user already known. An empty result means the login was refused and falls through to the
        // wrong-password notice.
        if (std::optional<User> user = users.authenticateUser(username, m_password->text())) {
            // The loading state stays: the page is about to leave.
            app().setUser(*user);
            navigator().resetTo(QStringLiteral("/home"));
            return;
        }
        m_password->clear();
        m_wrongPassword = true;
        setLoading(false);
        refreshError();
        m_password->setFocus();
    });
    // Reached with false when the guarded code failed. Without this m_loading would stay set and
    // login() would return at once from then on.
    if (!done) setLoading(false);
}

void LoginScreen::copyToClipboard(const QString& value, const QString& label)
{
    QApplication::clipboard()->setText(value);
    m_toast->setText(StartTexts::of().copiedToClipboard(label));
    // The size has to fit the new text before the position is worked out from it. In a body of
    // 1000 by 700 a toast of 300 by 40 lands at x = 350 and y = 636, centred and 24 pixels above
    // the bottom edge.
    m_toast->adjustSize();
    auto* body = m_toast->parentWidget();
    m_toast->move((body->width() - m_toast->width()) / 2, body->height() - m_toast->height() - 24);
    m_toast->show();
    m_toast->raise();
    QTimer::singleShot(2000, m_toast, &QWidget::hide);
}

}  // namespace korval
