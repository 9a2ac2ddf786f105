#pragma once
// The page of a route whose screen is not part of this build yet: the frame with the
// screen's own title and a notice, and the way back.
#include "korval_pos/widgets/shell/page.h"

class QLabel;

namespace korval {

class TitleBar;
struct ShellServices;

class PlaceholderScreen : public RoutePage {
    Q_OBJECT
public:
    PlaceholderScreen(AppContext& context, const QString& route, const QString& detail = {});
    void retranslate() override;

    TitleBar* titleBar() const { return m_titleBar; }

private:
    QString m_route;
    TitleBar* m_titleBar;
    QLabel* m_notice;
};

// The page of a route whose screen is not built yet.
RoutePage* placeholderPage(AppContext& context, const ShellServices&, const QString& name, const QVariant& arguments);

}  // namespace korval
