#include "test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Records and documents: documents measure text, so a GUI application, without widgets.
int main(int argc, char** argv)
{
    korval::test::prepareTestProgram(argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
