#pragma once
// The frame of the set-up screens (device mode, pairing, recovery): the title bar over a
// frameless scroll area whose body carries the brand's soft diagonal gradient, and their
// heading of a round logo, a title and a grey line under it.
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace korval {

class RoutePage;

// Lays `page` out and returns the body to fill. `midStop` adds the paler middle stop.
QWidget* buildGradientPage(RoutePage& page, const QString& bodyName, bool midStop);

struct HeroHeading {
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
};
HeroHeading addHeroHeading(QWidget* parent, QVBoxLayout* column, const QString& logo, int logoRadius);

}  // namespace korval
