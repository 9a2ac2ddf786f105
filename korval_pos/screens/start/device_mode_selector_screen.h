#pragma once
// Route "/device-mode": the first-run choice between the shop's primary device and a
// POS terminal. The choice is stored before the next page opens.
#include "korval_pos/widgets/shell/page.h"

class QBoxLayout;
class QLabel;

namespace korval {

class ModeTile;

class DeviceModeSelectorScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kSideBySideAbove = 700;  // tiles' width for side by side

    explicit DeviceModeSelectorScreen(AppContext& context);
    void retranslate() override;

    ModeTile* primaryTile() const { return m_primary; }
    ModeTile* posTile() const { return m_pos; }
    bool tilesSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(const QString& mode, const QString& route);

    QLabel* m_heading;
    QLabel* m_explanation;
    QWidget* m_tilesArea;
    QBoxLayout* m_tiles;
    ModeTile* m_primary;
    ModeTile* m_pos;
};

}  // namespace korval
