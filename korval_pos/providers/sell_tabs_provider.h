#pragma once
// The sell tabs shared by every view; created empty at start-up and kept until exit,
// so tabs survive leaving the sell screen. The sell screen fills it.
#include "korval_shared/models/sell_tab.h"

#include <QObject>

#include <optional>
#include <vector>

namespace korval {

class SellTabsProvider : public QObject {
    Q_OBJECT
public:
    explicit SellTabsProvider(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<SellTab>& tabs() const { return m_tabs; }
    std::optional<int> activeIndex() const { return m_active; }

signals:
    void changed();

private:
    std::vector<SellTab> m_tabs;
    std::optional<int> m_active;
};

}  // namespace korval
