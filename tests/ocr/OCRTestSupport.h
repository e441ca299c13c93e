#pragma once

#include "core/Geometry.h"
#include "ocr/OCRSettings.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QUuid>

#include <cmath>
#include <memory>

namespace framelark::test {

// Settings of their own, on a file in this run's temporary folder.
inline std::unique_ptr<SettingsWriter> freshStore()
{
    return std::make_unique<SettingsWriter>(
        testTempDir() + "/ocr-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".conf", QSettings::IniFormat);
}

// Rectangles computed by scaling compare up to rounding.
inline bool nearlyEqual(const Rect &a, const Rect &b)
{
    const auto near = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return near(a.x, b.x) && near(a.y, b.y) && near(a.width, b.width) && near(a.height, b.height);
}

} // namespace framelark::test
