#pragma once

#include "editor/model/BackgroundStyle.h"

namespace framelark {

// The settings' starting values of a new document, handed in by whoever opens
// one: this library never reads the settings itself. The member defaults are
// the settings' own initial values.
struct DocumentDefaults {
    // The opacity a shadow gets when it is turned on without one: a shadow
    // switched on is always seen.
    static constexpr float visibleShadowOpacity = 0.35f;

    BackgroundStyle backgroundStyle = BackgroundStyle::transparent();
    double padding = 0;
    bool autoBalance = false;
    double cornerRadius = 0;
    bool shadowEnabled = false;
    double shadowBlur = 0;
    float shadowOpacity = visibleShadowOpacity;

    bool operator==(const DocumentDefaults &) const = default;
};

} // namespace framelark
