#pragma once
// A period card the user taps: a white rounded card whose border takes the page's accent
// under the pointer, as tall as what its layout holds (which a plain button ignores).
#include <QColor>
#include <QPushButton>

namespace korval {

class PeriodCardButton : public QPushButton {
public:
    PeriodCardButton(const QColor& accent, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}  // namespace korval
