#pragma once
// The currency sign drawn beside amounts: "SDG" in English, "ج.س" in Arabic. It follows
// a language switch by itself (the layout direction changes with the language).
#include <QColor>
#include <QLabel>

#include <optional>

namespace korval {

class CurrencyText : public QLabel {
    Q_OBJECT
public:
    // No colour: the theme's primary colour.
    explicit CurrencyText(std::optional<QColor> color = std::nullopt, qreal size = 14, int fontWeight = QFont::Bold,
                          QWidget* parent = nullptr);
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
};

}  // namespace korval
