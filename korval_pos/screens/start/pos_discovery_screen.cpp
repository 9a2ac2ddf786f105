/*
 * Searches the local network for primary terminals and lists them so that the user can link this
 * device to one. startScan() takes the local address, has the discovery service try the addresses
 * derived from it and passes each answer to add(); an address typed by hand goes the same way
 * after a single probe. A click on a tile runs pick(), which stores the chosen host and moves on
 * to the confirmation route. m_found holds the results and the tiles are rebuilt from it, while
 * refreshState() derives the texts, the progress bar and the rescan button from the scan flags.
 */
#include "korval_pos/screens/start/pos_discovery_screen.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/lan/lan_discovery_service.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/start/gradient_page.h"
#include "korval_pos/widgets/start/pos_manual_ip_dialog.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

// Shared by all pages and returned by reference, so the address lookup and the port can be
// replaced before a page is created. The lookup is used as early as the constructor, through
// startScan().
PosDiscoveryScreen::Network& PosDiscoveryScreen::network()
{
    static Network n{.localIp = [] { return LanDiscoveryService::getLocalIp(); }};
    return n;
}

PosDiscoveryScreen::PosDiscoveryScreen(AppContext& context, PosTerminalApiClient& client)
    : RoutePage(context), m_client(client), m_discovery(new LanDiscoveryService(this))
{
    QWidget* body = buildGradientPage(*this, QStringLiteral("posDiscoveryBody"), false);
    auto* outer = new QHBoxLayout(body);
    auto* content = new QWidget(body);
    content->setMaximumWidth(720);
    outer->addWidget(content);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(24, 24, 24, 24);
    c->setSpacing(12);

    auto* icon = new QLabel(QStringLiteral("🖧"), content);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 48px; color: %1;").arg(theme::css(theme::kPrimary)));
    c->addWidget(icon);
    m_title = new QLabel(content);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    c->addWidget(m_title);
    m_subtitle = new QLabel(content);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: rgba(0,0,0,138);"));
    c->addWidget(m_subtitle);
    m_progress = new QProgressBar(content);
    // A range from 0 to 0 makes the bar show ongoing work without a percentage, as refreshState()
    // has no progress to report.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    c->addWidget(m_progress);

    m_listHost = new QWidget(content);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 8, 0, 8);
    m_list->setSpacing(8);
    m_empty = new QLabel(m_listHost);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("font-size: 15px; color: rgba(0,0,0,120); padding: 32px;"));
    m_list->addWidget(m_empty);
    // Takes up the free height below the tiles, which rebuildList() inserts in front of the empty
    // notice and this stretch.
    m_list->addStretch(1);
    c->addWidget(m_listHost, 1);

    auto* actions = new QHBoxLayout();
    m_rescan = new QPushButton(content);
    m_manual = new QPushButton(content);
    m_primaryMode = new QPushButton(content);
    for (QPushButton* b : {m_rescan, m_manual}) {
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 12px;"
                                        " padding: 0 16px; font-weight: 600; } QPushButton:disabled { color: #9E9E9E; }")
                             .arg(theme::css(theme::kBrand), theme::css(theme::kPrimary, 0.5)));
    }
    m_primaryMode->setFlat(true);
    m_primaryMode->setMinimumHeight(44);
    m_primaryMode->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 12px; }").arg(theme::css(theme::kBrand)));
    actions->addWidget(m_rescan);
    actions->addWidget(m_manual);
    actions->addStretch(1);
    actions->addWidget(m_primaryMode);
    c->addLayout(actions);

    connect(m_rescan, &QPushButton::clicked, this, &PosDiscoveryScreen::startScan);
    connect(m_manual, &QPushButton::clicked, this, &PosDiscoveryScreen::manualEntry);
    connect(m_primaryMode, &QPushButton::clicked, this, &PosDiscoveryScreen::switchToPrimaryMode);
    retranslate();
    // Comes last because it rebuilds the list and refreshes the state, which need all the widgets
    // above.
    startScan();
}

// The scan callbacks hold a bare this. The service is a child object and is deleted after the
// members of this class are gone, so the scan is cancelled here, while they still exist.
PosDiscoveryScreen::~PosDiscoveryScreen() { m_discovery->cancel(); }

// The tax number is added as a suffix when the primary sent one that is not empty; otherwise the
// label is built without a suffix.
QString PosDiscoveryScreen::labelFor(const DiscoveredPrimary& primary)
{
    std::optional<QString> suffix;
    if (primary.taxNo && !primary.taxNo->isEmpty()) suffix = TerminalTexts::of().taxSuffix() + *primary.taxNo;
    return primary.displayLabelWith(suffix);
}

void PosDiscoveryScreen::startScan()
{
    // One scan at a time; a further request is ignored until the finish callback clears the flag.
    if (m_scanning) return;
    m_scanning = true;
    m_found.clear();
    // Without a lookup function or a local address this stays empty, and the scan below gets an
    // empty host list.
    m_shownAddress = network().localIp ? network().localIp() : std::nullopt;
    // Removes the tiles of the previous scan right away, as m_found has just been cleared.
    rebuildList();
    refreshState();
    const QStringList hosts = m_shownAddress ? LanDiscoveryService::sweepAddresses(*m_shownAddress) : QStringList();
    m_discovery->scan(hosts, network().port, [this](const DiscoveredPrimary& primary) { add(primary); },
                      [this] {
                          m_scanning = false;
                          // Lets refreshState() tell a missing address after a finished scan from
                          // one during the first scan.
                          m_scannedOnce = true;
                          refreshState();
                      });
}

void PosDiscoveryScreen::manualEntry()
{
    // The dialog and the probe answer later, when the page may be gone, so the pointer is checked
    // again in both callbacks.
    const QPointer<PosDiscoveryScreen> self(this);
    context().modals.open(new PosManualIpDialog(), [self](const QVariant& result) {
        // An invalid or empty result ends the entry without a message.
        if (!self || !result.isValid()) return;
        const QString address = result.toString();
        if (address.isEmpty()) return;
        self->m_discovery->probeOne(address, network().port, [self, address](std::optional<DiscoveredPrimary> primary) {
            if (!self) return;
            if (!primary) {
                FloatingMessage::show(self, TerminalTexts::of().noPrimaryAt() + address, FloatingMessage::Kind::Error);
                return;
            }
            // Takes the same way as a scan result, so a primary that is already listed does not
            // appear twice.
            self->add(*primary);
        });
    });
}

// Keeps one entry per host, and the first answer wins: the same host with another port is dropped.
// New entries go to the end, so the tiles keep the order in which the primaries answered.
void PosDiscoveryScreen::add(const DiscoveredPrimary& primary)
{
    for (const DiscoveredPrimary& known : m_found)
        if (known.host == primary.host) return;
    m_found.push_back(primary);
    rebuildList();
    refreshState();
}

// Points the client at the chosen primary and stores the link before the route changes, so the
// confirmation page starts with both in place. The label goes along as the argument of the route.
void PosDiscoveryScreen::pick(const DiscoveredPrimary& primary)
{
    m_client.setPrimaryHost(primary.host, primary.port);
    const QString label = labelFor(primary);
    app().setPrimaryLink(std::nullopt, label, primary.host);
    m_discovery->cancel();
    navigator().replace(QStringLiteral("/pos-link-confirm"), label);
}

void PosDiscoveryScreen::switchToPrimaryMode()
{
    // Ends the search first, so that no more results arrive for a page that is being replaced.
    m_discovery->cancel();
    app().setDeviceMode(QStringLiteral("PRIMARY"));
    navigator().replace(QStringLiteral("/reconnect"));
}

// Gives nullptr for an index outside the list. A returned tile is good until the next
// rebuildList(), which replaces them all.
QPushButton* PosDiscoveryScreen::tile(int index) const
{
    return index >= 0 && index < static_cast<int>(m_tiles.size()) ? m_tiles[static_cast<std::size_t>(index)] : nullptr;
}

// Replaces all tiles instead of updating them, since their labels and their alignment depend on
// the language.
void PosDiscoveryScreen::rebuildList()
{
    // The old tiles are deleted later by the event loop and are still in the layout during this
    // call. The new ones are inserted from position 0: with two old and three new tiles the new
    // ones take 0 to 2 and push the old ones to 3 and 4 until they go.
    for (QPushButton* t : m_tiles) t->deleteLater();
    m_tiles.clear();
    for (std::size_t i = 0; i < m_found.size(); ++i) {
        const DiscoveredPrimary& primary = m_found[i];
        auto* t = new QPushButton(m_listHost);
        t->setObjectName(QStringLiteral("primaryTile"));
        // The button has no text of its own, and its size hint knows nothing of the labels laid
        // out inside it; the minimum height gives them room.
        t->setMinimumHeight(72);
        t->setCursor(Qt::PointingHandCursor);
        t->setStyleSheet(QStringLiteral("QPushButton#primaryTile { background: white; border: 1px solid #DDE5E3; border-radius: 14px;"
                                        " text-align: left; padding: 8px 16px; font-size: 15px; }"
                                        " QPushButton#primaryTile:hover { border-color: %1; }")
                             .arg(theme::css(theme::kPrimary)));
        auto* row = new QHBoxLayout(t);
        row->setContentsMargins(16, 8, 16, 8);
        auto* icon = new QLabel(QStringLiteral("🖥"), t);
        icon->setStyleSheet(QStringLiteral("font-size: 22px; background: %1; border-radius: 18px; padding: 6px;")
                                .arg(theme::css(theme::kPrimary, 0.15)));
        auto* texts = new QVBoxLayout();
        // A name read in the other script would take its own direction and end: the mark
        // sets the screen's, so name and address start on the same side.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto* name = new QLabel(QChar(rtl ? 0x200F : 0x200E) + labelFor(primary), t);
        name->setObjectName(QStringLiteral("primaryLabel"));
        name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #263238; background: transparent;"));
        auto* address = new QLabel(primary.host + QLatin1Char(':') + QString::number(primary.port), t);
        address->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px; background: transparent;"));
        // Keeps host, colon and port in this order in a right-to-left language as well. The
        // alignment below then moves the text to the side where the name starts, the right one if
        // rtl is set.
        address->setLayoutDirection(Qt::LeftToRight);
        address->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        texts->addWidget(name);
        texts->addWidget(address);
        auto* chevron = new QLabel(layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹") : QStringLiteral("›"), t);
        chevron->setStyleSheet(QStringLiteral("font-size: 22px; color: #9E9E9E; background: transparent;"));
        // The labels cover most of the button. Letting mouse events through makes a click or hover
        // on them reach the tile.
        for (QLabel* l : {icon, name, address, chevron}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        row->addWidget(chevron);
        // The click handler keeps its own copy: m_found is cleared by a new scan and can move its
        // entries when it grows, so a reference into it would not last.
        const DiscoveredPrimary picked = primary;
        connect(t, &QPushButton::clicked, this, [this, picked] { pick(picked); });
        m_list->insertWidget(static_cast<int>(i), t);
        m_tiles.push_back(t);
    }
}

// Can be called after any change, as it works from the members alone and starts nothing.
void PosDiscoveryScreen::refreshState()
{
    const TerminalTexts& t = TerminalTexts::of();
    m_title->setText(t.searchingPrimary());
    // A known address is named in the subtitle. Without one, the text for a missing address
    // appears once a scan has finished, and the general scanning text during the first scan.
    if (m_shownAddress) m_subtitle->setText(t.scanningNetworkAt(*m_shownAddress));
    else if (m_scannedOnce || !m_scanning) m_subtitle->setText(t.noAddressFound());
    else m_subtitle->setText(t.scanningNetwork());
    m_progress->setVisible(m_scanning);
    m_rescan->setEnabled(!m_scanning);
    m_empty->setVisible(m_found.empty());
    // While the scan runs the notice says that nothing has been found yet; the final wording comes
    // when it ends.
    m_empty->setText(m_scanning ? t.noPrimaryYet() : QStringLiteral("⌀\n") + t.noPrimaryFound());
}

void PosDiscoveryScreen::retranslate()
{
    const TerminalTexts& t = TerminalTexts::of();
    m_rescan->setText(QStringLiteral("⟳  ") + t.rescan());
    m_manual->setText(QStringLiteral("✎  ") + t.manualIp());
    m_primaryMode->setText(QStringLiteral("⇄  ") + t.switchToPrimary());
    // The tiles contain translated text and follow the layout direction, so new button texts alone
    // would leave them in the old language.
    rebuildList();
    refreshState();
}

}  // namespace korval
