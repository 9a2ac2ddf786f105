#include "korval_pos/widgets/sell/search_bar_parts.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace korval {

void markHandlesCodes(QWidget* field) { field->setProperty(kHandlesCodesProperty, true); }

bool handlesCodesItself(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->property(kHandlesCodesProperty).toBool()) return true;
    return false;
}

bool isWeighedLabel(const QString& code)
{
    if (code.size() != 13 || !code.startsWith(QLatin1String("20"))) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool isLegendKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Question || key.text() == QLatin1String("?");
}

QToolButton* makeHotkeyButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("hotkeyHintButton"));
    button->setText(QStringLiteral("⌨"));
    button->setToolTip(S::of().keyboardShortcutsTip());
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton#hotkeyHintButton { font-size: 20px; color: %1; background: white;"
                                         " border: 1px solid #D5DBDA; border-radius: 22px; }"
                                         "QToolButton#hotkeyHintButton:hover { background: %2; }")
                              .arg(theme::css(theme::kBrand), theme::css(theme::kPrimary, 0.15)));
    return button;
}

void showNoResults(QWidget* anchor, const QString& text)
{
    FloatingMessage::show(anchor, S::of().noResultsFor() + text, FloatingMessage::Kind::Error, 2000);
}

}  // namespace korval
