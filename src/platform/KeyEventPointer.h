#pragma once

#include <QPointF>

#include <optional>

class QKeyEvent;

namespace framelark {

// Where the pointer was when a key went down or up, in global logical
// coordinates, for the key events that come while it exists. Qt's key
// events carry no pointer position, and on a busy desktop the motion events
// queued before a key are merged into the ones after it, so the last motion
// a widget saw is not always where the pointer was at the key. Main thread
// only.
class KeyEventPointer
{
public:
    virtual ~KeyEventPointer() = default;

    // The pointer at `event`; none when it was not seen (a key event made by
    // the program itself).
    virtual std::optional<QPointF> pointerAt(const QKeyEvent &event) const = 0;
};

} // namespace framelark
