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
    ModeTile(QString icon, QColor accent, std::function<void()> action, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& description);
    bool hovered() const { return m_hovered; }
    QString title() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();

    QColor m_accent;
    std::function<void()> m_action;
    bool m_hovered = false;
    QLabel* m_title;
    QLabel* m_description;
};

}  // namespace korval
