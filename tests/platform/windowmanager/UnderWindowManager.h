#pragma once

#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/WindowWaits.h"

#include <QTest>

#include <gtest/gtest.h>

namespace framelark::test {

// A suite whose tests run on a desktop that a window manager of its own
// frames; every test is skipped when no window manager can be started.
class UnderWindowManager : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!WindowManager::isInstalled())
            return;
        wm = new WindowManager;
        if (!wm->start()) {
            delete wm;
            wm = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete wm;
        wm = nullptr;
    }
    void SetUp() override
    {
        if (!wm)
            GTEST_SKIP() << "no window manager";
    }

    // A decorated window showing a pattern, once the window manager framed it.
    static bool showFramed(PatternWindow &window)
    {
        window.setFlags(Qt::Window);
        window.show();
        return windowExposed(&window)
            && waitUntil([&] { return window.frameGeometry() != window.geometry(); });
    }

    static inline WindowManager *wm = nullptr;
};

} // namespace framelark::test
