#pragma once
// Lets the GUI thread serve a running worker (its status updates and message boxes) until the
// busy flag drops or the time is up.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "globals.h"

inline ::testing::AssertionResult workerEnded(qint64 milliseconds = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (g_working != 0 && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (g_working == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the worker did not end within " << milliseconds << " ms";
}
