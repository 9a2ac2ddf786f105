#pragma once
// The building blocks of the home screen: the sell tile, the action tiles, the module
// cards with their groups, and the footer status bar. A tile without an action is
// shown disabled (grey, plain cursor, clicks ignored) and never hidden.
#include "korval_shared/utils/date_time.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;
class QGridLayout;
class QVBoxLayout;

namespace korval {

class ProgressRing;

using TileAction = std::function<void()>;

struct ModuleItem {
    QString label;
    QString icon;  // a glyph
    QString route;
    TileAction action;  // none: the user lacks the role
};

struct ModuleGroup {
    QString title;
    QColor color;
    std::vector<ModuleItem> items;
};

// One clickable tile of the home screen (sell, action or module card).
class HomeTile : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Sell, Action, Module };

    HomeTile(Kind kind, const QString& icon, const QString& title, const QString& subtitle, const QColor& color,
             TileAction action, QWidget* parent = nullptr);

    // Enabled with an action and, for an action tile, while not busy.
    bool isActive() const { return static_cast<bool>(m_action) && !m_busy; }
    bool isBusy() const { return m_busy; }
    bool isHovered() const { return m_hovered; }
    ProgressRing* progressRing() const { return m_ring; }
    void setBusy(bool busy);
    QString title() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    // 0 resting, 1 lifted; hover changes glide between them.
    void applyLift(qreal t);

    Kind m_kind;
    QColor m_color;
    QString m_glyph;
    TileAction m_action;
    bool m_busy = false;
    bool m_hovered = false;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    ProgressRing* m_ring = nullptr;
    qreal m_lift = 0;
    qreal m_liftTarget = 0;
    QPointer<QVariantAnimation> m_liftAnimation;
};

// Sell, Buy, Bond, End Shift; laid out by the width available.
class PrimaryActionsRow : public QWidget {
    Q_OBJECT
public:
    PrimaryActionsRow(TileAction onSell, TileAction onBuy, TileAction onBond, TileAction onEndShift, bool endShiftBusy,
                      QWidget* parent = nullptr);
    HomeTile* sellTile() const { return m_tiles[0]; }
    HomeTile* buyTile() const { return m_tiles[1]; }
    HomeTile* bondTile() const { return m_tiles[2]; }
    HomeTile* endShiftTile() const { return m_tiles[3]; }
    // 1: one row; 2: sell above the three; 3: all stacked.
    int arrangement() const { return m_arrangement; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    HomeTile* m_tiles[4];
    QGridLayout* m_grid;
    int m_arrangement = 0;
};

class ModulesSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    explicit ModulesSection(const std::vector<ModuleGroup>& groups, QWidget* parent = nullptr);
    // The card of a module by its route; none when absent.
    HomeTile* card(const QString& route) const;

private:
    std::vector<std::pair<QString, HomeTile*>> m_cards;
};

// "hh:mm" since the shift start (hours not wrapped), "--:--" without a shift.
QString sessionDurationLabel(const std::optional<DateTime>& start, const DateTime& now);

// The round dot of the connection indicator; it pulses for as long as it is shown,
// v going 0 to 1 and back over two pulse periods.
class PulseDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 1500;
    static constexpr int kDiameter = 8;
    static qreal opacityAt(qreal v) { return 0.6 + 0.4 * v; }
    static qreal scaleAt(qreal v) { return 0.85 + 0.25 * v; }

    explicit PulseDot(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    qreal value() const { return m_value; }
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    qreal m_value = 0;
    QVariantAnimation* m_pulse;
};

class FooterStatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 30000;
    // The link and the upload queue change on their own: read again every second, as
    // the sync status screen does.
    static constexpr int kCloudRefreshMs = 1000;
    // pendingUploads: the figure shown; -1 when it could not be read.
    struct Figures {
        bool connected = false;
        std::optional<DateTime> shiftStart;
        std::optional<QString> userName;
        long long pendingUploads = 0;
    };
    using Source = std::function<Figures()>;

    explicit FooterStatusBar(Source source, QWidget* parent = nullptr);
    // Reads the figures again and redraws.
    void refresh();
    // Redraws only the link and the upload queue.
    void refreshCloud();

    PulseDot* connectionDot() const { return m_dot; }
    QLabel* connectionLabel() const { return m_connection; }
    QLabel* sessionLabel() const { return m_session; }
    QLabel* userLabel() const { return m_user; }
    QLabel* uploadsLabel() const { return m_uploads; }

private:
    Source m_source;
    PulseDot* m_dot;
    QLabel* m_connection;
    QLabel* m_session;
    QLabel* m_user;
    QLabel* m_uploads;
    void showCloud(const Figures& f);
    QTimer* m_timer;
    QTimer* m_cloudTimer;
};

}  // namespace korval
