/*
 * Lets tests read what a widget draws without rendering any pixels. paintedLines renders the
 * widget into TextRecordingDevice, whose engine drops shapes and pixmaps and stores text runs. It
 * then groups the runs by baseline and joins each group by x, so a test sees screen order, not
 * string order.
 */
#include "painted_text.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace korval::test {
namespace {

struct Run {
    QPointF at;
    QString text;
};

class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones before calls reach this
    // engine.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The point arrives in the painter's current coordinates, so the last transform kept by
        // updateState is applied to give all runs one common origin.
        if (!item.text().isEmpty()) runs.push_back(Run{m_transform.map(p), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Run> runs;

private:
    QTransform m_transform;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Run>& runs() { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at the 96 dpi reported below: 25.4 / 96 is 254 / 960, so 400 pixels give 105
        // after integer division.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet must hand out a writable engine.
    mutable TextRecorder m_engine;
};

}  // namespace

QStringList paintedLines(QWidget* widget)
{
    TextRecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // Runs of one line share a baseline.
    std::map<int, std::vector<Run>> lines;
    // Rounding joins nearly equal baselines, such as 17.6 and 18.2 under key 18, and the map's key
    // order yields the lines top to bottom.
    for (const Run& run : device.runs()) lines[qRound(run.at.y())].push_back(run);
    QStringList out;
    for (auto& [y, runs] : lines) {
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.at.x() < b.at.x(); });
        QString line;
        for (const Run& run : runs) line += run.text;
        // The marks that steer the order draw nothing.
        static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
        // Isolated values can then be compared with their plain text. A line made only of marks
        // stays in the result as an empty string.
        out << line.remove(marks);
    }
    return out;
}

}  // namespace korval::test
