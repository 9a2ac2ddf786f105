#include "korval_pos/app_identity.h"
#include "test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// The store draws documents but shows no window: a GUI application without widgets.
int main(int argc, char** argv)
{
    korval::test::prepareTestProgram(argc, argv);
    QGuiApplication app(argc, argv);
    korval::applyApplicationIdentity();
    return RUN_ALL_TESTS();
}
