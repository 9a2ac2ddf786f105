#pragma once
// A period card the user taps: as tall as what its layout holds, which a plain button
// ignores.
#include <QLayout>
#include <QPushButton>

namespace korval {

class PeriodCardButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
};

}  // namespace korval
