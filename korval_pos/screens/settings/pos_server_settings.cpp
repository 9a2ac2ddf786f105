/*
 * Shows whether the server for other terminals is running, switches it on or off, and lets the
 * user approve, reject or revoke linked terminals. rebuild() draws the cards from the app state,
 * the server and m_address, and ends in buildRows(). The terminals reach m_listed through
 * refreshTerminals() or the timer's followTerminals(), and buildRows() draws from that list
 * without reading the store. Approving, rejecting and revoking go through report(), which shows a
 * failure and reads the list again. Only after a successful reject or revoke are the device's
 * sockets closed.
 */
#include "korval_pos/screens/settings/pos_server_settings.h"

#include "korval_pos/l10n/lan_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/lan_discovery_service.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

const QColor kPosServerGreen{0x2E, 0x7D, 0x32};
const QColor kPosServerGrey{0x75, 0x75, 0x75};
const QColor kPosServerAmber{0xB2, 0x6A, 0x00};
// Two separate roles: the first allows the server switch, approving and rejecting, the second
// allows revoking.
const QString kPosServerApproveRole = QStringLiteral("settingsManage");
const QString kPosServerRevokeRole = QStringLiteral("posManage");

QWidget* posServerCard(QWidget* parent, const QString& name, QHBoxLayout*& row)
{
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    theme::styleAsCard(card, 12);
    row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    return card;
}

QLabel* posServerIcon(const QString& glyph, QWidget* parent)
{
    auto* icon = new QLabel(glyph, parent);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// Draws the glyph in the full colour on a 15 % tint of it. The whole style sheet is replaced, so
// rebuild() can call this again and again with another colour.
void posServerTint(QLabel* icon, const QColor& colour)
{
    icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 20px;")
                            .arg(theme::css(colour, 0.15), theme::css(colour)));
}

QToolButton* posServerRefresh(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The style's own picture: the shop's font has no glyph for a refresh arrow, and the
    // button drew as an empty spot.
    button->setIcon(button->style()->standardIcon(QStyle::SP_BrowserReload));
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
    return button;
}

// A device's name of any length: cut to the room it has, whole on hover, so that a
// long one never pushes the row's actions off the page.
class PosServerName final : public QLabel {
public:
    PosServerName(const QString& name, QWidget* parent) : QLabel(name, parent), m_name(name)
    {
        setToolTip(name);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Measured from m_name, not from the text on show: once cut, the label would otherwise ask
    // only for the short width and not grow back when there is room.
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        size.setWidth(fontMetrics().horizontalAdvance(m_name) + 2 * margin() + 4);
        return size;
    }
    // The label may shrink to the width of four capital Ms, or to the whole name if that is
    // narrower, so a short name is not forced wider than it needs.
    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        size.setWidth(std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("MMMM"))));
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from the full name each time, so widening the row brings letters back. The text is
        // set only when it differs, because setText() can start another round of layout.
        const QString shown = fontMetrics().elidedText(m_name, Qt::ElideRight, contentsRect().width());
        if (shown != text()) setText(shown);
    }

private:
    QString m_name;
};

// A single arg() fills every %1 in look, so the outlined form gets its colour for both text and
// border. look is filled before it goes into the outer sheet, which then has just one place left
// to fill.
QPushButton* posServerAction(const QString& name, const QString& text, const QColor& colour, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    const QString look = filled ? QStringLiteral("background: %1; color: white; border: none;")
                                : QStringLiteral("background: white; color: %1; border: 1px solid %1;");
    button->setStyleSheet(QStringLiteral("QPushButton { %1 border-radius: 8px; padding: 0 14px; font-weight: 600; }"
                                         " QPushButton:disabled { background: #EEEEEE; color: #9E9E9E; border: 1px solid #E0E0E0; }")
                              .arg(look.arg(theme::css(colour))));
    return button;
}

}  // namespace

// One source shared by all instances; assigning to the returned reference replaces it for later
// lookups. An empty optional means that no address was found.
std::function<std::optional<QString>()>& PosServerSettings::addressSource()
{
    static std::function<std::optional<QString>()> source = [] { return LanDiscoveryService::getLocalIp(); };
    return source;
}

PosServerSettings::PosServerSettings(AppProvider& app, ModalHost& modals, const Stores& stores,
                                     PrimaryServerService& server, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_modals(modals),
      m_terminals(stores.posTerminals),
      m_approvals(stores.database),
      m_server(server)
{
    setObjectName(QStringLiteral("posServerSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    addScrollingBody(this, body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    QHBoxLayout* row = nullptr;
    column->addWidget(posServerCard(body, QStringLiteral("posServerStatus"), row));
    // The layout is installed on the card, so its parentWidget() is the card just created, which
    // the labels need as their parent.
    QWidget* statusCard = row->parentWidget();
    m_statusIcon = posServerIcon(QString(), statusCard);
    row->addWidget(m_statusIcon, 0, Qt::AlignTop);
    auto* statusTexts = new QVBoxLayout;
    m_statusTitle = new QLabel(statusCard);
    m_statusTitle->setObjectName(QStringLiteral("serverState"));
    m_statusLine = new QLabel(statusCard);
    m_statusLine->setObjectName(QStringLiteral("serverAddress"));
    m_startFailure = new QLabel(statusCard);
    m_startFailure->setObjectName(QStringLiteral("serverStartFailure"));
    m_startFailure->setWordWrap(true);
    m_startFailure->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    for (QLabel* label : {m_statusTitle, m_statusLine, m_startFailure}) statusTexts->addWidget(label);
    row->addLayout(statusTexts, 1);
    m_refreshAddress = posServerRefresh(statusCard, QStringLiteral("refreshAddress"));
    connect(m_refreshAddress, &QToolButton::clicked, this, &PosServerSettings::refreshAddress);
    row->addWidget(m_refreshAddress, 0, Qt::AlignTop);

    column->addWidget(posServerCard(body, QStringLiteral("posServerSwitchCard"), row));
    QWidget* switchCard = row->parentWidget();
    QLabel* switchIcon = posServerIcon(QStringLiteral("🖧"), switchCard);
    posServerTint(switchIcon, theme::kBrand);
    row->addWidget(switchIcon);
    auto* switchTexts = new QVBoxLayout;
    m_switchTitle = new QLabel(switchCard);
    m_switchTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_switchNote = new QLabel(switchCard);
    m_switchNote->setWordWrap(true);
    m_switchNote->setStyleSheet(QStringLiteral("color: #616161;"));
    switchTexts->addWidget(m_switchTitle);
    switchTexts->addWidget(m_switchNote);
    row->addLayout(switchTexts, 1);
    m_switch = new SettingsSwitch(switchCard);
    m_switch->setObjectName(QStringLiteral("posServerEnabled"));
    m_switch->setCheckable(true);
    // clicked comes from the user, not from setChecked(), so the setChecked() in rebuild() does
    // not lead back here and store the setting again.
    connect(m_switch, &SettingsSwitch::clicked, this, [this](bool on) {
        m_app.setPosServerEnabled(on);
        rebuild();  // also when nothing notifies: the switch shows what is stored
    });
    row->addWidget(m_switch);

    auto* devicesCard = new QWidget(body);
    devicesCard->setObjectName(QStringLiteral("posServerDevices"));
    theme::styleAsCard(devicesCard, 12);
    auto* devicesColumn = new QVBoxLayout(devicesCard);
    devicesColumn->setContentsMargins(16, 16, 16, 16);
    auto* devicesHead = new QHBoxLayout;
    QLabel* devicesIcon = posServerIcon(QStringLiteral("🖳"), devicesCard);
    posServerTint(devicesIcon, theme::kBrand);
    devicesHead->addWidget(devicesIcon);
    m_devicesTitle = new QLabel(devicesCard);
    m_devicesTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    devicesHead->addWidget(m_devicesTitle, 1);
    m_refreshTerminals = posServerRefresh(devicesCard, QStringLiteral("refreshTerminals"));
    connect(m_refreshTerminals, &QToolButton::clicked, this, &PosServerSettings::refreshTerminals);
    devicesHead->addWidget(m_refreshTerminals);
    devicesColumn->addLayout(devicesHead);
    m_listNotice = new QLabel(devicesCard);
    m_listNotice->setObjectName(QStringLiteral("terminalsNotice"));
    m_listNotice->setAlignment(Qt::AlignCenter);
    m_listNotice->setMinimumHeight(48);
    devicesColumn->addWidget(m_listNotice);
    m_rows = new QWidget(devicesCard);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    devicesColumn->addWidget(m_rows);
    column->addWidget(devicesCard);

    column->addWidget(posServerCard(body, QStringLiteral("posServerInfo"), row));
    QWidget* infoCard = row->parentWidget();
    QLabel* infoIcon = posServerIcon(QStringLiteral("ⓘ"), infoCard);
    posServerTint(infoIcon, theme::kBrand);
    row->addWidget(infoIcon, 0, Qt::AlignTop);
    m_info = new QLabel(infoCard);
    m_info->setWordWrap(true);
    row->addWidget(m_info, 1);
    column->addStretch(1);

    connect(&m_app, &AppProvider::changed, this, &PosServerSettings::rebuild);
    rebuild();
    // The lookup waits for the event loop, so the page can be built without it and shows "..." for
    // the address until then. As the page is the context object, the call is dropped if the page
    // is destroyed first.
    QTimer::singleShot(0, this, &PosServerSettings::refreshAddress);
    refreshTerminals();
    // The timer keeps running while the page is hidden; followTerminals() then returns without
    // reading the store.
    m_follow = new QTimer(this);
    m_follow->setInterval(kFollowMs);
    connect(m_follow, &QTimer::timeout, this, &PosServerSettings::followTerminals);
    m_follow->start();
}

// Without a source, or when the source finds nothing, m_address becomes empty and rebuild() falls
// back to "...".
void PosServerSettings::refreshAddress()
{
    m_address = addressSource() ? addressSource()() : std::nullopt;
    rebuild();
}

// Draws from current state and stores nothing, so the change signal, the switch and the address
// button can all call it in any order.
void PosServerSettings::rebuild()
{
    const LanTexts& s = LanTexts::of();
    const bool running = m_server.isListening();
    m_statusIcon->setText(running ? QStringLiteral("☁") : QStringLiteral("⊘"));
    posServerTint(m_statusIcon, running ? kPosServerGreen : kPosServerGrey);
    m_statusTitle->setText(running ? s.serverRunning() : s.serverStopped());
    m_statusTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;")
                                     .arg(theme::css(running ? kPosServerGreen : kPosServerGrey)));
    // With no address and port 8080 this gives "...:8080"; it is shown only while the server
    // listens.
    const QString where = m_address.value_or(QStringLiteral("...")) + QLatin1Char(':') + QString::number(m_server.boundPort());
    m_statusLine->setText(running ? s.listeningOn() + isolated(where) : s.terminalsCannotReach());
    // The switch asked for a server that is not there: say why.
    const auto& failure = m_server.startFailure();
    // Three conditions have to hold, so a server that was switched off on purpose shows no error
    // even if a reason is still recorded. The last one also guards the *failure below.
    const bool failed = !running && m_app.posServerEnabled() && failure.has_value();
    m_startFailure->setText(failed ? s.serverStartFailed() + isolated(*failure) : QString());
    m_startFailure->setVisible(failed);
    m_refreshAddress->setToolTip(s.refreshIp());

    m_switchTitle->setText(s.allowTerminals());
    m_switchNote->setText(s.serverSwitchNote());
    m_switch->setChecked(m_app.posServerEnabled());
    m_switch->setEnabled(m_app.hasAnyRole({kPosServerApproveRole}));

    m_devicesTitle->setText(s.linkedDevices());
    m_refreshTerminals->setToolTip(s.refreshDevices());
    m_info->setText(s.serverInfo());
    // The rows belong to the redraw because their captions depend on the language and their
    // buttons on the user's roles.
    buildRows();
}

// Works on the list returned by the store and writes nothing back: an expired link is marked as
// ended only in this result. A failed read throws, and both callers catch it.
std::vector<PosLinkApprovals::Listed> PosServerSettings::readTerminals() const
{
    std::vector<PosLinkApprovals::Listed> listed = m_approvals.listTerminals();
    const DateTime now = DateTime::now();
    // A link unanswered past its life has expired, whether or not the store has marked
    // it yet; links never approved leave the list a while after they ended.
    std::erase_if(listed, [&](PosLinkApprovals::Listed& entry) {
        PosTerminal& terminal = entry.terminal;
        // Example with an assumed life of 10 minutes: a link registered at 10:00 and still pending
        // at 10:10 is listed as ended at 10:10, however late it is read.
        const DateTime lifeEnd = terminal.registeredAt.addMs(PosLinkApprovals::kPendingLifeMs);
        if (entry.pending && !terminal.revokedAt && now >= lifeEnd) {
            entry.pending = false;
            terminal.revokedAt = lifeEnd;
        }
        // The end time alone decides here, with a minute of tolerance. If the life ended at 10:10,
        // an end up to 10:11:00 counts as never approved; a terminal revoked later than that stays
        // in the list as revoked.
        const bool neverApproved = terminal.revokedAt && *terminal.revokedAt <= lifeEnd.addMs(60 * 1000);
        // The test on neverApproved comes first because it is true only when revokedAt is set,
        // which the dereference needs.
        return neverApproved && now >= terminal.revokedAt->addMs(kEndedLinkShownMs);
    });
    return listed;
}

// The quiet counterpart of refreshTerminals(): a failed read leaves the rows and the notice as
// they are, and nothing is read while the page is out of view.
void PosServerSettings::followTerminals()
{
    if (!isVisible()) return;
    std::vector<PosLinkApprovals::Listed> listed;
    try {
        listed = readTerminals();
    } catch (const std::exception&) {
        return;  // the next round, or the button, tries again
    }
    // revokedAt is compared only as set or not, because the row shows the revoked state and not
    // its time.
    const auto sameRow = [](const PosLinkApprovals::Listed& a, const PosLinkApprovals::Listed& b) {
        return a.terminal.id == b.terminal.id && a.pending == b.pending && a.terminal.nickname == b.terminal.nickname &&
               a.terminal.revokedAt.has_value() == b.terminal.revokedAt.has_value() &&
               a.terminal.lastSeenAt == b.terminal.lastSeenAt;
    };
    // Unchanged rows stay as they are: a button under the pointer keeps its place.
    if (!m_readFailed && std::equal(listed.begin(), listed.end(), m_listed.begin(), m_listed.end(), sameRow)) return;
    // After a failed read this is reached even if the lists are equal: m_listed was cleared then,
    // so an empty result would match it, yet the failure notice still has to give way to the one
    // for no devices.
    m_listed = std::move(listed);
    m_readFailed = false;
    buildRows();
}

// Unlike the timer's round, a failure here clears the list, so no buttons remain for rows that
// could not be confirmed, and the empty list makes the failure notice visible.
void PosServerSettings::refreshTerminals()
{
    try {
        m_listed = readTerminals();
        m_readFailed = false;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[PosServerSettings] reading the terminals failed: ") + QString::fromUtf8(e.what()));
        m_listed.clear();
        m_readFailed = true;
    }
    buildRows();
}

void PosServerSettings::buildRows()
{
    const LanTexts& s = LanTexts::of();
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        // Later: the click that led here may come from a button of this row.
        if (QWidget* w = item->widget()) {
            // The old row stays a child of m_rows until the event loop deletes it, so for a while
            // two rows can carry the same terminal id. This mark lets row() skip the outgoing one.
            w->setProperty("dropped", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const PosLinkApprovals::Listed& listed : m_listed) m_rowsLayout->addWidget(terminalRow(listed));
    // One label serves both cases. refreshTerminals() clears the list when it fails, so the
    // visibility test below covers the failure text too.
    m_listNotice->setText(m_readFailed ? s.devicesLoadFailed() : s.noLinkedDevices());
    m_listNotice->setStyleSheet(m_readFailed ? QStringLiteral("color: %1;").arg(theme::css(theme::kError))
                                             : QStringLiteral("color: #757575;"));
    m_listNotice->setVisible(m_listed.empty());
}

// Draws one of three states: revoked is grey without buttons, pending is amber with the code,
// approve and reject, and anything else is green with revoke. Buttons the user's roles do not
// allow are shown disabled.
QWidget* PosServerSettings::terminalRow(const PosLinkApprovals::Listed& listed)
{
    const LanTexts& s = LanTexts::of();
    const PosTerminal& terminal = listed.terminal;
    const QString id = terminal.id.value_or(QString());
    auto* rowWidget = new QWidget(m_rows);
    rowWidget->setObjectName(QStringLiteral("terminalRow"));
    rowWidget->setProperty("terminalId", id);
    rowWidget->setAttribute(Qt::WA_StyledBackground);
    rowWidget->setStyleSheet(QStringLiteral("#terminalRow { background: #FAFAFA; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    auto* nickname = new PosServerName(terminal.nickname, rowWidget);
    nickname->setObjectName(QStringLiteral("nickname"));
    nickname->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(nickname);

    const bool revoked = terminal.revokedAt.has_value();
    // Revoked wins over pending, so an ended link does not offer approval even if it is still
    // marked as pending.
    const bool pending = listed.pending && !revoked;
    const QColor colour = revoked ? kPosServerGrey : pending ? kPosServerAmber : kPosServerGreen;
    auto* badge = new QLabel(revoked ? s.revokedBadge() : pending ? s.pendingBadge() : s.activeDeviceBadge(), rowWidget);
    badge->setObjectName(QStringLiteral("badge"));
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(theme::css(colour, 0.15), theme::css(colour)));
    head->addWidget(badge);
    if (pending) {
        // The code the device shows, so the owner approves the one in front of them.
        auto* code = new QLabel(s.linkCodeLabel() + isolated(listed.code), rowWidget);
        code->setObjectName(QStringLiteral("linkCode"));
        code->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        head->addWidget(code);
    }
    head->addStretch(1);
    texts->addLayout(head);
    // The time is converted to local time for display; a terminal that has not been seen yet gets
    // a dash.
    const QString seen = terminal.lastSeenAt
                             ? terminal.lastSeenAt->toLocal().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : QStringLiteral("—");
    auto* lastSeen = new QLabel(s.lastSeen() + QStringLiteral(": ") + isolated(seen), rowWidget);
    lastSeen->setObjectName(QStringLiteral("lastSeen"));
    lastSeen->setStyleSheet(QStringLiteral("color: #757575;"));
    texts->addWidget(lastSeen);
    row->addLayout(texts, 1);

    if (pending) {
        const bool allowed = m_app.hasAnyRole({kPosServerApproveRole});
        auto* approve = posServerAction(QStringLiteral("approveLink"), s.approveLink(), kPosServerGreen, true, rowWidget);
        auto* reject = posServerAction(QStringLiteral("rejectLink"), s.rejectLink(), theme::kError, false, rowWidget);
        for (QPushButton* b : {approve, reject}) {
            b->setEnabled(allowed);
            row->addWidget(b);
        }
        // The id is captured by value because listed refers into m_listed, which the next read
        // replaces while the button may still exist.
        connect(approve, &QPushButton::clicked, this, [this, id] { this->approve(id, true); });
        connect(reject, &QPushButton::clicked, this, [this, id] { this->approve(id, false); });
    } else if (!revoked) {
        auto* revoke = posServerAction(QStringLiteral("revokeDevice"), QStringLiteral("⊘  ") + s.revokeDevice(), theme::kError,
                                       false, rowWidget);
        revoke->setEnabled(m_app.hasAnyRole({kPosServerRevokeRole}));
        // The whole terminal is copied, since the question needs its nickname and the write its
        // id.
        connect(revoke, &QPushButton::clicked, this, [this, terminal] { confirmRevoke(terminal); });
        row->addWidget(revoke);
    }
    return rowWidget;
}

// Finds the row now on show for an id, passing over rows waiting for deletion; gives null when
// there is none.
QWidget* PosServerSettings::row(const QString& terminalId) const
{
    for (QWidget* w : m_rows->findChildren<QWidget*>(QStringLiteral("terminalRow"), Qt::FindDirectChildrenOnly))
        if (w->property("terminalId").toString() == terminalId && !w->property("dropped").toBool()) return w;
    return nullptr;
}

// Brings three kinds of failure into one message: a refusal returned by write, an exception, and a
// success that changed no record. Returns true only if something was really written, which the
// callers use to decide about closing sockets.
bool PosServerSettings::report(const std::function<Outcome<int>()>& write)
{
    Outcome<int> outcome = Refusal{RefusalCode::RecordMissing};
    try {
        outcome = write();
        // A count of 0 means the terminal was not there to change, for example because it was
        // removed in the meantime, so it is reported as a missing record.
        if (outcome && *outcome == 0) outcome = Refusal{RefusalCode::RecordMissing};
    } catch (const std::exception& e) {
        outcome = Refusal{RefusalCode::SaveFailed, {QString::fromUtf8(e.what())}};
    }
    if (!outcome) FloatingMessage::show(this, refusalText(outcome.refusal()), FloatingMessage::Kind::Error);
    refreshTerminals();  // what is stored, whether or not the write went through
    return outcome.has_value();
}

void PosServerSettings::approve(const QString& terminalId, bool accept)
{
    const User actor = m_app.user().value_or(User{});
    const bool done = report([&]() -> Outcome<int> {
        return accept ? m_approvals.approve(actor, terminalId) : m_approvals.reject(actor, terminalId);
    });
    // A rejected device keeps no open socket.
    if (done && !accept) m_server.closeDeviceSockets(terminalId);
}

void PosServerSettings::confirmRevoke(const PosTerminal& terminal)
{
    const LanTexts& s = LanTexts::of();
    // Copied before the dialog opens: the timer may rebuild the rows while the question is on
    // screen, and the terminal passed in belongs to the clicked button's handler.
    const QString id = terminal.id.value_or(QString());
    const QPointer<PosServerSettings> self(this);
    m_modals.open(new ConfirmDialog(s.revokeDevice(), s.revokeQuestionStart() + isolated(terminal.nickname) + s.revokeQuestionEnd(),
                                    s.revokeDevice()),
                  [self, id](const QVariant& result) {
                      if (!self || !result.toBool()) return;
                      // The user is read when the answer arrives, not when the question was asked,
                      // so the write is made in the name of whoever is signed in at that moment.
                      const User actor = self->m_app.user().value_or(User{});
                      if (self->report([&] { return self->m_terminals.revokeTerminal(actor, id); }))
                          self->m_server.closeDeviceSockets(id);
                  });
}

}  // namespace korval
