#pragma once

namespace framelark {

// A guide line a moved shape snapped to, drawn on the canvas while the move
// lasts.
struct SnapGuide {
    enum class Orientation { horizontal, vertical };
    enum class Type { edge, center };

    Orientation orientation = Orientation::horizontal;
    double position = 0;
    Type type = Type::edge;

    bool operator==(const SnapGuide &) const = default;
};

} // namespace framelark
