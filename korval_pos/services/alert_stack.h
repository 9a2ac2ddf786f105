#pragma once
// The process-wide holder of the floating alert cards. The cards themselves are drawn
// by the application shell, which installs its presenter once the first screen exists;
// until then an alert shows nothing, as when the navigator has no overlay yet.
#include <QString>

#include <functional>

namespace korval {

// The payload of an alert card: the title, then the message.
struct MessageData {
    QString title;
    QString message;
};

class AlertStack {
public:
    using Presenter = std::function<void(const MessageData&, bool isError)>;

    static AlertStack& instance();

    // Error style when isError is set, warning style otherwise. Returns at once.
    void showAlert(const MessageData& message, bool isError);

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    bool hasPresenter() const { return static_cast<bool>(m_presenter); }

private:
    AlertStack() = default;
    Presenter m_presenter;
};

}  // namespace korval
