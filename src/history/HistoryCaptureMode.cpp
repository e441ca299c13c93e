/*
 * Maps each HistoryCaptureMode case to a stored raw value, a display name and a symbol name. It
 * also derives the case from a CaptureMode by its position.
 */
#include "history/HistoryCaptureMode.h"

namespace framelark {

// Changing one of these strings changes the text the history's index holds for that mode.
QString rawValue(HistoryCaptureMode mode)
{
    switch (mode) {
    case HistoryCaptureMode::fullscreen:
        return QStringLiteral("fullscreen");
    case HistoryCaptureMode::window:
        return QStringLiteral("window");
    case HistoryCaptureMode::region:
        return QStringLiteral("region");
    case HistoryCaptureMode::scroll:
        return QStringLiteral("scroll");
    case HistoryCaptureMode::ocr:
        return QStringLiteral("ocr");
    }
    // Every case returns above, so only an out-of-range value gets here. The return after it only
    // satisfies the compiler.
    Q_UNREACHABLE();
    return {};
}

QString displayName(HistoryCaptureMode mode)
{
    switch (mode) {
    case HistoryCaptureMode::fullscreen:
        return QStringLiteral("Fullscreen");
    case HistoryCaptureMode::window:
        return QStringLiteral("Window");
    case HistoryCaptureMode::region:
        return QStringLiteral("Region");
    case HistoryCaptureMode::scroll:
        return QStringLiteral("Scroll");
    case HistoryCaptureMode::ocr:
        return QStringLiteral("OCR");
    }
    Q_UNREACHABLE();
    return {};
}

QString icon(HistoryCaptureMode mode)
{
    switch (mode) {
    case HistoryCaptureMode::fullscreen:
        return QStringLiteral("rectangle.on.rectangle");
    case HistoryCaptureMode::window:
        return QStringLiteral("macwindow");
    case HistoryCaptureMode::region:
        return QStringLiteral("crop");
    case HistoryCaptureMode::scroll:
        return QStringLiteral("arrow.up.and.down.text.horizontal");
    case HistoryCaptureMode::ocr:
        return QStringLiteral("text.viewfinder");
    }
    Q_UNREACHABLE();
    return {};
}

// The variant's alternative index is used as a position in the case list, so the third alternative
// gives region. Adding or reordering an alternative on one side without the other maps captures to
// the wrong mode.
HistoryCaptureMode historyCaptureMode(const CaptureMode &mode)
{
    // The cases are declared in the same order on both sides.
    return allCases<HistoryCaptureMode>().at(mode.value.index());
}

} // namespace framelark
