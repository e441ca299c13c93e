#pragma once

#include "core/Geometry.h"
#include "core/With.h"
#include "editor/model/AspectRatio.h"
#include "editor/model/BackgroundStyle.h"
#include "editor/model/DocumentDefaults.h"
#include "editor/model/ImageAlignment.h"
#include "editor/model/InsetState.h"

namespace framelark {

// The canvas the screenshot is framed on.
struct CanvasState {
    Size imageSize; // the screenshot's pixel size
    double padding = 0; // margin between the inset band and the canvas edge
    InsetState inset;
    bool autoBalance = false;
    Rect autoBalanceCropRect; // in the units of imageSize; empty when none was found
    BackgroundStyle background;
    ImageAlignment alignment = ImageAlignment::center;
    AspectRatio aspectRatio = AspectRatio::automatic;

    bool operator==(const CanvasState &) const = default;

    // The canvas of a new document: background, padding and auto-balance from
    // the defaults; no inset, no crop, centred, natural proportion.
    static CanvasState forImage(Size imageSize, const DocumentDefaults &defaults);

    // The size of the part of the screenshot shown: the auto-balance crop
    // while there is one (both sides above 0), else the whole image.
    Size shownImageSize() const;

    // The size of the rendered picture: the base (the crop while auto-balance
    // has one, else the image) plus padding and inset on every side, then
    // enlarged, never cropped, to the fixed aspect ratio.
    Size outputSize() const;

    // Where the screenshot's top-left corner lies on the canvas (origin at the
    // canvas's top-left): the alignment spreads whatever room the output has
    // beyond the screenshot and its margin, and the screenshot never comes
    // closer than padding + inset to a canvas edge on its aligned sides.
    Point imageOrigin() const;

    CanvasState withPadding(double value) const { return with(*this, &CanvasState::padding, value); }
    CanvasState withInset(const InsetState &value) const { return with(*this, &CanvasState::inset, value); }
    CanvasState withAutoBalance(bool value) const { return with(*this, &CanvasState::autoBalance, value); }
    CanvasState withAutoBalanceCropRect(const Rect &value) const
    {
        return with(*this, &CanvasState::autoBalanceCropRect, value);
    }
    CanvasState withBackground(const BackgroundStyle &value) const
    {
        return with(*this, &CanvasState::background, value);
    }
    CanvasState withAlignment(ImageAlignment value) const { return with(*this, &CanvasState::alignment, value); }
    CanvasState withAspectRatio(AspectRatio value) const { return with(*this, &CanvasState::aspectRatio, value); }
};

} // namespace framelark
