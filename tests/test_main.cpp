/*
 * Runs tests that need widgets: the environment is prepared before QApplication exists, identity
 * and fonts are set after.
 */
#include "korval_pos/app_identity.h"
#include "korval_pos/widgets/theme.h"
#include "test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    korval::test::prepareTestProgram(argc, argv);
    QApplication app(argc, argv);
    korval::applyApplicationIdentity();
    korval::theme::installUiFonts();
    return RUN_ALL_TESTS();
}
