#include "korval_pos/app_identity.h"
#include "korval_pos/main_window.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::installQuitOnSignals();

    korval::LocalShared::getInstance();

    korval::MainWindow window;
    window.showMaximized();
    return QApplication::exec();
}
