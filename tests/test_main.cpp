#include "korval_pos/app_identity.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("KORVAL_CLOUD_URL")) qputenv("KORVAL_CLOUD_URL", "off");  // no cloud unless a test starts one
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::theme::installUiFonts();
    return RUN_ALL_TESTS();
}
