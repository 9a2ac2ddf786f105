#pragma once
// A key cap showing a shortcut ("F7", "Shift+S"): monospaced bold text on a light cap
// with a grey edge, or white on a translucent cap on a filled button (inverted).
#include <QColor>
#include <QLabel>

namespace korval {

class KbdChip : public QLabel {
    Q_OBJECT
public:
    KbdChip(const QString& keyText, const QColor& colour, bool inverted = false, QWidget* parent = nullptr);
    void setColour(const QColor& colour, bool inverted);
};

}  // namespace korval
