/*
 * Lays out fourteen keys and translates each click into a signal: digits, zero included, travel as
 * text through one signal, while clear, decimal point, backspace and enter have their own. The
 * constructor creates each key through addKey(), which also records it by name in m_keys, and
 * key() looks it up there. The pad holds no text of its own, so whoever listens does the editing.
 */
#include "korval_pos/widgets/checkout/modern_keypad.h"

#include "korval_pos/widgets/theme.h"

#include <QGridLayout>
#include <QPushButton>

namespace korval {

namespace {

QString keyStyle(const QString& background, const QString& colour)
{
    // The three values are filled in by a single arg() call, so a percent sign inside one of them
    // is not taken for a marker. The pressed colour is the same for every key.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                          " font-size: 20px; font-weight: 600; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(background, colour, theme::css(theme::kBrand, 0.18));
}

}  // namespace

ModernKeypad::ModernKeypad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modernKeypad"));
    // Digits keep their order in a right-to-left dialog, as on a calculator.
    setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QString digit = keyStyle(QStringLiteral("#F1F4F3"), QStringLiteral("#181D1C"));
    for (int n = 1; n <= 9; ++n) {
        const QString d = QString::number(n);
        QPushButton* key = addKey(d, d, digit);
        // The text is captured by value because d ends with this pass of the loop.
        connect(key, &QPushButton::clicked, this, [this, d] { emit digitPressed(d); });
        // Counts from n - 1 to fill three to a row: 6 lands at row 1, column 2, and 7 starts row
        // 2.
        grid->addWidget(key, (n - 1) / 3, (n - 1) % 3);
    }
    QPushButton* clear = addKey(QStringLiteral("clear"), QStringLiteral("✕"),
                                keyStyle(theme::css(theme::kError, 0.12), theme::css(theme::kError)));
    QPushButton* zero = addKey(QStringLiteral("0"), QStringLiteral("0"), digit);
    QPushButton* point = addKey(QStringLiteral("."), QStringLiteral("."), digit);
    QPushButton* back = addKey(QStringLiteral("backspace"), QStringLiteral("⌫"),
                               keyStyle(theme::css(theme::kDeepOrange, 0.14), theme::css(theme::kDeepOrange)));
    QPushButton* enter = addKey(QStringLiteral("enter"), QStringLiteral("✓"),
                                keyStyle(QStringLiteral("#2E7D32"), QStringLiteral("white")));
    connect(clear, &QPushButton::clicked, this, &ModernKeypad::clearPressed);
    connect(zero, &QPushButton::clicked, this, [this] { emit digitPressed(QStringLiteral("0")); });
    connect(point, &QPushButton::clicked, this, &ModernKeypad::decimalPressed);
    connect(back, &QPushButton::clicked, this, &ModernKeypad::backspacePressed);
    connect(enter, &QPushButton::clicked, this, &ModernKeypad::enterPressed);
    grid->addWidget(clear, 3, 0);
    grid->addWidget(zero, 3, 1);
    grid->addWidget(point, 3, 2);
    // The wide row: backspace and enter share the three columns.
    auto* wide = new QGridLayout();
    wide->setSpacing(8);
    wide->addWidget(back, 0, 0);
    wide->addWidget(enter, 0, 1);
    // A grid of its own, placed across all three columns, lets two keys split the row; as direct
    // cells of the outer grid they would follow its three columns.
    grid->addLayout(wide, 4, 0, 1, 3);
}

QPushButton* ModernKeypad::addKey(const QString& name, const QString& label, const QString& style)
{
    auto* key = new QPushButton(label, this);
    key->setObjectName(QStringLiteral("key-") + name);
    // Pressing a key leaves the focus in the field being filled, so typing on a keyboard still
    // reaches it.
    key->setFocusPolicy(Qt::NoFocus);
    key->setCursor(Qt::PointingHandCursor);
    key->setMinimumHeight(48);
    key->setStyleSheet(style);
    // The name must be unique: a second key of the same name would replace the first in the map,
    // and key() would no longer find it.
    m_keys[name] = key;
    return key;
}

QPushButton* ModernKeypad::key(const QString& name) const
{
    // Looks up without inserting, so an unknown name yields null and leaves the map as it was.
    // Names are words for the special keys, such as "clear", not their drawn signs.
    const auto it = m_keys.find(name);
    return it == m_keys.end() ? nullptr : it->second;
}

}  // namespace korval
