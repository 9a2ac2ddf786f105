/*
 * Keeps two views of the open pages in step: m_pages holds their order, m_stack shows the last of
 * them. push(), replace() and resetTo() all run through navigate(), which asks the guard, builds
 * the page, drops what the mode says and shows the new one; pop() only drops and shows.
 * routeChanged goes out last, once both agree.
 */
#include "korval_pos/widgets/shell/navigator.h"

#include "korval_pos/services/alert_stack.h"

#include <QStackedLayout>

namespace korval {

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

bool Navigator::push(const QString& name, const QVariant& arguments) { return navigate(Mode::Push, name, arguments); }
bool Navigator::replace(const QString& name, const QVariant& arguments)
{
    return navigate(Mode::Replace, name, arguments);
}
bool Navigator::resetTo(const QString& name, const QVariant& arguments)
{
    return navigate(Mode::Reset, name, arguments);
}

bool Navigator::navigate(Mode mode, const QString& name, const QVariant& arguments)
{
    if (m_guard) {
        if (auto refusal = m_guard(name)) {
            AlertStack::instance().showAlert(MessageData{refusal->title, refusal->message}, true);
            return false;
        }
    }
    // Built before any old page goes, so if the builder throws, the stack is still intact. A
    // builder must be set by now: calling an empty std::function throws.
    RoutePage* page = m_builder(name, arguments);
    page->setRouteName(name);
    // With no page open, Replace has nothing to drop and acts like Push.
    if (mode == Mode::Replace && !m_pages.empty()) {
        discard(m_pages.back());
        m_pages.pop_back();
    } else if (mode == Mode::Reset) {
        for (RoutePage* old : m_pages) discard(old);
        m_pages.clear();
    }
    m_pages.push_back(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit routeChanged(name);
    return true;
}

void Navigator::pop()
{
    if (!canPop()) return;
    discard(m_pages.back());
    m_pages.pop_back();
    m_stack->setCurrentWidget(m_pages.back());
    emit routeChanged(m_pages.back()->routeName());
}

void Navigator::discard(RoutePage* page)
{
    // A page may be navigating from its own handler: it goes once that returns.
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const RoutePage* p : m_pages) names.append(p->routeName());
    return names;
}

void Navigator::retranslateAll()
{
    for (RoutePage* p : m_pages) p->retranslate();
}

}  // namespace korval
