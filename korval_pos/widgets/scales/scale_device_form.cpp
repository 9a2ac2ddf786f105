/*
 * Collects the settings of one scale, new or existing, and hands the built device to the store
 * function it was given. The chosen port steers the form: the last entry of the list opens a field
 * for another port, and the FTP port brings up the login fields. Edits to the fields run through
 * refresh, which sets visibility and the save button. save() calls the store directly, closes the
 * form on success and keeps it open with its input otherwise.
 */
#include "korval_pos/widgets/scales/scale_device_form.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/scale_devices_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_shared/utils/log.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korval {

namespace {

// Item data of the "other port" entry; being negative, it cannot collide with a listed port.
constexpr int kScaleFormOtherPort = -1;

QLabel* scaleFormLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    return label;
}

QLineEdit* scaleFormField(QWidget* parent, const QString& name, bool addressCharacters)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMinimumHeight(40);
    // The custom port field uses this branch too. Left to right is forced so that numbers and dots
    // keep their order in a right-to-left interface.
    if (addressCharacters) {
        // Digits, dots and a colon: an address, or an address with its port.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.:]*")), field));
        field->setInputMethodHints(Qt::ImhPreferNumbers);
        field->setLayoutDirection(Qt::LeftToRight);
    } else {
        followTextDirection(field);
    }
    return field;
}

}  // namespace

const QList<int>& ScaleDeviceForm::scalePorts()
{
    // A port's position here is also its index in the combo box, which the constructor relies on
    // when it selects the stored port.
    static const QList<int> ports{21, 9100, 6101, 6102, 33581, 4001, 1001, 5000, 23, 502};
    return ports;
}

// The icon can still test existing because the base class is initialised before the members, and
// the move into m_existing happens only then.
ScaleDeviceForm::ScaleDeviceForm(std::optional<ScaleDevice> existing, Store store, QWidget* parent)
    : FormFrame(QStringLiteral("scaleDeviceForm"), {.icon = existing ? QStringLiteral("✎") : QStringLiteral("⚖")},
                parent),
      m_existing(std::move(existing)), m_store(std::move(store))
{
    setMinimumWidth(340);
    setMaximumWidth(420);
    QWidget* box = contentWidget();
    content()->setContentsMargins(20, 16, 20, 8);
    content()->setSpacing(4);
    m_nicknameLabel = scaleFormLabel(box);
    m_nickname = scaleFormField(box, QStringLiteral("scaleNickname"), false);
    m_addressLabel = scaleFormLabel(box);
    m_address = scaleFormField(box, QStringLiteral("scaleAddress"), true);
    m_portLabel = scaleFormLabel(box);
    m_port = new QComboBox(box);
    m_port->setObjectName(QStringLiteral("scalePort"));
    m_port->setMinimumHeight(40);
    for (int port : scalePorts()) m_port->addItem(QString::number(port), port);
    // The text is left empty for retranslate to fill. This entry must stay last, since both the
    // constructor and retranslate find it at count() - 1.
    m_port->addItem(QString(), kScaleFormOtherPort);
    m_customPortLabel = scaleFormLabel(box);
    m_customPort = scaleFormField(box, QStringLiteral("scaleCustomPort"), true);
    m_userLabel = scaleFormLabel(box);
    m_user = scaleFormField(box, QStringLiteral("scaleUser"), false);
    m_passwordLabel = scaleFormLabel(box);
    m_password = scaleFormField(box, QStringLiteral("scalePassword"), false);
    m_password->setEchoMode(QLineEdit::Password);
    m_hint = new QLabel(box);
    m_hint->setObjectName(QStringLiteral("scaleLoginHint"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_nicknameLabel, m_nickname, m_addressLabel, m_address,
                                                      m_portLabel, m_port, m_customPortLabel, m_customPort,
                                                      m_userLabel, m_user, m_passwordLabel, m_password, m_hint})
        content()->addWidget(w);

    const ScaleDevice start = m_existing.value_or(ScaleDevice{.port = ScaleDevice::FtpPort});
    m_nickname->setText(start.nickname);
    m_address->setText(start.ip);
    // Port 9100 is found at index 1 and selected there. A port such as 8080 gives -1, so the last
    // entry is selected and "8080" goes into the custom field.
    const int listed = scalePorts().indexOf(start.port);
    m_port->setCurrentIndex(listed >= 0 ? listed : m_port->count() - 1);
    if (listed < 0) m_customPort->setText(QString::number(start.port));
    m_user->setText(start.username.value_or(QString()));
    // The kept password stays out of the form; its field stands for it until edited.
    if (m_existing && m_existing->password && !m_existing->password->isEmpty())
        m_password->setPlaceholderText(QStringLiteral("••••••••"));
    // textEdited reports typing but not setText, so the flag means the user touched the password.
    // It stays set, so a field typed in and then emptied yields an empty password, not the kept
    // one.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });

    // Connected after the fields are filled, so the starting values do not trigger refresh; the
    // retranslate call at the end runs it once for them all.
    for (QLineEdit* field : {m_nickname, m_address, m_customPort, m_user, m_password}) {
        connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    }
    connect(m_port, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    setFocusProxy(m_nickname);
    retranslate();
}

// No value means that the "other port" entry is selected and the custom field decides.
std::optional<int> ScaleDeviceForm::chosenPort() const
{
    const int port = m_port->currentData().toInt();
    return port == kScaleFormOtherPort ? std::nullopt : std::optional<int>(port);
}

// Gives 0 when the custom text is not a whole number, as with an empty field or "80.5".
int ScaleDeviceForm::effectivePort() const
{
    if (const auto port = chosenPort()) return *port;
    bool ok = false;
    const int port = m_customPort->text().trimmed().toInt(&ok);
    return ok ? port : 0;
}

void ScaleDeviceForm::refresh()
{
    m_customPortLabel->setVisible(!chosenPort());
    m_customPort->setVisible(!chosenPort());
    // The effective port is compared, so typing the FTP port into the custom field shows the login
    // as well. Hidden fields keep their text, and device() still passes it on.
    const bool ftp = effectivePort() == ScaleDevice::FtpPort;
    for (QWidget* w : std::initializer_list<QWidget*>{m_userLabel, m_user, m_passwordLabel, m_password, m_hint})
        w->setVisible(ftp);
    saveButton()->setEnabled(!isSaving() && !m_address->text().trimmed().isEmpty());
}

void ScaleDeviceForm::retranslate()
{
    const ScaleDevicesTexts& s = ScaleDevicesTexts::of();
    // The save button's text depends on whether a save is running, so a change of language during
    // one keeps the right wording.
    setFrameTexts(m_existing ? s.edit() : s.addDevice(), isSaving() ? s.saving() : s.save());
    m_nicknameLabel->setText(s.deviceNickname());
    m_addressLabel->setText(s.ipAddress());
    m_portLabel->setText(s.portLabel());
    m_port->setItemText(m_port->count() - 1, s.otherPort());
    m_customPortLabel->setText(s.portLabel());
    m_userLabel->setText(s.ftpUserName());
    m_passwordLabel->setText(s.ftpPassword());
    m_hint->setText(s.anonymousLoginHint());
    refresh();
}

// Carries over what the form does not show: the kept password until its field is edited, and the
// enabled state of an existing device. A new device passes no enabled state and leaves that to
// fromForm.
ScaleDevice ScaleDeviceForm::device() const
{
    const QString kept = m_existing ? m_existing->password.value_or(QString()) : QString();
    return ScaleDevice::fromForm(ScaleDevice::FormInput{
        .nickname = m_nickname->text(),
        .address = m_address->text(),
        .chosenPort = chosenPort(),
        .customPort = m_customPort->text(),
        .username = m_user->text(),
        .password = m_passwordEdited ? m_password->text() : kept,
        .editedEnabled = m_existing ? std::optional<bool>(m_existing->enabled) : std::nullopt,
    });
}

void ScaleDeviceForm::save()
{
    // Return in a text field calls save() without going through the button, so the conditions that
    // disable the button are checked again here.
    if (isSaving() || m_address->text().trimmed().isEmpty()) return;
    beginSaving();
    const ScaleDevice built = device();
    // Stays empty when the store throws; the exception is then only logged, and the failure is
    // shown without a reason. A refusal brings its own text.
    std::optional<Refusal> refused;
    bool stored = false;
    try {
        const Outcome<Done> outcome = m_store(built);
        stored = outcome.has_value();
        if (!stored) refused = outcome.refusal();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[scale] Error saving a scale device: ") + QString::fromUtf8(e.what()));
    }
    // Must come before refresh, which reads isSaving() and would otherwise leave the save button
    // disabled after a failure.
    endSaving();
    refresh();
    if (!stored) {
        showSaveFailed(refused ? refusalText(*refused) : QString());
        return;
    }
    closeSaved(true);
}

}  // namespace korval
