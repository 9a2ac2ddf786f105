#pragma once
// The frame of the screens that hold several pages behind one navigation list: the
// panel on the start side (left in English, right in Arabic) and, beside it, a header
// naming the selected page above the page itself. The owning screen keeps the
// selected index; the shell only reports clicks.
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace korval {

struct SidebarItem {
    QString icon;
    QString label;
};

class SidebarNavRow : public QWidget {
    Q_OBJECT
public:
    SidebarNavRow(const SidebarItem& item, std::function<void()> onClick, QWidget* parent = nullptr);
    void setItem(const SidebarItem& item);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool hovered() const { return m_hovered; }
    QString labelText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void animateTo(const QColor& colour);
    void restyle();

    std::function<void()> m_onClick;
    QLabel* m_icon;
    QLabel* m_label;
    QLabel* m_bar;
    QColor m_background{Qt::transparent};
    bool m_selected = false;
    bool m_hovered = false;
};

class SidebarShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 260;
    static constexpr int kEntranceMs = 320;

    // pages: one per item, in the same order; the shell owns them.
    SidebarShell(const QString& title, const QString& icon, std::vector<SidebarItem> items, int selectedIndex,
                 std::function<void(int)> onSelect, std::vector<QWidget*> pages, QWidget* parent = nullptr);
    // The same with pages made as they are needed, so that a screen of heavy pages draws
    // its first frame at once: the selected page with the shell, each other one a turn of
    // the event loop after the shell's first frame (one page a turn, while the shell is
    // shown), or at once when it is selected or asked for by page(). A maker that gives
    // none makes the page unavailable.
    using MakePage = std::function<QWidget*()>;
    SidebarShell(const QString& title, const QString& icon, std::vector<SidebarItem> items, int selectedIndex,
                 std::function<void(int)> onSelect, std::vector<MakePage> makers, QWidget* parent = nullptr);

    // A page not built yet: its notice in the middle.
    static QWidget* unavailablePage();

    // Redraws with new texts or a new selection; the pages stay alive. New items come
    // with a change of language, which the notices of pages not built yet follow.
    void setTitle(const QString& title);
    void setItems(std::vector<SidebarItem> items);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    QWidget* panel() const { return m_panel; }
    QWidget* contentArea() const { return m_content; }
    SidebarNavRow* row(int index) const { return m_rows.at(static_cast<size_t>(index)); }
    QStackedWidget* pages() const { return m_pages; }
    // The item's page, made now if its turn has not come.
    QWidget* page(int index);
    // Another page in the item's place; the one it replaces is deleted.
    void replacePage(int index, QWidget* page);
    // Pages still to be made.
    int pagesToMake() const;
    QString headerText() const;
    QString titleText() const;
    // The entrance: 0 when it starts, 1 once it is done.
    qreal entrance() const { return m_entrance; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEntrance(qreal t);
    void startMaking();
    void makeNext();

    std::vector<SidebarItem> m_items;
    int m_selected;
    std::function<void(int)> m_onSelect;
    QWidget* m_panel;
    QLabel* m_title;
    QLabel* m_titleIcon;
    QVBoxLayout* m_rowsLayout;
    std::vector<SidebarNavRow*> m_rows;
    QWidget* m_content;
    QLabel* m_headerIcon;
    QLabel* m_headerLabel;
    QStackedWidget* m_pages;
    qreal m_entrance = 0;
    bool m_started = false;
    std::vector<MakePage> m_makers;  // of the pages not made yet; empty once all are
    bool m_making = false;
};

}  // namespace korval
