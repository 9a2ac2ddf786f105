#include "korval_pos/main_window.h"

#include <QLabel>

namespace korval {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Korval Vendra"));
    setMinimumSize(1000, 800);
    auto* placeholder = new QLabel(QStringLiteral("Korval Vendra"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

}  // namespace korval
