/*
 * Checks widgets by the pixels the display really shows. A widget's place on the screen is
 * photographed, and that picture is compared with the toolkit's own drawing, searched for a run of
 * text, or measured for how far its lines start from the edge. The text search reduces pictures to
 * counts of ink per column, which makes it independent of the text's colour. A null picture means
 * that the widget is hidden or not wholly on the screen, and it has to be handled before pixels
 * are read. The overlap check alone takes no picture and works on layout geometry.
 */
#include "screen_pixels.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>
#include <vector>
#include <cstdlib>

namespace korval::test {

QImage shownOnScreen(QWidget* widget)
{
    if (!widget->isVisible()) return {};
    QScreen* screen = widget->screen();
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (!screen || !screen->geometry().contains(global)) return {};
    // Draws at once rather than at the next paint event, so that the picture does not catch an
    // older state.
    widget->window()->repaint();
    QCoreApplication::processEvents();
    QTest::qWait(30);  // the server has drawn what it was sent
    // The whole screen's pixels there, windows over the widget included.
    const QRect local = global.translated(-screen->geometry().topLeft());
    // The grab counts from the screen's own corner, hence the shift above: a widget at x = 2000 on
    // a screen that begins at 1920 is taken from x = 80.
    QImage shot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
    // On a display with two pixels to the unit, a widget 100 wide is grabbed 200 wide. Scaling it
    // back lets callers use widget coordinates as pixel positions.
    if (shot.size() != widget->size())
        shot = shot.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shot;
}

void expectOnDisplayAsDrawn(QWidget* widget)
{
    const QImage shown = shownOnScreen(widget);
    ASSERT_FALSE(shown.isNull()) << "the widget is not wholly on the screen";
    // The window drawn by the toolkit itself, where the widget stands: what lies under
    // and over the widget included, as on the screen.
    QWidget* window = widget->window();
    const QImage drawn = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            // A pixel differs when any one colour channel is more than 24 apart, which leaves room
            // for small rounding and smoothing differences.
            if (d > 24) ++differing;
        }
    const long all = static_cast<long>(shown.width()) * shown.height();
    // Up to a fiftieth may differ: 200 pixels of a 200 x 50 widget. The division drops the
    // remainder, so under 50 pixels none may.
    EXPECT_LE(differing, all / 50) << differing << " of " << all << " pixels on the screen differ from the drawing";
}

namespace {

// Pixels per column that stand out from the background (the commonest colour).
std::vector<int> inkColumns(const QImage& image)
{
    QHash<QRgb, int> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, y)];
    QRgb background = 0;
    // Starts below any count, so the first colour is taken whatever its number. Colours with equal
    // counts are decided by the hash's order, which is not fixed.
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const auto distance = [background](QRgb p) {
        return std::max({std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                         std::abs(qBlue(p) - qBlue(background))});
    };
    // Half the strongest contrast: a pale text and a dark one give strokes of one width.
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) strongest = std::max(strongest, distance(image.pixel(x, y)));
    std::vector<int> columns(static_cast<std::size_t>(image.width()), 0);
    // A pixel is ink when it lies beyond half the strongest contrast: at a strongest of 200, a
    // distance of 101 counts and 100 does not. In a picture of one colour nothing does.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (strongest > 0 && 2 * distance(image.pixel(x, y)) > strongest) ++columns[static_cast<std::size_t>(x)];
    return columns;
}

// First and last column with ink, both included: {0, 0, 3, 1, 0} gives {2, 3}. Without ink both
// are -1, which callers test before using them.
std::pair<int, int> inkSpan(const std::vector<int>& columns)
{
    int left = -1;
    int right = -1;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x)
        if (columns[static_cast<std::size_t>(x)] > 0) {
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

}  // namespace

// Finds the run by its shape: it is drawn alone in the same font, and its ink columns are slid
// along those of the picture until they differ least. The best place is reported even for a poor
// match, so the mismatch has to be checked as well.
RunOnScreen findRunOnScreen(QWidget* widget, const QString& run, const QFont& font, const QRect& area)
{
    RunOnScreen found;
    QImage shown = shownOnScreen(widget);
    if (shown.isNull()) return found;
    // With an area given, the positions found count from the area's left edge, not the widget's. A
    // null area means the whole widget.
    if (!area.isNull()) shown = shown.copy(area);
    const std::vector<int> line = inkColumns(shown);
    std::tie(found.inkLeft, found.inkRight) = inkSpan(line);

    // The run alone, dark on white, as tall as the line.
    const int width = QFontMetrics(font).horizontalAdvance(run) + 8;
    // The 8 extra pixels keep strokes that reach beyond the run's advance width from being cut
    // off.
    QImage alone(width, shown.height(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(alone.rect(), Qt::AlignCenter, run);
    }
    const std::vector<int> all = inkColumns(alone);
    const auto [from, to] = inkSpan(all);
    if (from < 0 || found.inkLeft < 0) return found;
    // The empty columns on both sides are trimmed, so that the match begins and ends at the run's
    // own ink.
    const std::vector<int> pattern(all.begin() + from, all.begin() + to + 1);
    long total = 0;
    for (int v : pattern) total += v;
    long best = -1;
    // Negative when the run is wider than the picture; the loop is then skipped and best stays at
    // -1.
    const int last = static_cast<int>(line.size()) - static_cast<int>(pattern.size());
    for (int at = 0; at <= last; ++at) {
        long differs = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i)
            differs += std::abs(line[static_cast<std::size_t>(at) + i] - pattern[i]);
        // Strictly less, so the leftmost of equally good places is kept.
        if (best < 0 || differs < best) {
            best = differs;
            found.runLeft = at;
        }
    }
    if (best < 0) return found;
    found.runRight = found.runLeft + static_cast<int>(pattern.size()) - 1;
    // The difference as a share of the run's own ink: 30 against a total of 200 gives 0.15, and 0
    // is an exact match.
    found.mismatch = total > 0 ? static_cast<double>(best) / static_cast<double>(total) : 1;
    return found;
}

void expectRunAtLineStart(QWidget* widget, const QString& run, const QFont& font, Qt::LayoutDirection reading,
                          const QRect& area)
{
    const RunOnScreen at = findRunOnScreen(widget, run, font, area);
    ASSERT_GE(at.inkLeft, 0) << "nothing shown";
    EXPECT_LT(at.mismatch, 0.3) << "\"" << run.toStdString() << "\" is not shown as such";
    const std::string where = "\"" + run.toStdString() + "\" at " + std::to_string(at.runLeft) + ".." +
                              std::to_string(at.runRight) + " of " + std::to_string(at.inkLeft) + ".." +
                              std::to_string(at.inkRight);
    // The run must end within 2 pixels of the line's right edge and leave over 10 of the line to
    // its left. With ink at 10..199, a run at 150..198 passes. The second condition fails a line
    // that holds nothing but the run.
    if (reading == Qt::RightToLeft) {
        EXPECT_GE(at.runRight, at.inkRight - 2) << where;
        EXPECT_GT(at.runLeft, at.inkLeft + 10) << where;
    } else {
        EXPECT_LE(at.runLeft, at.inkLeft + 2) << where;
        EXPECT_LT(at.runRight, at.inkRight - 10) << where;
    }
}

void expectLaidOutApart(QWidget* root)
{
    for (QLayout* layout : root->findChildren<QLayout*>()) {
        QWidget* owner = layout->parentWidget();
        if (!owner || !owner->isVisible()) continue;
        std::vector<QWidget*> placed;
        // Spacers and nested layouts have no widget here and are passed over. A nested layout gets
        // its own turn in the outer loop, but its widgets are not compared with those of the
        // layout around it.
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget(); w && w->isVisible()) placed.push_back(w);
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                // Neighbours that only touch pass: columns 0..99 and 100..199 share none.
                const QRect overlap = placed[i]->geometry() & placed[j]->geometry();
                EXPECT_TRUE(overlap.isEmpty())
                    << placed[i]->metaObject()->className() << " \"" << placed[i]->objectName().toStdString() << "\" and "
                    << placed[j]->metaObject()->className() << " \"" << placed[j]->objectName().toStdString()
                    << "\" overlap by " << overlap.width() << " x " << overlap.height() << " in "
                    << owner->metaObject()->className() << " \"" << owner->objectName().toStdString() << "\"";
            }
    }
}

// The largest distance, in pixels, between the reading edge and the first ink of a paragraph. It
// is -1 when the box cannot be seen, and 0 both for flush text and for a box without ink.
int raggedStart(QPlainTextEdit* box, Qt::LayoutDirection reading)
{
    const QImage shown = shownOnScreen(box->viewport());
    if (shown.isNull()) return -1;
    int worst = 0;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        // The cursor at a paragraph's start gives the height of its first line only, so wrapped
        // lines below are not measured. A paragraph scrolled out of view leaves an empty rectangle
        // and is skipped.
        const QRect line = box->cursorRect(QTextCursor(block)).intersected(shown.rect());
        int first = -1;
        int last = -1;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // Only dark pixels count as ink, so the measure needs dark text on a light ground.
                if (qGray(shown.pixel(x, y)) >= 128) continue;
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
        if (first < 0) continue;
        // Read from the right, the gap is what lies beyond the last ink: in a box 300 wide with
        // ink up to column 290 it is 9.
        worst = std::max(worst, reading == Qt::LeftToRight ? first : shown.width() - 1 - last);
    }
    return worst;
}

}  // namespace korval::test
