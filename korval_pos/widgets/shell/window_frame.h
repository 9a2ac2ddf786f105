#pragma once
// What the title bar asks of the window it stands in: the window has no frame of the
// operating system, so moving, minimising, maximising and closing go through here.
#include <QRect>
#include <QSize>

class QWidget;

namespace korval {

// Where a window of this geometry lies within the screen's free area: no larger than
// the area (yet not below its minimum size), and moved inside it; a window that cannot
// fit keeps its top-left corner, and with it the title bar, on the screen.
QRect fitOnScreen(const QRect& window, const QRect& available, const QSize& minimum);

class WindowFrame {
public:
    virtual ~WindowFrame() = default;
    virtual void startMove() = 0;
    virtual void minimize() = 0;
    // Maximises, or restores a maximised window onto the screen.
    virtual void toggleMaximized() = 0;
    virtual bool isMaximized() const = 0;
    // Ends the program (exit code 0) without asking.
    virtual void close() = 0;
};

// The frame of a top-level widget. Maximising is done here, not asked of a window
// manager: the window takes its screen's free area, which works with a window manager
// and without one (where the toolkit's own maximise changes nothing). Restoring puts it
// back where it was, on the screen.
class WidgetWindowFrame final : public WindowFrame {
public:
    explicit WidgetWindowFrame(QWidget* window) : m_window(window) {}
    void startMove() override;
    void minimize() override;
    void toggleMaximized() override;
    // Maximised: a window manager says so, or the window covers its screen's free area.
    bool isMaximized() const override;
    void close() override;

    void maximize();
    void restore();

private:
    QRect available() const;

    QWidget* m_window;
    QRect m_normal;  // where restoring puts the window; none before the first maximise
};

}  // namespace korval
