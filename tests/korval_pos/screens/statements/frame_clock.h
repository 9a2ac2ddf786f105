#pragma once
// When a loading ring draws: the frames a page shows while its figures are read on a
// worker. A read held on the UI thread shows as a gap between two frames.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace korval::test {

class FrameClock : public QObject {
public:
    explicit FrameClock(QWidget* watched) : QObject(watched)
    {
        watched->installEventFilter(this);
        m_clock.start();
    }
    int frames() const { return int(m_times.size()); }
    qint64 first() const { return m_times.empty() ? -1 : m_times.front(); }
    qint64 longestGap() const
    {
        qint64 gap = 0;
        for (std::size_t i = 1; i < m_times.size(); ++i) gap = std::max(gap, m_times[i] - m_times[i - 1]);
        return gap;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) m_times.push_back(m_clock.elapsed());
        return false;
    }

private:
    QElapsedTimer m_clock;
    std::vector<qint64> m_times;
};

}  // namespace korval::test
