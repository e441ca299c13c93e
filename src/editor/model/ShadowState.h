#pragma once

#include "core/Color.h"
#include "core/Geometry.h"
#include "editor/model/DocumentDefaults.h"

namespace framelark {

// The drop shadow of the screenshot.
struct ShadowState {
    bool enabled = false;
    // In the canvas's own space, y down: (0, 10) drops the shadow 10 below
    // the screenshot.
    Size offset {0, 10};
    double blur = 0;
    float opacity = 0; // 0...1
    Color color = Color::black();

    bool operator==(const ShadowState &) const = default;

    // The shadow of a new document: switch, blur and opacity from the
    // defaults. A shadow that is on never starts invisible.
    static ShadowState defaultShadow(const DocumentDefaults &defaults)
    {
        ShadowState shadow {
            defaults.shadowEnabled, {0, 10}, defaults.shadowBlur, defaults.shadowOpacity, Color::black()};
        return shadow.enabled ? shadow.seen() : shadow;
    }

    // This shadow with a visible opacity when it has none.
    ShadowState seen() const
    {
        ShadowState shadow = *this;
        if (!(shadow.opacity > 0))
            shadow.opacity = DocumentDefaults::visibleShadowOpacity;
        return shadow;
    }
};

} // namespace framelark
