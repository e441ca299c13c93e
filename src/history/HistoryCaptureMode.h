#pragma once

#include "capture/CaptureMode.h"
#include "core/CaseList.h"

#include <QString>

namespace framelark {

// How a capture was taken, as the history stores it: the case of the capture's
// CaptureMode without its payload. The raw value is what index.json holds.
enum class HistoryCaptureMode {
    fullscreen,
    window,
    region,
    scroll,
    ocr,
};

template<> struct CaseList<HistoryCaptureMode> {
    static constexpr std::array cases {HistoryCaptureMode::fullscreen, HistoryCaptureMode::window,
        HistoryCaptureMode::region, HistoryCaptureMode::scroll, HistoryCaptureMode::ocr};
};

QString rawValue(HistoryCaptureMode mode);
QString displayName(HistoryCaptureMode mode);
// The name of the mode's symbol.
QString icon(HistoryCaptureMode mode);
HistoryCaptureMode historyCaptureMode(const CaptureMode &mode);

} // namespace framelark
