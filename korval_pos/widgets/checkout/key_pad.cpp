/*
 * Builds twelve equal push buttons from one string of labels and turns their clicks into three
 * kinds of signal: a digit with its value, the dot, and clear. The position of a character in that
 * string decides its grid cell and its slot in m_keys, and key() walks the same string to find a
 * button again. The pad keeps no typed text.
 */
#include "korval_pos/widgets/checkout/key_pad.h"

#include "korval_pos/widgets/theme.h"

#include <QGridLayout>
#include <QPushButton>

namespace korval {

namespace {

// Read row by row, three to a row: index 9 is the dot at row 3, column 0, and index 11 is C at row
// 3, column 2. Reordering the string moves the keys and their signals together.
constexpr char kLabels[] = "123456789.0C";

}  // namespace

KeyPad::KeyPad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyPad"));
    // A keypad reads 1-2-3 from the left in every language.
    setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < 12; ++i) {
        const QChar label = QLatin1Char(kLabels[i]);
        auto* key = new QPushButton(this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(64, 46);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        key->setCursor(Qt::PointingHandCursor);
        // Holds the plain label, since the text drawn on the dot and clear keys is a different
        // character.
        key->setProperty("key", QString(label));
        const bool clear = label == QLatin1Char('C');
        key->setText(clear ? QStringLiteral("⌫") : label == QLatin1Char('.') ? QStringLiteral("•") : QString(label));
        // The pressed look: darker, the shadow (a lower border) shrunk.
        key->setStyleSheet(QStringLiteral("QPushButton { background: #F4F6F7; color: %1; border: none;"
                                          " border-bottom: 3px solid #D5DBDE; border-radius: 10px;"
                                          " font-size: 20px; font-weight: 600; min-width: 0; }"
                                          "QPushButton:pressed { background: #DDE3E6; border-bottom-width: 1px; }")
                               .arg(clear ? theme::css(theme::kError) : QStringLiteral("#263238")));
        grid->addWidget(key, i / 3, i % 3);
        m_keys[i] = key;
        if (clear) {
            connect(key, &QPushButton::clicked, this, &KeyPad::clearPressed);
        } else if (label == QLatin1Char('.')) {
            connect(key, &QPushButton::clicked, this, &KeyPad::dotPressed);
        } else {
            const int digit = label.digitValue();
            // The digit is captured by value because the lambda outlives this pass of the loop;
            // the label '7' emits 7.
            connect(key, &QPushButton::clicked, this, [this, digit] { emit digitPressed(digit); });
        }
    }
}

QPushButton* KeyPad::key(QChar label) const
{
    // Compares with the logical label, not the drawn one, so 'C' finds the clear key while the
    // backspace sign finds nothing.
    for (int i = 0; i < 12; ++i)
        if (QLatin1Char(kLabels[i]) == label) return m_keys[i];
    return nullptr;
}

}  // namespace korval
