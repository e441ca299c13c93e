#pragma once

#include <QtGlobal>

#include <memory>

namespace framelark {

class OverlaySurface;

// Makes the surfaces that full-screen overlays draw through.
class OverlaySurfaces
{
public:
    virtual ~OverlaySurfaces() = default;

    // The surface of `window`, the native window of an overlay
    // (QWindow::winId()), once it is mapped.
    virtual std::unique_ptr<OverlaySurface> surfaceFor(quint32 window) = 0;
};

} // namespace framelark
