#pragma once

#include "capture/CaptureMode.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace framelark {

// One finished capture. The image keeps native pixels; its devicePixelRatio
// makes its point size (deviceIndependentSize) the size of the captured area.
// `rect` is the captured area in global logical coordinates (top-left origin).
struct CaptureResult {
    QImage image;
    std::optional<QUrl> fileURL;
    QDateTime capturedAt;
    CaptureMode mode;
    Rect rect;
    // What its card says of it, where the picture is not all that was asked
    // for (a scrolling capture that ends short); empty otherwise.
    QString note;

    CaptureResult withImage(QImage value) const
    {
        CaptureResult r = *this;
        r.image = std::move(value);
        return r;
    }

    // Pixel-exact comparison of the picture included.
    bool operator==(const CaptureResult &) const = default;
};

} // namespace framelark
