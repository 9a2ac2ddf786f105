#pragma once
// The frame of a terminal's link, login and home pages: the title bar over a pale
// green-grey body with one centred column of at most `maxWidth`.
#include "korval_pos/widgets/shell/title_bar.h"

class QLabel;
class QVBoxLayout;

namespace korval {

struct AppContext;

struct TerminalFrame {
    TitleBar* titleBar = nullptr;
    QWidget* column = nullptr;  // the centred column
    QVBoxLayout* layout = nullptr;
};
// `card`: the column is a white rounded card.
TerminalFrame buildTerminalFrame(QWidget& page, AppContext& context, int maxWidth, bool card, TitleBar::Options options);
// A pale red box with dark red text, hidden until it has a text.
QLabel* terminalErrorBox(QWidget* parent);
void setTerminalError(QLabel* box, const QString& text);

}  // namespace korval
