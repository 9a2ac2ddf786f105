#pragma once
// The strip of sell tabs: one chip per open tab (dot and name; a close control while
// the pointer is over it) and a round "+" that opens a new tab, disabled at ten tabs.
// It reads and changes the app-wide tab list itself and redraws on every change.
// Closing a tab that holds a table's open order asks first; any other tab closes at once.
#include <QToolButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace korval {

class ModalHost;
class SellTabsProvider;

class SellTabChip : public QWidget {
    Q_OBJECT
public:
    SellTabChip(const QString& name, bool active, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }
    bool hovered() const { return m_hovered; }
    QString name() const;
    QToolButton* closeButton() const { return m_close; }

signals:
    void selected();
    void closeRequested();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_active;
    bool m_hovered = false;
    QLabel* m_name;
    QToolButton* m_close;
};

class SellTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    // modals: where the closing question is asked; none closes at once.
    SellTabBar(SellTabsProvider& tabs, ModalHost* modals, QWidget* parent = nullptr);
    void retranslate();
    // What a new tab is called: the sell screen's name, in the screen's language.
    static QString newTabName();
    // The name a tab is shown by: the default one in the language shown.
    static QString shownTabName(const QString& stored);

    const std::vector<SellTabChip*>& chips() const { return m_chips; }
    QToolButton* addButton() const { return m_add; }
    // What a click on a chip's close control does.
    void requestClose(int index);

private:
    void rebuild();

    SellTabsProvider& m_tabs;
    ModalHost* m_modals;
    QScrollArea* m_scroll;
    QWidget* m_strip;
    QHBoxLayout* m_row;
    std::vector<SellTabChip*> m_chips;
    QToolButton* m_add;
};

}  // namespace korval
