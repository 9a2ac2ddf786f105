#pragma once
// The white rounded box of the form fields. While the field inside has the keyboard focus
// its border turns teal and thicker with a soft teal glow along its inner edge; the change
// eases in and out. Painted here rather than with a graphics effect, which would draw
// blank inside a parent that fades or casts a shadow.
#include <QColor>
#include <QFrame>

class QVariantAnimation;

namespace korval {

class FieldBox : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFocusMs = 140;
    static const QColor kFocusColour;  // teal #006A63
    static const QColor kIdleBorder;   // grey-green #BDC9C6 at 50%

    explicit FieldBox(QWidget* parent = nullptr);

    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    // 0 at rest, 1 fully focused.
    qreal focusProgress() const { return m_progress; }

signals:
    void focusProgressChanged(qreal progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_focused = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace korval
