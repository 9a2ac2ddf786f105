/*
 * Signs an administrator in before a catalogue file is imported, while showing which shop the file
 * came from and how much it holds. The first show starts reading the file's header, and a press of
 * the button starts a delayed password check; the two run independently and meet only in the
 * members that refresh turns into what is seen. Every change of state therefore ends in refresh or
 * in leaving the page. An error in m_error takes the place of the file's details and blocks
 * signing in. Success sets the user and then moves on to the preview.
 */
#include "korval_pos/screens/catalogue/import_auth_screen.h"
#include "korval_pos/screens/catalogue/import_preview_screen.h"

#include "korval_pos/l10n/data_management_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/l10n/user_shown_name.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/import_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/error_box.h"
#include "korval_pos/widgets/hover_lift_button.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace korval {

namespace {

QLabel* importAuthLabel(QWidget* parent, const QString& style)
{
    auto* l = new QLabel(parent);
    l->setStyleSheet(style);
    return l;
}

}  // namespace

// Returns a reference to the one shared value, so a caller can change the wait for every later
// check; it starts at 800 milliseconds.
int& ImportAuthScreen::checkDelayMs()
{
    static int ms = 800;
    return ms;
}

// The import service is held by a shared pointer inside the returned function, so it lives as long
// as any copy of the reader does and needs no other owner.
ImportAuthScreen::HeaderReader ImportAuthScreen::headerReaderOver(const Stores& stores)
{
    auto service = std::make_shared<ImportService>(stores);
    return [service](const QString& path, std::function<void(Header)> done) {
        service->getMetadata(path, [done = std::move(done)](MetadataReading reading) {
            done(Header{std::move(reading.metadata), std::move(reading.fault)});
        });
    };
}

// Converts to the clock of this computer before formatting: 22:30 UTC on 5 March 2024 reads
// "2024-03-06 01:30" three hours east of it.
QString ImportAuthScreen::exportDateText(const DateTime& exportedAt)
{
    return exportedAt.toLocal().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

ImportAuthScreen::ImportAuthScreen(AppContext& context, UserHelper& users, HeaderReader readHeader)
    : RoutePage(context), m_store(users), m_readHeader(std::move(readHeader))
{
    setObjectName(QStringLiteral("importAuthScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#importAuthScreen { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, DataManagementTexts::of().importFileTitle(), TitleBar::Options{}, this);
    column->addWidget(m_titleBar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    // This stretch and the equal one after the scroll area share the spare height, which keeps the
    // card in the middle.
    bodyLayout->addStretch(1);
    column->addWidget(body, 1);

    auto* scroll = new QScrollArea(body);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    bodyLayout->addWidget(scroll, 0, Qt::AlignHCenter);
    bodyLayout->addStretch(1);
    m_card = new QWidget(scroll);
    m_card->setObjectName(QStringLiteral("importAuthCard"));
    theme::styleAsCard(m_card, 20);
    scroll->setWidget(m_card);
    auto* c = new QVBoxLayout(m_card);
    c->setContentsMargins(28, 28, 28, 24);
    c->setSpacing(10);

    auto* icon = importAuthLabel(m_card, QStringLiteral("font-size: 30px; color: %1; background: %2; border-radius: 32px;")
                                             .arg(theme::css(theme::kBrand), theme::css(theme::kBrand, 0.1)));
    icon->setText(QStringLiteral("⭳"));
    icon->setFixedSize(64, 64);
    icon->setAlignment(Qt::AlignCenter);
    c->addWidget(icon, 0, Qt::AlignHCenter);
    m_heading = importAuthLabel(m_card, QStringLiteral("font-size: 22px; font-weight: 800;"));
    m_heading->setAlignment(Qt::AlignCenter);
    c->addWidget(m_heading);

    // refresh picks the pages of this stack by number, so the order they are added in is fixed: 0
    // is the ring, 1 the error, 2 the file's details.
    m_state = new QStackedWidget(m_card);
    auto* loading = new QWidget(m_state);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(new ProgressRing(36, 3.5, theme::kBrand, loading), 0, Qt::AlignCenter);
    m_state->addWidget(loading);

    auto* errorBox = new ErrorBox(m_state);
    m_errorText = errorBox->text();
    m_state->addWidget(errorBox);

    auto* info = new QWidget(m_state);
    info->setObjectName(QStringLiteral("importInfoBox"));
    info->setAttribute(Qt::WA_StyledBackground);
    info->setStyleSheet(QStringLiteral("#importInfoBox { background: %1; border-radius: 10px; }").arg(theme::css(theme::kBrand, 0.06)));
    auto* infoColumn = new QVBoxLayout(info);
    m_shopLine = importAuthLabel(info, QString());
    // The shop line carries bold markup; whatever is put into it has to be escaped first, as
    // refresh does.
    m_shopLine->setTextFormat(Qt::RichText);
    m_dateLine = importAuthLabel(info, QString());
    infoColumn->addWidget(m_shopLine);
    infoColumn->addWidget(m_dateLine);
    auto* divider = new QFrame(info);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    infoColumn->addWidget(divider);
    auto* counts = new QHBoxLayout();
    const QString number = QStringLiteral("font-size: 26px; font-weight: 800; color: %1;").arg(theme::css(theme::kBrand));
    const QString caption = QStringLiteral("font-size: 12px; color: rgba(0,0,0,138);");
    // Each pair holds the addresses of two label members, so the loop creates the labels and
    // stores them in the members in one go. Both cells get the same stretch and so equal shares of
    // the width.
    for (auto [count, label] : {std::pair{&m_categoriesCount, &m_categoriesLabel}, std::pair{&m_itemsCount, &m_itemsLabel}}) {
        auto* cell = new QVBoxLayout();
        *count = importAuthLabel(info, number);
        *label = importAuthLabel(info, caption);
        (*count)->setAlignment(Qt::AlignCenter);
        (*label)->setAlignment(Qt::AlignCenter);
        cell->addWidget(*count);
        cell->addWidget(*label);
        counts->addLayout(cell, 1);
    }
    infoColumn->addLayout(counts);
    m_state->addWidget(info);
    c->addWidget(m_state);

    const QString fieldLabel = QStringLiteral("font-size: 12px; font-weight: bold; color: #424242;");
    const QString checkStyle = QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(theme::kError));
    m_userLabel = importAuthLabel(m_card, fieldLabel);
    c->addWidget(m_userLabel);
    m_users = new QComboBox(m_card);
    m_users->setObjectName(QStringLiteral("importUserBox"));
    c->addWidget(m_users);
    m_userError = importAuthLabel(m_card, checkStyle);
    c->addWidget(m_userError);

    m_passwordLabel = importAuthLabel(m_card, fieldLabel);
    c->addWidget(m_passwordLabel);
    auto* passwordRow = new QHBoxLayout();
    m_password = new QLineEdit(m_card);
    m_password->setObjectName(QStringLiteral("importPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    followTextDirection(m_password);
    m_eye = new QToolButton(m_card);
    m_eye->setCursor(Qt::PointingHandCursor);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        // The echo mode itself is the only record of whether the password is hidden; refresh reads
        // it back to choose the eye's sign.
        m_password->setEchoMode(m_password->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        refresh();
    });
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_eye);
    c->addLayout(passwordRow);
    m_passwordError = importAuthLabel(m_card, checkStyle);
    c->addWidget(m_passwordError);
    // Enter is the button: nothing while the button cannot be pressed.
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (m_authenticate->isEnabled()) authenticate();
    });

    m_authenticate = new HoverLiftButton(m_card);
    m_authenticate->setObjectName(QStringLiteral("importAuthenticateButton"));
    connect(m_authenticate, &QPushButton::clicked, this, &ImportAuthScreen::authenticate);
    c->addSpacing(6);
    c->addWidget(m_authenticate);
    auto* cancel = new QPushButton(m_card);
    cancel->setObjectName(QStringLiteral("importCancelButton"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-weight: bold; }").arg(theme::css(theme::kBrand)));
    connect(cancel, &QPushButton::clicked, this, &ImportAuthScreen::cancel);
    // Kept as a plain QWidget pointer. retranslate casts it back to QPushButton, which holds only
    // as long as a push button is stored here.
    m_cancel = cancel;
    c->addWidget(cancel, 0, Qt::AlignHCenter);

    // When the users cannot be read the list stays empty, the box has no current entry, and
    // authenticate stops at the missing user.
    guardData([this] { m_userList = m_store.findUsers(Filter::all()); });
    // The entries are added blank and named by nameUsers. Entry i stands for m_userList[i], so the
    // box must not be sorted or filtered on its own.
    for (std::size_t i = 0; i < m_userList.size(); ++i) m_users->addItem(QString());
    // Connected after the filling, because the first entry added becomes current and would
    // otherwise call refresh while the page is still being built.
    connect(m_users, &QComboBox::currentIndexChanged, this, [this](int) { refresh(); });

    // Needs every widget above: it words them and then runs refresh, which touches nearly all of
    // them.
    retranslate();
    m_password->setFocus();
}

QWidget* ImportAuthScreen::cancelButton() const { return m_cancel; }

void ImportAuthScreen::showEvent(QShowEvent* event)
{
    RoutePage::showEvent(event);
    // A page can be shown more than once; the flag keeps the header from being read again each
    // time.
    if (!m_headerAsked) {
        m_headerAsked = true;
        // After the first frame, as the screen is already drawn.
        const QPointer<ImportAuthScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->readHeader();
        });
    }
}

// Ends in one of two states, details or error, and clears m_loading in both; otherwise the ring
// would turn for ever.
void ImportAuthScreen::readHeader()
{
    const std::optional<QString> path = app().pendingImportFile();
    if (!path) {
        // The error is kept as a function and not as text, so refresh words it anew after a change
        // of language.
        m_error = [] { return ImportPreviewScreen::faultText(CatalogueFault{CatalogueFault::Kind::NoFileGiven}); };
        m_loading = false;
        refresh();
        return;
    }
    const QPointer<ImportAuthScreen> self(this);
    m_readHeader(*path, [self](Header header) {
        // The reader may answer after the page has been closed.
        if (!self) return;
        // Details win when they are present. Without them the reader's fault is shown, and if it
        // gave none either, the file counts as unreadable.
        if (header.metadata)
            self->m_metadata = std::move(header.metadata);
        else
            self->m_error = [fault = header.fault.value_or(CatalogueFault{CatalogueFault::Kind::FileUnreadable})] {
                return ImportPreviewScreen::faultText(fault);
            };
        self->m_loading = false;
        self->refresh();
    });
}

// Checks the form first and starts the password check only when a user and a password are there. A
// header that is still loading does not stop it, but an error does.
void ImportAuthScreen::authenticate()
{
    if (m_authenticating || m_error) return;
    // From the first press on, refresh may complain about empty fields; before that the form stays
    // quiet.
    m_showChecks = true;
    // The wait and the wrong-password mark belong to the previous attempt and are cleared before
    // the new one is judged.
    m_waitSeconds = 0;
    const int index = m_users->currentIndex();
    // The index is -1 when nothing is selected, so both ends are checked before it is used on the
    // list.
    const bool userChosen = index >= 0 && index < static_cast<int>(m_userList.size());
    const bool passwordGiven = !m_password->text().isEmpty();
    m_wrongPassword = false;
    refresh();
    if (!userChosen || !passwordGiven) return;
    // Blocks a second attempt during the delay; the refresh after it shows the button as busy.
    m_authenticating = true;
    refresh();
    const QPointer<ImportAuthScreen> self(this);
    // The password is checked only if this page is still the top one when the delay ends, so a
    // user who has cancelled meanwhile is not signed in afterwards.
    QTimer::singleShot(checkDelayMs(), this, [self] {
        if (self && self->navigator().isTop(self)) self->checkPassword();
    });
}

// Asks the store for the user's waiting time and tries the password only when it is zero. The time
// is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2 and 1 ms gives 1, so a
// running wait never reads as none, while 0 stays 0.
void ImportAuthScreen::checkPassword()
{
    // Read again and not carried over from authenticate, because the delay lies between the two.
    const int index = m_users->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_userList.size())) {
        m_authenticating = false;
        refresh();
        return;
    }
    const User chosen = m_userList[static_cast<size_t>(index)];
    std::optional<User> user;
    std::chrono::milliseconds wait{0};
    const bool read = guardData([&] {
        wait = m_store.retryDelay(chosen.username);
        if (wait.count() == 0) user = m_store.authenticateUser(chosen.username, m_password->text());
    });
    // Cleared before the results are looked at, so every way out below leaves the button usable
    // again unless an error blocks it.
    m_authenticating = false;
    if (!read) {
        refresh();
        return;
    }
    // Too many failures for this user: the password is not even checked yet.
    m_waitSeconds = static_cast<int>((wait.count() + 999) / 1000);
    // Reached after a wrong password and also during a waiting time. Both set the same mark;
    // refresh shows the seconds first if there are any.
    if (!user) {
        m_password->clear();
        m_wrongPassword = true;
        refresh();
        m_password->setFocus();
        return;
    }
    // The password was right but the role is not enough. The user is never set in the app, and
    // since nothing here clears m_error, the page stays blocked until it is left.
    if (!roles::isAdministrator(*user)) {
        m_error = [] { return DataManagementTexts::of().onlyAdministratorsImport(); };
        refresh();
        return;
    }
    // The user has to be set before the move, because the preview route admits only someone signed
    // in. If setting fails, the page stays where it is.
    if (!guardData([&] { app().setUser(*user); })) {
        refresh();
        return;
    }
    // Replaces this page and does not stack on it, so going back from the preview does not return
    // to the sign-in.
    navigator().replace(QStringLiteral("/import-preview"));
}

void ImportAuthScreen::cancel()
{
    // Forgotten before leaving, so the page that comes next no longer finds a file waiting.
    app().clearPendingImportFile();
    // Started with the file, the start page lies below and goes on from where it waited;
    // with nothing below, a new start decides where to go.
    if (navigator().canPop())
        navigator().pop();
    else
        navigator().resetTo(QStringLiteral("/"));
}

// The one place where the state members become visible. It changes none of them, so it can be
// called at any time after the constructor has made the widgets.
void ImportAuthScreen::refresh()
{
    const DataManagementTexts& s = DataManagementTexts::of();
    // Loading is tested before the error, so the ring stays until the header has been answered.
    if (m_loading)
        m_state->setCurrentIndex(0);
    else if (m_error)
        m_state->setCurrentIndex(1);
    else
        m_state->setCurrentIndex(2);
    m_errorText->setText(m_error ? m_error() : QString());
    if (m_metadata) {
        // The name goes into a rich text label: "Tea & Co" has to become "Tea &amp; Co", and a "<"
        // in a name must not start a tag.
        const QString shop = m_metadata->shopName.toHtmlEscaped();
        m_shopLine->setText(QStringLiteral("%1: <b>%2</b>").arg(s.exportedFrom().toHtmlEscaped(), shop));
        m_shopLine->setToolTip(m_metadata->shopName);
        // The date is isolated so that its digits keep their order inside a right-to-left line.
        m_dateLine->setText(s.exportedOn() + QStringLiteral(": ") + isolated(exportDateText(m_metadata->exportedAt)));
        m_categoriesCount->setText(QString::number(m_metadata->categoriesCount));
        m_itemsCount->setText(QString::number(m_metadata->itemsCount));
    }
    m_categoriesLabel->setText(s.catalogueCategories());
    m_itemsLabel->setText(s.catalogueItems());
    const int index = m_users->currentIndex();
    const bool userChosen = index >= 0 && index < static_cast<int>(m_userList.size());
    m_userError->setText(s.pleaseSelectUser());
    m_userError->setVisible(m_showChecks && !userChosen);
    // The most specific reason wins: a running wait, then a wrong password, then an empty field.
    if (m_waitSeconds > 0)
        m_passwordError->setText(StartTexts::of().tryAgainIn(m_waitSeconds));
    else if (m_wrongPassword)
        m_passwordError->setText(s.importIncorrectPassword());
    else
        m_passwordError->setText(s.passwordRequired());
    // The field is emptied after a failed try, so the wrong-password mark is enough by itself to
    // keep the message up.
    m_passwordError->setVisible(m_wrongPassword || (m_showChecks && m_password->text().isEmpty()));
    // The eye is open while the text is hidden.
    m_eye->setText(m_password->echoMode() == QLineEdit::Password ? QStringLiteral("👁") : QStringLiteral("◡"));
    m_authenticate->setLoading(m_authenticating);
    m_authenticate->setEnabled(!m_authenticating && !m_error);
    // Messages that appear or vanish change the height the card asks for, so the size is worked
    // out last.
    fitCard();
}

// Words the fixed labels here and leaves everything that depends on state to refresh, which it
// calls at the end.
void ImportAuthScreen::retranslate()
{
    const DataManagementTexts& s = DataManagementTexts::of();
    m_titleBar->setTitle(s.importFileTitle());
    m_heading->setText(s.authenticateToImport());
    m_userLabel->setText(s.user());
    m_passwordLabel->setText(s.password());
    m_authenticate->setLabel(s.authenticate());
    static_cast<QPushButton*>(m_cancel)->setText(s.cancel());
    nameUsers();
    refresh();
}

// Stops at the shorter of box and list, and relies on both having the same order.
void ImportAuthScreen::nameUsers()
{
    for (int i = 0; i < m_users->count() && i < static_cast<int>(m_userList.size()); ++i)
        m_users->setItemText(i, shownUserName(m_userList[static_cast<std::size_t>(i)]));
}

void ImportAuthScreen::resizeEvent(QResizeEvent* event)
{
    RoutePage::resizeEvent(event);
    fitCard();
}

// Above the kWideFrom width the card is 500 wide, otherwise 90 % of the page: a page 400 wide
// gives 360. The height limit works the same way, so on a page 700 high a card asking for 800 gets
// 560 and scrolls.
void ImportAuthScreen::fitCard()
{
    const int width = this->width() > kWideFrom ? 500 : static_cast<int>(this->width() * 0.9);
    m_scroll->setFixedWidth(width);
    // As tall as the card, up to 80 % of the screen; beyond that the card scrolls.
    m_scroll->setFixedHeight(std::min(m_card->sizeHint().height() + 2, static_cast<int>(height() * 0.8)));
}

}  // namespace korval
