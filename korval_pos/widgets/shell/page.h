#pragma once
// A full-window page of the navigator and what every page can reach.
#include <QString>
#include <QWidget>

#include <memory>

namespace korval {

class AlertCenter;
class AppProvider;
class ModalHost;
class Navigator;
class WindowFrame;

struct AppContext {
    AppProvider& app;
    Navigator& navigator;
    WindowFrame& frame;
    ModalHost& modals;
    // The stock and expiry alerts every title bar's bell shows; start-up makes the centre
    // once the database is open (tests may put their own), so it is read when a bell is built.
    const std::shared_ptr<AlertCenter>& alerts;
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
