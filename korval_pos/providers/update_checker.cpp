/*
 * Drives check() from a single-shot timer and a repeating one, both owned by the checker.
 */
#include "korval_pos/providers/update_checker.h"

#include <QTimer>

namespace korval {

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), m_first(new QTimer(this)), m_periodic(new QTimer(this))
{
    m_first->setSingleShot(true);
    connect(m_first, &QTimer::timeout, this, [this] { check(); });
    connect(m_periodic, &QTimer::timeout, this, [this] { check(); });
}

void UpdateChecker::start()
{
    m_first->start(kFirstCheckMs);
    m_periodic->start(kPeriodMs);  // restarting cancels the earlier period
}

// The periodic timer is asked because the single-shot one goes inactive once it fires.
bool UpdateChecker::isStarted() const { return m_periodic->isActive(); }

}  // namespace korval
