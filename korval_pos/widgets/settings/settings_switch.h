#pragma once
// The on/off switch of the settings pages: a rounded track with a knob, teal when on.
// A click toggles it; `toggled` follows, as for any checkable button.
#include <QAbstractButton>

namespace korval {

class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korval
