#pragma once
// A large choice card: a round badge with the icon in the accent colour, the title
// and the description; a click anywhere runs the action. While the pointer is over it
// the border takes the accent colour at double width.
#include <QColor>
#include <QFrame>

#include <functional>

class QLabel;

namespace korval {

class ModeTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 180;

    ModeTile(QString icon, QColor accent, std::function<void()> action, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& description);
    bool hovered() const { return m_hovered; }
    // 0 at rest, 1 when the hover look is fully shown.
    qreal hoverLook() const { return m_look; }
    QString title() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();
    void animateTo(qreal target);

    QColor m_accent;
    std::function<void()> m_action;
    bool m_hovered = false;
    qreal m_look = 0;
    QLabel* m_title;
    QLabel* m_description;
};

}  // namespace korval
