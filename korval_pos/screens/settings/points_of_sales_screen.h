#pragma once
// Route "/pointsOfSales": the frame of the points-of-sale page, with nothing in it yet.
#include "korval_pos/widgets/shell/page.h"

namespace korval {

class TitleBar;

class PointsOfSalesScreen : public RoutePage {
    Q_OBJECT
public:
    explicit PointsOfSalesScreen(AppContext& context);
    void retranslate() override;
    TitleBar* titleBar() const { return m_titleBar; }

private:
    TitleBar* m_titleBar;
};

}  // namespace korval
