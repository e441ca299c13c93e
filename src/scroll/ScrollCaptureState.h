/*
 * The cases of where a scrolling capture stands, held in a std::variant that starts at Idle. The
 * static functions build each case, is<Case>() tests which case is held, and as<Case>() points at
 * it. Equality is defaulted memberwise at every level, so two states are equal only when they hold
 * the same case with equal fields.
 */
#pragma once

#include "scroll/ScrollCaptureError.h"

#include <QUrl>

#include <optional>
#include <variant>

namespace framelark {

// The cases of ScrollCaptureState.
namespace scroll_capture_state {

struct Capturing {
    // Frames captured so far, the first one included.
    int frameCount = 0;
    bool operator==(const Capturing &) const = default;
};
struct Completed {
    // Always empty: the capture is handed over as a picture.
    std::optional<QUrl> fileURL;
    bool operator==(const Completed &) const = default;
};
struct Error {
    ScrollCaptureError error;
    bool operator==(const Error &) const = default;
};
struct Idle {
    bool operator==(const Idle &) const = default;
};
struct SelectingRegion {
    bool operator==(const SelectingRegion &) const = default;
};
struct Stitching {
    bool operator==(const Stitching &) const = default;
};

} // namespace scroll_capture_state

// Where a scrolling capture stands.
struct ScrollCaptureState {
    using Capturing = scroll_capture_state::Capturing;
    using Completed = scroll_capture_state::Completed;
    using Error = scroll_capture_state::Error;
    using Idle = scroll_capture_state::Idle;
    using SelectingRegion = scroll_capture_state::SelectingRegion;
    using Stitching = scroll_capture_state::Stitching;

    // Default-initialised to Idle, so a state made with {} reads as idle.
    std::variant<Capturing, Completed, Error, Idle, SelectingRegion, Stitching> value {Idle {}};

    static ScrollCaptureState capturing(int frameCount) { return {Capturing {frameCount}}; }
    static ScrollCaptureState completed(std::optional<QUrl> fileURL = std::nullopt) { return {Completed {fileURL}}; }
    static ScrollCaptureState error(ScrollCaptureError error) { return {Error {std::move(error)}}; }
    static ScrollCaptureState idle() { return {Idle {}}; }
    static ScrollCaptureState selectingRegion() { return {SelectingRegion {}}; }
    static ScrollCaptureState stitching() { return {Stitching {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // Null when another case is held: as<Capturing>() on an Error state gives nullptr, so callers
    // check before reading.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    // capturing(3) != capturing(4): a new frame count makes a new state, not just a new case.
    bool operator==(const ScrollCaptureState &) const = default;
};

} // namespace framelark
