#pragma once
// Route "/pos-terminal": a linked terminal's own pages, the login first, then the home
// page. Each change of page builds the page afresh. A refused session or device anywhere
// brings the login back with the reason.
#include "korval_pos/widgets/shell/page.h"

#include <functional>

class QStackedLayout;

namespace korval {

class PosTerminalApiClient;

class PosTerminalShell : public RoutePage {
    Q_OBJECT
public:
    PosTerminalShell(AppContext& context, PosTerminalApiClient& client);
    void retranslate() override;

    // "/home" opens the home page; any other name the login page, with `notice` shown on it.
    void open(const QString& page, std::function<QString()> notice = {});
    QWidget* currentPage() const { return m_page; }
    // Asks first; a yes forgets the link and the start-up screen leads to discovery.
    void confirmUnlink();

private:
    PosTerminalApiClient& m_client;
    QStackedLayout* m_stack;
    QWidget* m_page = nullptr;
};

}  // namespace korval
