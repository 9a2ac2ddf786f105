/*
 * Shows the device record held by the app provider as read-only cards, or a single notice when
 * there is no record. rebuild() does the drawing: the constructor calls it once and
 * AppProvider::changed calls it again, and it replaces the whole content instead of updating
 * labels. It gets an empty panel from card() and fills it through addRow(), which depends on the
 * layout card() gave the panel. Value labels are named after their captions, which is how
 * valueOf() finds them later, and the copy buttons lead to copyValue().
 */
#include "korval_pos/screens/settings/device_info_settings.h"

#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korval {

namespace {

// Accent colours: a card's header, title and shadow share one, and the rows inside it are mostly
// grey. Green and red also mark the sync row as online or disconnected.
const QColor kBlue{0x19, 0x76, 0xD2};
const QColor kGreen{0x2E, 0x7D, 0x32};
const QColor kPurple{0x7B, 0x1F, 0xA2};
const QColor kTeal{0x00, 0x89, 0x7B};
const QColor kGrey{0x61, 0x61, 0x61};
const QColor kRed{0xC6, 0x28, 0x28};

// Folds a missing text and an empty one into the same empty string. A non-empty result therefore
// proves that the optional holds a value, and rebuild() dereferences it on that ground.
QString present(const std::optional<QString>& text) { return text ? *text : QString(); }

// A value cut to at most maxLines lines, with an ellipsis where lines were left out;
// each line is elided to the width the row gives it when drawn. text() keeps the whole
// lines, and a long value never widens the page.
class ElidedValue : public QLabel {
public:
    ElidedValue(const QString& value, int maxLines, QWidget* parent) : QLabel(parent)
    {
        // The ignored horizontal policy makes the layout disregard the text's own width, so the
        // label takes whatever the row has left and paintEvent() cuts the text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QStringList all = value.split(QLatin1Char('\n'));
        // At least one line is kept even for a maxLines of 0 or less, and split() gives one empty
        // entry for an empty value, so last() below has a line to work on. Four lines with
        // maxLines 3 leave three, the third ending in "…".
        QStringList lines = all.mid(0, std::max(1, maxLines));
        if (all.size() > lines.size()) lines.last() += QStringLiteral("…");
        setText(lines.join(QLatin1Char('\n')));
    }

protected:
    // Replaces QLabel's own drawing. The cut is worked out from text() at each paint, so a resized
    // row shows more or less of a line while the stored text stays the same.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QFontMetrics metrics(font());
        QStringList lines = text().split(QLatin1Char('\n'));
        // Each line keeps its own order: a phone number or a code reads the same in Arabic.
        for (QString& line : lines) line = isolated(metrics.elidedText(line, Qt::ElideRight, area.width()));
        // visualAlignment() turns a leading alignment to the right side in a right-to-left layout;
        // drawing with the raw alignment would leave the text on the left there.
        style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), lines.join(QLatin1Char('\n')), foregroundRole());
    }
};

// A square with a light wash of the colour behind an icon of that colour.
QLabel* iconTile(const QString& icon, const QColor& colour, int size, int fontPx, QWidget* parent)
{
    auto* tile = new QLabel(icon, parent);
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(size, size);
    // The corner radius follows the tile, a quarter of its side: 36 gives 9 and 32 gives 8. Each
    // further arg() fills the lowest marker still open, so the order of the calls must match the
    // numbering: two colours, radius, font size.
    tile->setStyleSheet(QStringLiteral("QLabel#iconTile { background: %1; color: %2; border: none; border-radius: %3px;"
                                       " font-size: %4px; }")
                            .arg(theme::css(colour, 0.15), theme::css(colour))
                            .arg(size / 4)
                            .arg(fontPx));
    return tile;
}

}  // namespace

// Takes the shortest digits that read back as the same double and adds ".0" when they look like an
// integer: 7 becomes "7.0", while 0.25 stays as it is. A text with an exponent, such as "1e+20",
// is left alone because ".0" after it would no longer be a number.
QString defaultDecimalText(double value)
{
    // Infinity and NaN have neither a point nor, in their text, an exponent, so they leave here
    // before ".0" could be added to them.
    if (!std::isfinite(value)) return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// A value of exactly 20 characters is shown whole; one of 25 is cut to 20 and then gets the three
// dots, 23 in all. This shortens the message only, since copyValue() puts the full value on the
// clipboard.
QString copiedValuePreview(const QString& value)
{
    return value.size() > 20 ? value.left(20) + QStringLiteral("...") : value;
}


// The outer layout has to exist before rebuild() runs, because rebuild() adds its content there.
// That layout stays for the life of the page while the content inside it is exchanged.
DeviceInfoSettings::DeviceInfoSettings(AppProvider& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("deviceInfoSettings"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    connect(&m_app, &AppProvider::changed, this, &DeviceInfoSettings::rebuild);
    rebuild();

    // The opacity goes to 0 before the entry animation is started, so the page is not first seen
    // at full strength and then faded in.
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, kFadeMs, QEasingCurve::OutCubic);
}

// Returns a panel that holds just its coloured header. Its layout must remain a QVBoxLayout:
// addRow() and the contacts part of rebuild() cast it to that type without a check.
QWidget* DeviceInfoSettings::card(const QString& icon, const QString& title, const QColor& colour, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("infoCard"));
    theme::styleAsCard(panel);
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    QColor tint = colour;
    tint.setAlphaF(0.15);
    shadow->setColor(tint);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    panel->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(panel);
    // No side or top margin, so the header band can touch the card's edges; whatever is added
    // below brings its own inset of 16.
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(10);
    auto* header = new QWidget(panel);
    header->setObjectName(QStringLiteral("cardHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The selector names the header, which keeps its background and rounded corners from being
    // inherited by the icon and title inside it.
    header->setStyleSheet(QStringLiteral("QWidget#cardHeader { background: %1; border-top-left-radius: 16px;"
                                         " border-top-right-radius: 16px; }")
                              .arg(theme::css(colour, 0.10)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(12);
    headerRow->addWidget(iconTile(icon, colour, 36, 20, header));
    auto* heading = new QLabel(title, header);
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setStyleSheet(QStringLiteral("background: transparent; color: %1; font-size: 16pt; font-weight: bold;")
                               .arg(theme::css(colour)));
    headerRow->addWidget(heading, 1);
    column->addWidget(header);
    return panel;
}

// Appends one row to a panel made by card(). The label may draw a shortened value, so the whole
// one is also kept in the tooltip and in the "fullValue" property. Rows without a caption should
// pass an objectName, as the contacts do, or their labels would all be named "value:".
void DeviceInfoSettings::addRow(QWidget* card, const QString& icon, const QString& caption, const QString& value,
                                const QColor& colour, bool copyable, int maxLines, const QString& objectName)
{
    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("infoRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("QWidget#infoRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(theme::css(colour, 0.05), theme::css(colour, 0.20)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);
    line->addWidget(iconTile(icon, colour, 32, 16, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* captionLabel = new QLabel(caption, row);
    captionLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt; font-weight: bold; border: none;"
                                               " background: transparent;")
                                    .arg(theme::css(colour)));
    // A hidden label takes no room in the layout, so a row without a caption is just its value.
    captionLabel->setVisible(!caption.isEmpty());
    auto* valueLabel = new ElidedValue(value, maxLines, row);
    valueLabel->setObjectName(objectName.isEmpty() ? QStringLiteral("value:") + caption : objectName);
    valueLabel->setProperty("caption", caption);
    valueLabel->setProperty("fullValue", value);
    valueLabel->setStyleSheet(QStringLiteral("color: #212121; font-size: 14pt; border: none; background: transparent;"));
    valueLabel->setToolTip(value);
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    line->addLayout(texts, 1);
    if (copyable) {
        auto* copy = new QToolButton(row);
        // The button is named after the caption, or after the value label when there is none: the
        // first contact gets "copy:contact0".
        copy->setObjectName(QStringLiteral("copy:") + (caption.isEmpty() ? valueLabel->objectName() : caption));
        copy->setText(QStringLiteral("❏"));
        copy->setToolTip(CommonTexts::of().copy());
        // The lambda holds its own copy of the full value, so the button copies what was passed in
        // and not the elided text on screen.
        connect(copy, &QToolButton::clicked, this, [this, value] { copyValue(value); });
        line->addWidget(copy);
    }
    // Inset from the card's sides; the header band alone runs edge to edge.
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(row);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(inset);
}

void DeviceInfoSettings::rebuild()
{
    if (m_content) {
        // The old content leaves the layout at once but is deleted later from the event loop, so a
        // handler still running in one of its children can finish.
        m_outer->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    const SettingsTexts& s = SettingsTexts::of();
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

    // The connection state is read once per rebuild, so the row shows it as it was when the page
    // was last drawn.
    const bool online = CloudStatus::isConnected();
    QWidget* info = card(QStringLiteral("ℹ"), s.deviceInfo(), kBlue, inner);
    addRow(info, QStringLiteral("⟳"), s.syncingStatus(), online ? s.online() : s.disconnected(), online ? kGreen : kRed, false);
    addRow(info, QStringLiteral("⌂"), s.englishCompanyName(), device->companyName, kGrey, false);
    addRow(info, QStringLiteral("⚑"), s.shopName(), device->shopName, kGrey, false);
    // Optional texts get a row only when there is something to show. The address further down
    // differs: its row is there in each case and reads notSpecified() when the record has none.
    if (!present(device->shopNameEn).isEmpty()) addRow(info, QStringLiteral("⚑"), s.englishShopName(), *device->shopNameEn, kGrey, false);
    column->addWidget(info);

    QWidget* business = card(QStringLiteral("⌂"), s.businessDetails(), kGreen, inner);
    addRow(business, QStringLiteral("⌖"), s.address(), device->address ? *device->address : s.notSpecified(), kGrey, false);
    if (!present(device->addressEn).isEmpty()) addRow(business, QStringLiteral("⌖"), s.englishAddress(), *device->addressEn, kGrey, false);
    if (!present(device->regNo).isEmpty()) addRow(business, QStringLiteral("№"), s.commercialRegNo(), *device->regNo, kGrey, true);
    if (!present(device->taxNo).isEmpty()) addRow(business, QStringLiteral("№"), s.taxNo(), *device->taxNo, kGrey, true);
    addRow(business, QStringLiteral("%"), s.tax(), defaultDecimalText(device->taxPerc) + QStringLiteral("%"), kGrey, false);
    if (!present(device->note).isEmpty()) addRow(business, QStringLiteral("✎"), s.note(), *device->note, kGrey, false, 3);
    column->addWidget(business);

    QWidget* system = card(QStringLiteral("⚙"), s.systemConfiguration(), kPurple, inner);
    addRow(system, QStringLiteral("⏲"), s.closeEvery(), QString::number(device->closeEvery) + QLatin1Char(' ') + s.months(), kGrey, false);
    // Day, month and year are joined without padding: 5 March 2024 reads "5/3/2024".
    const QDate closing = device->lastClosing.toQDateTime().date();
    addRow(system, QStringLiteral("🗓"), s.lastClosing(),
           QStringLiteral("%1/%2/%3").arg(closing.day()).arg(closing.month()).arg(closing.year()), kGrey, false);
    column->addWidget(system);

    QWidget* contacts = card(QStringLiteral("☎"), s.contactsTitle(), kTeal, inner);
    if (device->contacts.isEmpty()) {
        auto* none = new QLabel(s.noContacts(), contacts);
        none->setObjectName(QStringLiteral("noContacts"));
        none->setContentsMargins(16, 0, 16, 0);
        static_cast<QVBoxLayout*>(contacts->layout())->addWidget(none);
    }
    // Contacts have no caption to be found by, so their labels are named by position: "contact0",
    // "contact1" and so on.
    for (int i = 0; i < device->contacts.size(); ++i)
        addRow(contacts, QStringLiteral("☎"), QString(), device->contacts[i], kGrey, true, 1,
               QStringLiteral("contact%1").arg(i));
    column->addWidget(contacts);
    column->addStretch(1);

    // The inner widget is handed over once its layout is complete, as QScrollArea expects;
    // setWidget() also makes the scroll area its owner.
    scroll->setWidget(inner);
    m_content = scroll;
    m_outer->addWidget(m_content);
}

// Rebuilds the name addRow() gave the label, so the caption must match the one used when the page
// was drawn. After a language change an old caption finds nothing. Contact rows are named
// differently and cannot be reached this way.
QLabel* DeviceInfoSettings::valueOf(const QString& caption) const
{
    if (!m_content) return nullptr;
    return m_content->findChild<QLabel*>(QStringLiteral("value:") + caption);
}

void DeviceInfoSettings::copyValue(const QString& value)
{
    QApplication::clipboard()->setText(value);
    FloatingMessage::show(this, SettingsTexts::of().copiedToClipboardPrefix() + isolated(copiedValuePreview(value)),
                          FloatingMessage::Kind::Success, kCopyMessageMs);
}

}  // namespace korval
