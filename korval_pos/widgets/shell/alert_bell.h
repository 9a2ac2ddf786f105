#pragma once
// The bell of the title bar's user strip: the number of active stock and expiry alerts
// and, on a click, a drop-down panel listing them by kind, each dismissable. A click
// also rebuilds the alerts.
#include "korval_pos/services/alert_center.h"

#include <QFrame>
#include <QToolButton>

#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korval {

class AlertRow : public QFrame {
    Q_OBJECT
public:
    AlertRow(const AlertEntry& entry, std::weak_ptr<AlertCenter> center, QWidget* parent = nullptr);
    const QString& key() const { return m_key; }
    QLabel* messageLabel() const { return m_message; }
    QToolButton* closeButton() const { return m_close; }

private:
    QString m_key;
    QLabel* m_message;
    QToolButton* m_close;
};

class AlertPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMaxHeight = 520;

    explicit AlertPanel(std::weak_ptr<AlertCenter> center, QWidget* parent = nullptr);
    // Lists the alerts again, in the active language, and takes the height they need,
    // up to the most; beyond it the list scrolls.
    void rebuild();
    QLabel* titleLabel() const { return m_title; }
    QScrollArea* list() const { return m_scroll; }
    // The section headings shown, in order.
    QStringList headings() const;
    std::vector<AlertRow*> rows() const;
    QLabel* countLabel() const { return m_count; }

signals:
    // A press on the widget the panel drops from, which closed the panel.
    void anchorPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitToContent();

    std::weak_ptr<AlertCenter> m_center;
    QWidget* m_header;
    QLabel* m_title;
    QLabel* m_count;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column;
};

class AlertBell : public QToolButton {
    Q_OBJECT
public:
    explicit AlertBell(std::weak_ptr<AlertCenter> center, QWidget* parent = nullptr);
    ~AlertBell() override;

    // "" without alerts, the count below 100, else "99+".
    static QString badgeText(int count);
    QLabel* badge() const { return m_badge; }
    AlertPanel* panel() const { return m_panel; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggle();

    static constexpr int kBadgeBeyond = 4;

    std::weak_ptr<AlertCenter> m_center;
    QString m_colour;
    int m_listener = 0;
    QLabel* m_badge;
    AlertPanel* m_panel;
};

}  // namespace korval
