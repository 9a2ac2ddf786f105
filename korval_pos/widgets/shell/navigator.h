#pragma once
// The root navigator: a stack of named pages, the top one shown. Every navigation
// builds a new page with fresh state. Before a page is built the route guard may
// refuse the route: the refusal is shown as an error card and the stack stays as it
// was.
#include "korval_pos/widgets/shell/page.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QStackedLayout;

namespace korval {

class Navigator : public QWidget {
    Q_OBJECT
public:
    // Builds the page of a route name (the route table); never none.
    using Builder = std::function<RoutePage*(const QString& name, const QVariant& arguments)>;
    // A refusal (card title, message) or none when the route may open.
    struct Refusal {
        QString title;
        QString message;
    };
    using Guard = std::function<std::optional<Refusal>(const QString& name)>;

    explicit Navigator(QWidget* parent = nullptr);

    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setGuard(Guard guard) { m_guard = std::move(guard); }

    // Each returns false (and changes nothing) when the guard refuses the route.
    bool push(const QString& name, const QVariant& arguments = {});
    // The top page leaves and the new one takes its place.
    bool replace(const QString& name, const QVariant& arguments = {});
    // Every page leaves; the stack holds only the new one.
    bool resetTo(const QString& name, const QVariant& arguments = {});
    // Back one page; the last page stays.
    void pop();
    bool canPop() const { return m_pages.size() > 1; }

    RoutePage* top() const { return m_pages.empty() ? nullptr : m_pages.back(); }
    bool isTop(const RoutePage* page) const { return page != nullptr && top() == page; }
    QString topName() const { return top() ? top()->routeName() : QString(); }
    QStringList routeNames() const;
    int depth() const { return static_cast<int>(m_pages.size()); }

    // Every open page sets its texts again (a language switch).
    void retranslateAll();

signals:
    void routeChanged(const QString& name);

private:
    enum class Mode { Push, Replace, Reset };
    bool navigate(Mode mode, const QString& name, const QVariant& arguments);
    void discard(RoutePage* page);

    QStackedLayout* m_stack;
    std::vector<RoutePage*> m_pages;
    Builder m_builder;
    Guard m_guard;
};

}  // namespace korval
