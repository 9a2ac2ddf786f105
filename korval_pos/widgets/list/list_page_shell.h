#pragma once
// The frame of a list screen: the title bar (user strip and back button, no logout),
// then the filter bar, the table filling the height and the page bar when given. The
// body fades in once, after the first frame.
#include <QWidget>

class QVBoxLayout;

namespace korval {

struct AppContext;
class ListFilterBar;
class ListTable;
class Paginator;
class TitleBar;

class ListPageShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 600;

    ListPageShell(AppContext& context, const QString& title, ListFilterBar* filterBar, ListTable* table,
                  Paginator* paginator = nullptr, int fadeDurationMs = kFadeMs, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Replaces the page bar; none removes it (loading, or a page without rows).
    void setPaginator(Paginator* paginator);
    Paginator* paginator() const { return m_paginator; }
    TitleBar* titleBar() const { return m_titleBar; }
    ListFilterBar* filterBar() const { return m_filterBar; }
    ListTable* table() const { return m_table; }
    QWidget* body() const { return m_body; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TitleBar* m_titleBar;
    QWidget* m_body;
    QVBoxLayout* m_column;
    ListFilterBar* m_filterBar;
    ListTable* m_table;
    Paginator* m_paginator = nullptr;
    int m_fadeMs;
    bool m_faded = false;
};

}  // namespace korval
