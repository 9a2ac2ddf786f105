/*
 * Offers two tiles for the device's mode, stores the chosen one and moves on: PRIMARY leads to
 * /reconnect, POS to /pos-discovery. The constructor builds the labels and tiles without wording
 * and ends with retranslate(), which fills it in. A click on a tile runs pick(), which navigates
 * only after the mode has been stored. The tiles start side by side, and resizeEvent() turns their
 * layout to fit the width.
 */
#include "korval_pos/screens/start/device_mode_selector_screen.h"

#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/start/mode_tile.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/start/gradient_page.h"
#include "korval_pos/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace korval {

DeviceModeSelectorScreen::DeviceModeSelectorScreen(AppContext& context) : RoutePage(context)
{
    QWidget* body = buildGradientPage(*this, QStringLiteral("modeBody"), false);

    auto* outer = new QHBoxLayout(body);
    auto* content = new QWidget(body);
    // resizeEvent() repeats this 900 and the side margins below (24 + 24 = 48), so these numbers
    // have to change together.
    content->setMaximumWidth(900);
    outer->addWidget(content);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(24, 24, 24, 24);
    c->setSpacing(16);
    c->addStretch(1);
    auto* icon = new QLabel(QStringLiteral("🖧"), content);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 64px; color: %1;").arg(theme::css(theme::kPrimary)));
    c->addWidget(icon);
    m_heading = new QLabel(content);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    c->addWidget(m_heading);
    m_explanation = new QLabel(content);
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    m_explanation->setStyleSheet(QStringLiteral("font-size: 15px; color: rgba(0,0,0,138);"));
    c->addWidget(m_explanation);

    m_tilesArea = new QWidget(content);
    m_tiles = new QBoxLayout(QBoxLayout::LeftToRight, m_tilesArea);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(24);
    m_primary = new ModeTile(QStringLiteral("🖥"), theme::kPrimary,
                             [this] { pick(QStringLiteral("PRIMARY"), QStringLiteral("/reconnect")); }, m_tilesArea);
    m_pos = new ModeTile(QStringLiteral("⌨"), theme::kDeepOrange,
                         [this] { pick(QStringLiteral("POS"), QStringLiteral("/pos-discovery")); }, m_tilesArea);
    m_tiles->addWidget(m_primary, 1);
    m_tiles->addWidget(m_pos, 1);
    c->addWidget(m_tilesArea);
    c->addStretch(1);
    // Comes last because retranslate() uses both labels and both tiles, which must exist by then.
    retranslate();
}

void DeviceModeSelectorScreen::retranslate()
{
    const StartTexts& s = StartTexts::of();
    m_heading->setText(s.chooseDeviceType());
    m_explanation->setText(s.deviceTypeQuestion());
    m_primary->setTexts(s.primaryDevice(), s.primaryDeviceDescription());
    m_pos->setTexts(s.posTerminal(), s.posTerminalDescription());
}

bool DeviceModeSelectorScreen::tilesSideBySide() const
{
    return m_tiles->direction() == QBoxLayout::LeftToRight;
}

void DeviceModeSelectorScreen::resizeEvent(QResizeEvent* event)
{
    RoutePage::resizeEvent(event);
    // The tiles' width: the content column (at most 900) less its margins.
    const int available = std::min(event->size().width(), 900) - 48;
    // A width of 748 leaves 700, which is not above the limit, so the tiles stack; 749 leaves 701
    // and they stand side by side. From 900 upwards the result stays at 852.
    m_tiles->setDirection(available > kSideBySideAbove ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DeviceModeSelectorScreen::pick(const QString& mode, const QString& route)
{
    // Stored first: closing the window right after the click keeps the choice. A choice
    // that cannot be stored is shown and the page stays.
    if (!guardData([&] { app().setDeviceMode(mode); })) return;
    // Storing may have left another page on top; then the choice stays stored, but that page is
    // not replaced.
    if (navigator().isTop(this)) navigator().replace(route);
}

}  // namespace korval
