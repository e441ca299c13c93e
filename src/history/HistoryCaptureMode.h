#pragma once

#include "capture/CaptureMode.h"

#include <QString>

#include <array>
#include <optional>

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

inline constexpr std::array<HistoryCaptureMode, 5> allHistoryCaptureModes = {
    HistoryCaptureMode::fullscreen,
    HistoryCaptureMode::window,
    HistoryCaptureMode::region,
    HistoryCaptureMode::scroll,
    HistoryCaptureMode::ocr,
};

QString rawValue(HistoryCaptureMode mode);
// Exact, case-sensitive match of a raw value; anything else gives no value.
std::optional<HistoryCaptureMode> historyCaptureModeFromRawValue(QStringView text);
QString displayName(HistoryCaptureMode mode);
// The name of the mode's symbol.
QString icon(HistoryCaptureMode mode);
HistoryCaptureMode historyCaptureMode(const CaptureMode &mode);

} // namespace framelark
