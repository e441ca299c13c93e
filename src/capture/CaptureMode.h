#pragma once

#include "core/Geometry.h"
#include "platform/PlatformIds.h"

#include <QtGlobal>

#include <variant>

namespace framelark {

// The cases of CaptureMode. They live outside it so that their default
// member values are complete where CaptureMode itself is default-constructed.
namespace capture_mode {

struct Fullscreen {
    DisplayID displayID = 0;
    bool operator==(const Fullscreen &) const = default;
};
struct Window {
    WindowID windowID = 0;
    bool operator==(const Window &) const = default;
};
struct Region {
    Rect rect;
    DisplayID displayID = 0;
    bool operator==(const Region &) const = default;
};
struct Scroll {
    Rect rect;
    DisplayID displayID = 0;
    bool operator==(const Scroll &) const = default;
};
struct Ocr {
    Rect rect;
    DisplayID displayID = 0;
    bool operator==(const Ocr &) const = default;
};

} // namespace capture_mode

// What a capture covered. Rectangles are global logical coordinates with the
// origin at the top-left of the virtual desktop.
struct CaptureMode {
    using Fullscreen = capture_mode::Fullscreen;
    using Window = capture_mode::Window;
    using Region = capture_mode::Region;
    using Scroll = capture_mode::Scroll;
    using Ocr = capture_mode::Ocr;

    std::variant<Fullscreen, Window, Region, Scroll, Ocr> value;

    static CaptureMode fullscreen(DisplayID id) { return {Fullscreen {id}}; }
    static CaptureMode window(WindowID id) { return {Window {id}}; }
    static CaptureMode region(Rect rect, DisplayID id) { return {Region {rect, id}}; }
    static CaptureMode scroll(Rect rect, DisplayID id) { return {Scroll {rect, id}}; }
    static CaptureMode ocr(Rect rect, DisplayID id) { return {Ocr {rect, id}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const CaptureMode &) const = default;
};

} // namespace framelark
