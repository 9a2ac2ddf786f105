#include "korval_pos/screens/settings/device_info_settings.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/floating_message.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

namespace {

const QColor kBlue{0x19, 0x76, 0xD2};
const QColor kGreen{0x2E, 0x7D, 0x32};
const QColor kPurple{0x7B, 0x1F, 0xA2};
const QColor kTeal{0x00, 0x89, 0x7B};
const QColor kGrey{0x61, 0x61, 0x61};
const QColor kRed{0xC6, 0x28, 0x28};

QString present(const std::optional<QString>& text) { return text ? *text : QString(); }

// The value cut after maxLines lines with an ellipsis (the label does not elide itself).
QString clipLines(const QString& value, int maxLines)
{
    const QStringList lines = value.split(QLatin1Char('\n'));
    if (lines.size() <= maxLines) return value;
    return QStringList(lines.mid(0, maxLines)).join(QLatin1Char('\n')) + QStringLiteral("…");
}

}  // namespace

QString defaultDecimalText(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

QString copiedValuePreview(const QString& value)
{
    return value.size() > 20 ? value.left(20) + QStringLiteral("...") : value;
}


DeviceInfoSettings::DeviceInfoSettings(AppProvider& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("deviceInfoSettings"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    connect(&m_app, &AppProvider::changed, this, &DeviceInfoSettings::rebuild);
    rebuild();

    QPointer<TransformFadeEffect> effect = transformFade(this);
    effect->setOpacity(0);
    QPointer<DeviceInfoSettings> self(this);
    animateValue(this, kFadeMs, 0, 1, QEasingCurve::OutCubic, [self, effect](qreal v) {
        if (!self || !effect) return;
        effect->setOpacity(v);
        if (v >= 1) self->setGraphicsEffect(nullptr);
    });
}

QWidget* DeviceInfoSettings::card(const QString& title, const QColor& colour, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("infoCard"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QWidget#infoCard { background: white; border-radius: 16px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    QColor tint = colour;
    tint.setAlphaF(0.15);
    shadow->setColor(tint);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    panel->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(10);
    auto* header = new QLabel(title, panel);
    header->setObjectName(QStringLiteral("cardTitle"));
    header->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 16pt; font-weight: bold;"
                                         " padding: 14px 16px; border-top-left-radius: 16px;"
                                         " border-top-right-radius: 16px;")
                              .arg(theme::css(colour, 0.10), theme::css(colour)));
    column->addWidget(header);
    return panel;
}

void DeviceInfoSettings::addRow(QWidget* card, const QString& caption, const QString& value, const QColor& colour,
                                bool copyable, int maxLines, const QString& objectName)
{
    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("infoRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("QWidget#infoRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(theme::css(colour, 0.05), theme::css(colour, 0.20)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    auto* captionLabel = new QLabel(caption, row);
    captionLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt; font-weight: bold;").arg(theme::css(colour)));
    auto* valueLabel = new QLabel(row);
    valueLabel->setObjectName(objectName.isEmpty() ? QStringLiteral("value:") + caption : objectName);
    valueLabel->setProperty("caption", caption);
    valueLabel->setProperty("fullValue", value);
    valueLabel->setStyleSheet(QStringLiteral("color: #212121; font-size: 14pt;"));
    const QString shown = clipLines(value, maxLines);
    valueLabel->setText(maxLines == 1 ? QFontMetrics(valueLabel->font()).elidedText(shown, Qt::ElideRight, 480) : shown);
    valueLabel->setToolTip(value);
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    line->addLayout(texts, 1);
    if (copyable) {
        auto* copy = new QToolButton(row);
        copy->setObjectName(QStringLiteral("copy:") + caption);
        copy->setText(QStringLiteral("❏"));
        copy->setToolTip(S::of().copy());
        connect(copy, &QToolButton::clicked, this, [this, value] { copyValue(value); });
        line->addWidget(copy);
    }
    card->layout()->setContentsMargins(0, 0, 0, 16);
    static_cast<QVBoxLayout*>(card->layout())->addWidget(row);
    row->setContentsMargins(16, 0, 16, 0);
}

void DeviceInfoSettings::rebuild()
{
    if (m_content) {
        m_outer->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    const S& s = S::of();
    const std::optional<Device>& device = m_app.device();
    if (!device) {
        auto* notice = new QLabel(QStringLiteral("?\n") + s.noDeviceInfo(), this);
        notice->setObjectName(QStringLiteral("noDeviceInfo"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setStyleSheet(QStringLiteral("font-size: 16px; color: rgba(0,0,0,138);"));
        m_content = notice;
        m_outer->addWidget(m_content);
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    const bool online = CloudStatus::isConnected();
    QWidget* info = card(s.deviceInfo(), kBlue, inner);
    addRow(info, s.syncingStatus(), online ? s.online() : s.disconnected(), online ? kGreen : kRed, false);
    addRow(info, s.englishCompanyName(), device->companyName, kGrey, false);
    addRow(info, s.shopName(), device->shopName, kGrey, false);
    if (!present(device->shopNameEn).isEmpty()) addRow(info, s.englishShopName(), *device->shopNameEn, kGrey, false);
    column->addWidget(info);

    QWidget* business = card(s.businessDetails(), kGreen, inner);
    addRow(business, s.address(), device->address ? *device->address : s.notSpecified(), kGrey, false);
    if (!present(device->addressEn).isEmpty()) addRow(business, s.englishAddress(), *device->addressEn, kGrey, false);
    if (!present(device->regNo).isEmpty()) addRow(business, s.commercialRegNo(), *device->regNo, kGrey, true);
    if (!present(device->taxNo).isEmpty()) addRow(business, s.taxNo(), *device->taxNo, kGrey, true);
    addRow(business, s.tax(), defaultDecimalText(device->taxPerc) + QStringLiteral("%"), kGrey, false);
    if (!present(device->note).isEmpty()) addRow(business, s.note(), *device->note, kGrey, false, 3);
    column->addWidget(business);

    QWidget* system = card(s.systemConfiguration(), kPurple, inner);
    addRow(system, s.closeEvery(), QString::number(device->closeEvery) + QLatin1Char(' ') + s.months(), kGrey, false);
    const QDate closing = device->lastClosing.toQDateTime().date();
    addRow(system, s.lastClosing(),
           QStringLiteral("%1/%2/%3").arg(closing.day()).arg(closing.month()).arg(closing.year()), kGrey, false);
    column->addWidget(system);

    QWidget* contacts = card(s.contactsTitle(), kTeal, inner);
    if (device->contacts.isEmpty()) {
        auto* none = new QLabel(s.noContacts(), contacts);
        none->setObjectName(QStringLiteral("noContacts"));
        none->setContentsMargins(16, 0, 16, 0);
        static_cast<QVBoxLayout*>(contacts->layout())->addWidget(none);
    }
    for (int i = 0; i < device->contacts.size(); ++i)
        addRow(contacts, QStringLiteral("☎"), device->contacts[i], kTeal, true, 1,
               QStringLiteral("contact%1").arg(i));
    column->addWidget(contacts);
    column->addStretch(1);

    scroll->setWidget(inner);
    m_content = scroll;
    m_outer->addWidget(m_content);
}

QLabel* DeviceInfoSettings::valueOf(const QString& caption) const
{
    if (!m_content) return nullptr;
    return m_content->findChild<QLabel*>(QStringLiteral("value:") + caption);
}

void DeviceInfoSettings::copyValue(const QString& value)
{
    QApplication::clipboard()->setText(value);
    FloatingMessage::show(this, S::of().copiedToClipboardPrefix() + copiedValuePreview(value),
                          FloatingMessage::Kind::Success, kCopyMessageMs);
}

}  // namespace korval
