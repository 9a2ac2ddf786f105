#pragma once
// Route "/": the logo and four status steps, then the first screen that fits the
// installation. It navigates only while it is the top page: a user who already moved
// on (a device mode chosen during the animation) keeps the page they are on.
#include "korval_pos/widgets/shell/page.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace korval {

class AppProvider;
class HaloLogo;
class TitleBar;

// What a POS terminal keeps of its link to the primary (secure storage).
struct PosTerminalLink {
    std::optional<QString> primaryHost;
    bool hasDeviceToken = false;
};

// The route the splash screen goes to, with the route's argument.
struct FirstScreen {
    QString route;
    QVariant argument;
};
FirstScreen decideFirstScreen(const AppProvider& app, const std::function<PosTerminalLink()>& readPosLink);

class SplashScreen : public RoutePage {
    Q_OBJECT
public:
    struct Timings {
        int startMs = 800;
        int stepMs = 650;
        int endMs = 500;
    };
    static Timings& timings();
    // Reads the terminal's link; replaced by tests.
    static std::function<PosTerminalLink()>& posLinkReader();

    explicit SplashScreen(AppContext& context);
    void retranslate() override;

    static constexpr int kIntroMs = 900;
    static constexpr int kProgressMs = 600;
    static constexpr int kStatusMs = 280;

    int progressPercent() const { return m_step * 25; }
    QString statusText() const;
    // What the page shows now: the percentage counts towards progressPercent().
    QString shownPercent() const;
    QString shownStatus() const;
    int barFillWidth() const;

private:
    void begin();
    void runStep();
    void finish();
    void playIntro();
    void animateProgress();

    TitleBar* m_titleBar;
    QWidget* m_content;
    HaloLogo* m_logo;
    QLabel* m_version;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_status;
    QLabel* m_percent;
    QWidget* m_bar;
    QWidget* m_fill;
    QLabel* m_chips[3];
    int m_step = 0;  // 0 before the first status step, then 1 to 4
    bool m_held = false;  // the steps wait for an import opened at start
    qreal m_shownProgress = 0;  // 0 to 1, following the steps over kProgressMs
};

}  // namespace korval
