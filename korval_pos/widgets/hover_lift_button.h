#pragma once
// A wide action button that lifts by 2 pixels and casts a brand-coloured shadow while
// the pointer is over it (over 180 ms). While loading it is dimmed, takes no clicks
// and turns a small white spinner in place of its label.
#include <QPushButton>

namespace korval {

class LiftShadowEffect;

class HoverLiftButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 180;

    explicit HoverLiftButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool hovered() const { return m_hovered; }
    qreal lift() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal target);
    void applyLook();

    LiftShadowEffect* m_shadow;
    QString m_label;
    bool m_loading = false;
    bool m_hovered = false;
    qreal m_look = 0;
    qreal m_spin = 0;
};

}  // namespace korval
