#pragma once
// Route "/home" (and every unknown name): the signed-in user's start page.
#include "korval_pos/widgets/page.h"

class QLabel;

namespace korval {

class TitleBar;

class HomeScreen : public RoutePage {
    Q_OBJECT
public:
    explicit HomeScreen(AppContext& context);
    void retranslate() override;
    TitleBar* titleBar() const { return m_titleBar; }

private:
    TitleBar* m_titleBar;
    QLabel* m_heading;
};

}  // namespace korval
