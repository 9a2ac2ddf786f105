#pragma once
// A full-window page of the navigator and what every page can reach.
#include <QString>
#include <QWidget>

namespace korval {

class AppProvider;
class ModalHost;
class Navigator;
class WindowFrame;

struct AppContext {
    AppProvider& app;
    Navigator& navigator;
    WindowFrame& frame;
    ModalHost& modals;
};

class RoutePage : public QWidget {
    Q_OBJECT
public:
    explicit RoutePage(AppContext& context, QWidget* parent = nullptr) : QWidget(parent), m_context(context) {}

    AppContext& context() const { return m_context; }
    AppProvider& app() const { return m_context.app; }
    Navigator& navigator() const { return m_context.navigator; }

    // Sets every user text again; the navigator calls it on every open page when the
    // language changes, so the page keeps its state.
    virtual void retranslate() {}

    // The route the page was opened with.
    const QString& routeName() const { return m_routeName; }
    void setRouteName(const QString& name) { m_routeName = name; }

private:
    AppContext& m_context;
    QString m_routeName;
};

}  // namespace korval
