#pragma once
// The process-wide holder of the floating alert cards. The cards themselves are drawn
// by the application shell, which installs its presenter once the first screen exists;
// until then an alert shows nothing, as when the navigator has no overlay yet.
#include "korval_shared/models/message_data.h"

#include <functional>
#include <utility>

namespace korval {

class AlertStack {
public:
    using Presenter = std::function<void(const MessageData&, bool isError)>;

    static AlertStack& instance();

    // Error style when isError is set, warning style otherwise. Returns at once.
    void showAlert(const MessageData& message, bool isError);

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    bool hasPresenter() const { return static_cast<bool>(m_presenter); }

    // Installs a presenter for its lifetime and puts the previous one back afterwards
    // (a window that shows the cards for a while, a test that reads them).
    class PresenterScope {
    public:
        explicit PresenterScope(Presenter presenter)
            : m_previous(std::exchange(instance().m_presenter, std::move(presenter)))
        {
        }
        ~PresenterScope() { instance().m_presenter = std::move(m_previous); }
        PresenterScope(const PresenterScope&) = delete;
        PresenterScope& operator=(const PresenterScope&) = delete;

    private:
        Presenter m_previous;
    };

private:
    AlertStack() = default;
    Presenter m_presenter;
};

}  // namespace korval
