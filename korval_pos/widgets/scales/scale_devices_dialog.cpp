/*
 * Builds and runs the screen that manages label scales: it draws rows from the app state, lets the
 * user change them, sweeps /24 networks for scales and pushes data to them. Rows are never patched
 * in place; the rebuild methods discard and recreate them from AppProvider's device list,
 * m_discovered and m_results. Edits go to AppProvider, whose changed signal leads back to
 * rebuild(), while a refusal goes through report(). A sweep starts in discover(), advances batch
 * by batch in nextBatch(), and probeHost() tries the ports of one host. m_scanning and m_syncing
 * each keep a second run from starting while one is under way.
 */
#include "korval_pos/widgets/scales/scale_devices_dialog.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/scale_devices_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/lan/lan_discovery_service.h"
#include "korval_pos/services/lan/scale_sync_service.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/scales/scale_device_form.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace korval {

namespace {

const QString kScaleDevicesRole = QStringLiteral("settingsManage");

// The style sheet is bound to the object name, so border and background stay on the card and do
// not spread to the labels and buttons inside it. Each card therefore needs the name it is given
// here.
QWidget* scaleDevicesCard(QWidget* parent, const QString& name, bool tinted)
{
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #E0E0E0; border-radius: 10px; }")
                            .arg(name, tinted ? theme::css(theme::kPrimary, 0.08) : QStringLiteral("white")));
    return card;
}

QToolButton* scaleDevicesIconButton(QWidget* parent, const QString& glyph, const QString& name, bool danger = false)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setMinimumSize(32, 32);
    button->setStyleSheet(danger ? QStringLiteral("color: %1; font-size: 16px;").arg(theme::css(theme::kError))
                                 : QStringLiteral("font-size: 16px;"));
    return button;
}

// Empties a layout before its rows are built again. Widgets go through deleteLater because a
// rebuild can start from a click on a button inside the very row being removed, and deleting that
// button during its own signal would crash. The layout item is not a QObject and is deleted at
// once. Only widgets are handled, so each row must be one widget that owns its inner layouts.
void scaleDevicesClear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// The nickname is optional; a device without one is called by its address in rows, results and the
// delete question.
QString scaleDevicesName(const ScaleDevice& device) { return device.nickname.isEmpty() ? device.ip : device.nickname; }

QString scaleDevicesAddress(const QString& ip, int port) { return ip + QLatin1Char(':') + QString::number(port); }

}  // namespace

ScaleDevicesDialog::ScaleDevicesDialog(AppProvider& app, ModalHost& modals, Options options, QWidget* parent)
    : DialogCard(parent), m_app(app), m_modals(modals), m_options(std::move(options))
{
    // Filled in only when the caller gave no source of its own, so discover() can call it without
    // checking for an empty function.
    if (!m_options.localAddresses) m_options.localAddresses = [] { return LanDiscoveryService::getAllLocalIps(); };
    setObjectName(QStringLiteral("scaleDevicesDialog"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#scaleDevicesDialog { background: white; border-radius: 14px; }"));
    setMinimumWidth(420);
    setMaximumWidth(560);
    setMaximumHeight(720);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QToolButton* close = nullptr;
    // headerBand() fills m_title and close through its reference arguments, so both are usable
    // only after this call.
    outer->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("⚖")}, m_title, close));
    connect(close, &QToolButton::clicked, this, [this] { done(); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    QWidget* switches = scaleDevicesCard(body, QStringLiteral("scaleSwitches"), false);
    auto* switchGrid = new QVBoxLayout(switches);
    // Takes the label and switch pointers by reference, so one call creates a row and also sets
    // the two members that retranslate() and rebuild() use later.
    const auto switchRow = [&](QLabel*& label, SettingsSwitch*& toggle, const QString& name) {
        auto* row = new QHBoxLayout;
        label = new QLabel(switches);
        label->setWordWrap(true);
        toggle = new SettingsSwitch(switches);
        toggle->setObjectName(name);
        row->addWidget(label, 1);
        row->addWidget(toggle);
        switchGrid->addLayout(row);
    };
    switchRow(m_autoAllLabel, m_autoAll, QStringLiteral("scaleAutoSyncAll"));
    switchRow(m_autoPriceLabel, m_autoPrice, QStringLiteral("scaleAutoSyncPrice"));
    // Listens to clicked, not toggled: clicked comes from the user alone, while the setChecked()
    // calls in rebuild() would also fire toggled and write the stored value back. Without a
    // signed-in user an empty User is passed, and the app state decides on it.
    connect(m_autoAll, &QAbstractButton::clicked, this, [this](bool on) {
        report(m_app.setScaleAutoSyncEnabled(m_app.user().value_or(User{}), on));
    });
    connect(m_autoPrice, &QAbstractButton::clicked, this, [this](bool on) {
        report(m_app.setScaleAutoSyncOnPrice(m_app.user().value_or(User{}), on));
    });
    column->addWidget(switches);

    auto* actions = new FlowLayout(8);
    m_add = new QPushButton(body);
    m_add->setObjectName(QStringLiteral("scaleAddDevice"));
    m_discover = new QPushButton(body);
    m_discover->setObjectName(QStringLiteral("scaleDiscover"));
    m_sync = new QPushButton(body);
    m_sync->setObjectName(QStringLiteral("scaleSyncNow"));
    for (QPushButton* b : {m_add, m_discover, m_sync}) {
        b->setMinimumHeight(36);
        actions->addWidget(b);
    }
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    connect(m_discover, &QPushButton::clicked, this, [this] { discover(); });
    connect(m_sync, &QPushButton::clicked, this, [this] { syncNow(); });
    column->addLayout(actions);

    m_devices = new QVBoxLayout;
    m_devices->setSpacing(6);
    column->addLayout(m_devices);

    m_discoverySection = scaleDevicesCard(body, QStringLiteral("scaleDiscovery"), true);
    auto* discovery = new QVBoxLayout(m_discoverySection);
    m_discoveryTitle = new QLabel(m_discoverySection);
    m_discoveryTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_subnetLabel = new QLabel(m_discoverySection);
    m_subnetGuide = new QLabel(m_discoverySection);
    m_subnetGuide->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    m_subnet = new QLineEdit(m_discoverySection);
    m_subnet->setObjectName(QStringLiteral("scaleSubnet"));
    // Limits typing to digits and dots only; whether the text names a network is decided by
    // subnetOf() when the sweep starts. The field owns the validator as its parent.
    m_subnet->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_subnet));
    m_subnet->setInputMethodHints(Qt::ImhPreferNumbers);
    // Addresses read left to right even when the rest of the dialog is laid out for Arabic.
    m_subnet->setLayoutDirection(Qt::LeftToRight);
    m_scanProgress = new QProgressBar(m_discoverySection);
    // QProgressBar counts in whole numbers, so the fraction in m_progress is shown in thousandths.
    m_scanProgress->setRange(0, 1000);
    m_scanProgress->setTextVisible(false);
    m_discoveredRows = new QVBoxLayout;
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_discoveryTitle, m_subnetLabel, m_subnet, m_subnetGuide,
                                                      m_scanProgress})
        discovery->addWidget(w);
    discovery->addLayout(m_discoveredRows);
    column->addWidget(m_discoverySection);

    m_syncSection = scaleDevicesCard(body, QStringLiteral("scaleSyncResults"), true);
    auto* sync = new QVBoxLayout(m_syncSection);
    m_syncTitle = new QLabel(m_syncSection);
    m_syncTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_syncProgress = new QProgressBar(m_syncSection);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator; a push reports once
    // at the end, so there is no share to show.
    m_syncProgress->setRange(0, 0);
    m_syncProgress->setTextVisible(false);
    m_resultRows = new QVBoxLayout;
    sync->addWidget(m_syncTitle);
    sync->addWidget(m_syncProgress);
    sync->addLayout(m_resultRows);
    column->addWidget(m_syncSection);
    // Takes up the spare height, so that the sections stay at the top while there are few rows.
    column->addStretch(1);

    connect(&m_app, &AppProvider::changed, this, [this] { rebuild(); });
    // Comes last because it sets the texts of the widgets made above and then calls rebuild(),
    // which fills the layouts and hides the empty sections. A widget that either of them touches
    // must be created before this line.
    retranslate();
}

// Asked afresh at each call and never cached, so every rebuild goes by the roles held at that
// moment.
bool ScaleDevicesDialog::canManage() const { return m_app.hasAnyRole({kScaleDevicesRole}); }

void ScaleDevicesDialog::retranslate()
{
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    m_title->setText(s.scaleDevicesTitle());
    m_autoAllLabel->setText(s.autoSyncAll());
    m_autoPriceLabel->setText(s.autoSyncOnPrice());
    m_add->setText(s.addDevice());
    m_discover->setText(s.discover());
    m_sync->setText(s.syncNow());
    m_discoveryTitle->setText(s.discover());
    m_subnetLabel->setText(s.subnetLabel());
    m_subnetGuide->setText(s.subnetGuide());
    m_subnet->setPlaceholderText(s.subnetPlaceholder());
    m_syncTitle->setText(s.syncNow());
    // Device, discovery and result rows receive their texts when they are created, so a language
    // change has to recreate them.
    rebuild();
}

// Brings every control in line with the stored state and the two running flags. It may run at any
// time, also in the middle of a sweep or a push, and so only reads state and never resets it.
void ScaleDevicesDialog::rebuild()
{
    const bool manage = canManage();
    m_autoAll->setChecked(m_app.scaleAutoSyncEnabled());
    m_autoPrice->setChecked(m_app.scaleAutoSyncOnPrice());
    m_autoAll->setEnabled(manage);
    m_autoPrice->setEnabled(manage);
    m_add->setEnabled(manage);
    // Sweeping and pushing do not depend on the role; these buttons are off only while their own
    // task is running.
    m_discover->setEnabled(!m_scanning);
    m_sync->setEnabled(!m_syncing);
    rebuildDevices();
    rebuildDiscovered();
    rebuildResults();
}

// Recreates one card per stored device in list order. Nothing but these cards enters m_devices,
// apart from the single label of an empty list, so a position in the layout equals the device's
// index, which deviceRow() relies on.
void ScaleDevicesDialog::rebuildDevices()
{
    scaleDevicesClear(m_devices);
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    const auto devices = m_app.scaleDevices();
    if (devices.empty()) {
        auto* none = new QLabel(s.noItemsFound(), this);
        none->setObjectName(QStringLiteral("scaleNoDevices"));
        none->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        none->setAlignment(Qt::AlignCenter);
        m_devices->addWidget(none);
        return;
    }
    const bool manage = canManage();
    for (int index = 0; index < static_cast<int>(devices.size()); ++index) {
        const ScaleDevice& device = devices[static_cast<size_t>(index)];
        // The index in the name keeps each card's style sheet selector distinct and marks the
        // widget as a device row for deviceRow(). The buttons inside have the same names in every
        // row and must be looked up within their row.
        QWidget* row = scaleDevicesCard(this, QStringLiteral("scaleDeviceRow%1").arg(index), false);
        auto* line = new QHBoxLayout(row);
        auto* icon = new QLabel(QStringLiteral("⚖"), row);
        icon->setStyleSheet(QStringLiteral("font-size: 20px;"));
        auto* text = new QVBoxLayout;
        auto* name = new QLabel(scaleDevicesName(device), row);
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto* address = new QLabel(scaleDevicesAddress(device.ip, device.port), row);
        address->setStyleSheet(QStringLiteral("color: #757575;"));
        address->setLayoutDirection(Qt::LeftToRight);
        text->addWidget(name);
        text->addWidget(address);
        auto* enabled = new SettingsSwitch(row);
        enabled->setObjectName(QStringLiteral("scaleDeviceEnabled"));
        enabled->setChecked(device.enabled);
        enabled->setEnabled(manage);
        QToolButton* test = scaleDevicesIconButton(row, QStringLiteral("⇄"), QStringLiteral("scaleDeviceTest"));
        test->setToolTip(s.testConnection());
        QToolButton* edit = scaleDevicesIconButton(row, QStringLiteral("✎"), QStringLiteral("scaleDeviceEdit"));
        edit->setToolTip(s.edit());
        edit->setEnabled(manage);
        QToolButton* remove = scaleDevicesIconButton(row, QStringLiteral("🗑"), QStringLiteral("scaleDeviceDelete"), true);
        remove->setToolTip(s.deleteLabel());
        remove->setEnabled(manage);
        line->addWidget(icon);
        line->addLayout(text, 1);
        for (QWidget* w : std::initializer_list<QWidget*>{enabled, test, edit, remove}) line->addWidget(w);
        // Changes a copy of the whole device as it was when the row was built, because the update
        // replaces the entry at this index and the other settings must go along with the new flag.
        connect(enabled, &QAbstractButton::clicked, this, [this, index, device](bool on) {
            ScaleDevice changed = device;
            changed.enabled = on;
            report(m_app.updateScaleDevice(m_app.user().value_or(User{}), index, changed));
        });
        // These handlers keep the index and not the device; each method reads the list again and
        // checks the range before using it.
        connect(test, &QToolButton::clicked, this, [this, index] { testConnection(index); });
        connect(edit, &QToolButton::clicked, this, [this, index] { openForm(index); });
        connect(remove, &QToolButton::clicked, this, [this, index] { confirmRemove(index); });
        m_devices->addWidget(row);
    }
}

// Called on its own after each batch, so that finds and progress appear during the sweep without
// recreating the device rows. The section stays visible after a sweep that found something and
// disappears after one that found nothing.
void ScaleDevicesDialog::rebuildDiscovered()
{
    scaleDevicesClear(m_discoveredRows);
    m_discoverySection->setVisible(m_scanning || !m_discovered.empty());
    m_scanProgress->setVisible(m_scanning);
    // The fraction is cut to whole thousandths: after 32 of 254 hosts it is about 0.12598, which
    // gives 125.
    m_scanProgress->setValue(static_cast<int>(m_progress * 1000));
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    for (int index = 0; index < static_cast<int>(m_discovered.size()); ++index) {
        const Discovered& found = m_discovered[static_cast<size_t>(index)];
        // The row itself is a button that opens the filled form, and the smaller button in it adds
        // the scale directly. A click on the inner button is handled there and does not reach the
        // row, while the labels let theirs through.
        auto* row = new QPushButton(m_discoverySection);
        row->setObjectName(QStringLiteral("scaleDiscoveredRow"));
        row->setFlat(true);
        row->setEnabled(canManage());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        auto* address = new QLabel(scaleDevicesAddress(found.host, found.port), row);
        address->setLayoutDirection(Qt::LeftToRight);
        auto* chip = new QLabel(ScaleSyncService::protocolLabelFor(found.port), row);
        chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px; font-size: 11px;")
                                .arg(theme::css(theme::kPrimary, 0.2)));
        auto* add = new QPushButton(s.add(), row);
        add->setObjectName(QStringLiteral("scaleDiscoveredAdd"));
        add->setFlat(true);
        add->setEnabled(canManage());
        line->addWidget(address);
        line->addWidget(chip);
        line->addStretch(1);
        line->addWidget(add);
        // A QPushButton takes its size from its own text, which is empty here, and not from the
        // layout placed in it, so the height is set by hand.
        row->setMinimumHeight(36);
        connect(add, &QPushButton::clicked, this, [this, index] { addDiscovered(index); });
        // Keeps a copy of the find instead of its index, as the form needs the values themselves.
        connect(row, &QPushButton::clicked, this, [this, found] {
            // The form filled with the found scale; saving it adds a new device.
            const ScaleDevice device{.nickname = found.host, .ip = found.host, .port = found.port, .enabled = true};
            // The form is handed to the modal host and may still be open when this dialog is gone.
            // The guarded pointer then reads as null and the save is refused instead of touching a
            // deleted object.
            const QPointer<ScaleDevicesDialog> self(this);
            m_modals.open(new ScaleDeviceForm(device, [self](const ScaleDevice& d) -> Outcome<Done> {
                if (!self) return Refusal{RefusalCode::RecordMissing};
                return self->m_app.addScaleDevice(self->m_app.user().value_or(User{}), d);
            }));
        });
        m_discoveredRows->addWidget(row);
    }
}

void ScaleDevicesDialog::rebuildResults()
{
    scaleDevicesClear(m_resultRows);
    // Shown while a push is running and afterwards only if it brought results, so a push with no
    // result lines leaves no empty section behind.
    m_syncSection->setVisible(m_syncing || !m_results.empty());
    m_syncProgress->setVisible(m_syncing);
    const QStringList lines = resultLines();
    // A line that opens with a Latin name still reads from the Arabic side.
    const QString side = isRightToLeft() ? QString(QChar(0x200F)) : QString();
    for (int i = 0; i < lines.size(); ++i) {
        // Relies on resultLines() giving exactly one line per entry of m_results in the same
        // order; leaving an entry out there would pair lines with the wrong outcome or read past
        // the end.
        const bool ok = m_results[static_cast<size_t>(i)].success;
        auto* row = new QLabel(side + (ok ? QStringLiteral("✔ ") : QStringLiteral("✖ ")) + lines[i], m_syncSection);
        row->setObjectName(QStringLiteral("scaleSyncResult"));
        row->setWordWrap(true);
        row->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->setStyleSheet(QStringLiteral("color: %1;").arg(ok ? QStringLiteral("#2E7D32") : theme::css(theme::kError)));
        m_resultRows->addWidget(row);
    }
}

// Builds the shown texts from m_results at each call, so they follow the current language. A line
// is name, outcome and, where there is one, a detail: the port after a success, or the reason
// after a failure.
QStringList ScaleDevicesDialog::resultLines() const
{
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    QStringList lines;
    for (const ScalePushResult& r : m_results) {
        // Names, ports and the scale's English reasons keep their own order in Arabic.
        QString line = isolated(scaleDevicesName(r.device)) + QStringLiteral(" — ") +
                       (r.success ? s.pushSucceeded() : s.pushFailed());
        // A port of 0 or less is left out, so the line then ends with the outcome.
        if (r.success && r.port > 0) line += QStringLiteral(" · ") + isolated(QString::number(r.port));
        // A protocol the system does not speak is said in the dialog's language; other
        // reasons are the transfer's own (FTP replies, socket errors).
        if (!r.success && ScaleSyncService::isUnsupportedPort(r.port)) {
            const QString label = ScaleSyncService::protocolLabelFor(r.port);
            line += QStringLiteral(" · ") + s.protocolNotSupportedFormat().arg(isolated(label), isolated(QString::number(r.port)));
        } else if (!r.success && !r.message.isEmpty()) {
            line += QStringLiteral(" · ") + isolated(r.message);
        }
        lines.append(line);
    }
    return lines;
}

// Gives the card at this position, or null for an index out of range. The name is checked because
// an empty list puts its "nothing found" label at position 0 of the same layout, and that is not a
// device row.
QWidget* ScaleDevicesDialog::deviceRow(int index) const
{
    QLayoutItem* item = index >= 0 && index < m_devices->count() ? m_devices->itemAt(index) : nullptr;
    return item && item->widget() && item->widget()->objectName().startsWith(QLatin1String("scaleDeviceRow"))
               ? item->widget()
               : nullptr;
}

// Counts up to the first position that holds no device row, which gives 0 for an empty list.
int ScaleDevicesDialog::deviceRowCount() const
{
    int rows = 0;
    while (deviceRow(rows)) ++rows;
    return rows;
}

// Handles refusals only; after a success the dialog counts on AppProvider::changed for its
// refresh. After a refusal the clicked switch has already flipped on screen, so the rebuild is
// what sets it back.
void ScaleDevicesDialog::report(const Outcome<Done>& outcome)
{
    if (!outcome) {
        FloatingMessage::show(this, refusalText(outcome.refusal()), FloatingMessage::Kind::Error);
        rebuild();  // the controls show what is stored
    }
}

// With an index it edits that device, without one it adds a new device. An index outside the list
// opens nothing.
void ScaleDevicesDialog::openForm(std::optional<int> index)
{
    const auto devices = m_app.scaleDevices();
    std::optional<ScaleDevice> existing;
    if (index) {
        if (*index < 0 || *index >= static_cast<int>(devices.size())) return;
        existing = devices[static_cast<size_t>(*index)];
    }
    const QPointer<ScaleDevicesDialog> self(this);
    m_modals.open(new ScaleDeviceForm(existing, [self, index](const ScaleDevice& device) -> Outcome<Done> {
        if (!self) return Refusal{RefusalCode::RecordMissing};
        // The user is read when Save is pressed, not when the form opened, so the change is made
        // in the name of whoever is signed in by then.
        const User actor = self->m_app.user().value_or(User{});
        return index ? self->m_app.updateScaleDevice(actor, *index, device) : self->m_app.addScaleDevice(actor, device);
    }));
}

void ScaleDevicesDialog::confirmRemove(int index)
{
    const auto devices = m_app.scaleDevices();
    if (index < 0 || index >= static_cast<int>(devices.size())) return;
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    // A copy, since the answer comes later: it holds what the user was asked about, for comparison
    // with the list as it is by then.
    const ScaleDevice device = devices[static_cast<size_t>(index)];
    const QPointer<ScaleDevicesDialog> self(this);
    m_modals.open(new ConfirmDialog(s.deleteLabel(), s.deleteDeviceFormat().arg(scaleDevicesName(device)), s.deleteLabel()),
                  [self, index, device](const QVariant& result) {
                      if (!self || !result.toBool()) return;
                      // The list may have changed while the question was open.
                      const auto now = self->m_app.scaleDevices();
                      // Address, port and nickname identify the device. The enabled flag is left
                      // out, so switching the device on or off in the meantime does not stop the
                      // removal.
                      const auto same = [&device](const ScaleDevice& d) {
                          return d.ip == device.ip && d.port == device.port && d.nickname == device.nickname;
                      };
                      // Removal goes by index, so the index must still point to the device named
                      // in the question. If device 1 was asked about and device 0 has since been
                      // removed, index 1 now holds its successor or lies past the end, and the
                      // removal is refused.
                      if (index >= static_cast<int>(now.size()) || !same(now[static_cast<size_t>(index)]))
                          return self->report(Refusal{RefusalCode::RecordMissing});
                      self->report(self->m_app.removeScaleDevice(self->m_app.user().value_or(User{}), index));
                  });
}

void ScaleDevicesDialog::addDiscovered(int index)
{
    if (index < 0 || index >= static_cast<int>(m_discovered.size())) return;
    const Discovered found = m_discovered[static_cast<size_t>(index)];
    // Stores the find without showing the form; the host address serves as nickname too. The row
    // stays in the list of finds afterwards.
    const Outcome<Done> added = m_app.addScaleDevice(
        m_app.user().value_or(User{}),
        ScaleDevice{.nickname = found.host, .ip = found.host, .port = found.port, .enabled = true});
    if (added) FloatingMessage::show(this, ScaleDevicesTexts::of().add(), FloatingMessage::Kind::Success);
    report(added);
}

// Tries the stored address and port once and shows the result as a message; nothing is saved. It
// waits testMs instead of the shorter probeMs of a sweep, as only one device is asked.
void ScaleDevicesDialog::testConnection(int index)
{
    const auto devices = m_app.scaleDevices();
    if (index < 0 || index >= static_cast<int>(devices.size())) return;
    const ScaleDevice device = devices[static_cast<size_t>(index)];
    const QString label = ScaleSyncService::protocolLabelFor(device.port);
    const QString address = scaleDevicesAddress(device.ip, device.port);
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    FloatingMessage::show(this, s.testingFormat().arg(address, label), FloatingMessage::Kind::Success);
    // Address and label are captured as texts, so the answer names the device that was tested even
    // if the list changes before it arrives.
    ScaleSyncService::probePort(this, device.ip, device.port, m_options.testMs,
                                [this, address, label](std::optional<int> port) {
                                    // Fetched again for the answer, so that it uses the texts in
                                    // force when it arrives.
                                    const ScaleDevicesTexts& t = ScaleDevicesTexts::of();
                                    if (port)
                                        FloatingMessage::show(this, t.reachedFormat().arg(address, label),
                                                              FloatingMessage::Kind::Success);
                                    else
                                        FloatingMessage::show(this, t.unreachableFormat().arg(address, label),
                                                              FloatingMessage::Kind::Error);
                                });
}

std::optional<QString> ScaleDevicesDialog::subnetOf(const QString& typed)
{
    const QStringList parts = typed.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() < 3) return std::nullopt;
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int n = parts[i].toInt(&ok);
        if (!ok || n < 0 || n > 255) return std::nullopt;
        numbers.append(QString::number(n));
    }
    return numbers.join(QLatin1Char('.'));
}

// Collects the networks to sweep, resets the sweep state and starts the first batch. A typed
// subnet replaces the PC's own networks instead of adding to them, and invalid text stops here,
// before the earlier finds are cleared.
void ScaleDevicesDialog::discover()
{
    if (m_scanning) return;
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    QStringList subnets;
    const QString typed = m_subnet->text().trimmed();
    if (!typed.isEmpty()) {
        const auto subnet = subnetOf(typed);
        if (!subnet) {
            FloatingMessage::show(this, s.subnetInvalid(), FloatingMessage::Kind::Error);
            return;
        }
        subnets.append(*subnet);
    } else {
        for (const QString& address : m_options.localAddresses()) {
            const QStringList parts = address.split(QLatin1Char('.'));
            if (parts.size() != 4) continue;
            const QString subnet = parts.mid(0, 3).join(QLatin1Char('.'));
            // Two adapters in the same /24 network would otherwise have it swept twice and its
            // scales listed twice.
            if (!subnets.contains(subnet)) subnets.append(subnet);
        }
    }
    if (subnets.isEmpty()) {
        FloatingMessage::show(this, s.noItemsFound(), FloatingMessage::Kind::Error);
        return;
    }
    logLine(QStringLiteral("[scale] scanning subnets: ") + subnets.join(QStringLiteral(", ")));
    m_scanning = true;
    m_progress = 0;
    m_discovered.clear();
    m_sweep = subnets;
    m_sweepSubnet = 0;
    m_sweepHost = 1;
    m_probed = 0;
    // Must follow the reset and precede the first batch: it disables the button, removes the old
    // finds and shows the bar at zero.
    rebuild();
    nextBatch();
}

// Probes the next group of hosts at the same time and is called again by the last of them to
// finish, so at most one batch is open. Hosts run from 1 to 254, leaving out the network and
// broadcast addresses. With batches of 32 a subnet takes seven full ones, up to 224, and one of 30
// for 225 to 254. The batch size must be at least 1, since only a finished probe moves the sweep
// on.
void ScaleDevicesDialog::nextBatch()
{
    if (!m_scanning) return;
    // Every subnet is done: the flag is cleared before the rebuild, so that the button comes back
    // and the bar goes.
    if (m_sweepSubnet >= m_sweep.size()) {
        m_scanning = false;
        rebuild();
        return;
    }
    const int first = m_sweepHost;
    const int last = std::min(254, first + m_options.batch - 1);
    const int size = last - first + 1;
    const QString subnet = m_sweep[m_sweepSubnet];
    // Shared by the callbacks of this batch, which outlive this call. It starts at the full size
    // before any probe is sent, so an early answer cannot end the batch too soon.
    auto left = std::make_shared<int>(size);
    for (int n = first; n <= last; ++n) {
        probeHost(subnet + QLatin1Char('.') + QString::number(n), [this, left, size] {
            if (--*left > 0) return;
            m_probed += size;
            m_progress = static_cast<double>(m_probed) / (static_cast<double>(m_sweep.size()) * 254.0);
            // m_sweepHost is still the first host of the finished batch. After hosts 225 to 254
            // the sum is 255, so the next subnet starts at 1; after 1 to 32 it is 33, and the
            // sweep goes on from there.
            if (m_sweepHost + size > 254) {
                ++m_sweepSubnet;
                m_sweepHost = 1;
            } else {
                m_sweepHost += size;
            }
            rebuildDiscovered();
            nextBatch();
        });
    }
}

// Tries the scale ports of one host one after another, each answer starting the next try. The
// first port that answers is recorded and ends the search, so a host appears at most once per
// sweep, under the earliest answering port in scalePorts(). done must be called exactly once on
// every path, since nextBatch() counts on it to close the batch.
void ScaleDevicesDialog::probeHost(const QString& host, std::function<void()> done, int portIndex)
{
    const QList<int>& ports = ScaleDeviceForm::scalePorts();
    if (portIndex >= ports.size()) return done();
    ScaleSyncService::probePort(this, host, ports[portIndex], m_options.probeMs,
                                [this, host, done = std::move(done), portIndex](std::optional<int> port) mutable {
                                    if (port) {
                                        // Finds are appended in the order of their answers, not of
                                        // their addresses. The list only grows during a sweep, so
                                        // the indexes held by rows already shown stay right.
                                        m_discovered.push_back(Discovered{host, *port});
                                        return done();
                                    }
                                    probeHost(host, std::move(done), portIndex + 1);
                                });
}

// Pushes to the devices and shows the results when they all arrive together. The flag is set and
// the old results are cleared before the push starts, so the section shows only the busy bar until
// then.
void ScaleDevicesDialog::syncNow()
{
    if (m_syncing) return;
    m_syncing = true;
    m_results.clear();
    rebuild();
    // The push is given no owner to tie its callback to, so the guarded pointer is what drops the
    // results if the dialog has been closed meanwhile.
    const QPointer<ScaleDevicesDialog> self(this);
    m_app.pushScaleDataToDevices([self](std::vector<ScalePushResult> results) {
        if (!self) return;
        self->m_syncing = false;
        self->m_results = std::move(results);
        self->rebuild();
    });
}

}  // namespace korval
