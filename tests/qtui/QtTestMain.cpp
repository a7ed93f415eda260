// The Qt test programs' main: the offscreen platform unless another is asked for, one
// QApplication for every test, then the tests.
#include "qtui/QtUserInterface.h"

#include <QtWidgets/QApplication>
#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    qtui::PrepareApplication();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
