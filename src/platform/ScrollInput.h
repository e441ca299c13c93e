#pragma once

#include <QRect>

namespace framelark {

// What the user was seen doing to scroll since a frame: wheel clicks and
// keys, down counted positive. A scroll bar drag, Home or End, and any key
// that may move the page by a step of the program's own (a pager's `f`, an
// editor's Ctrl+F) move by no measure the watch knows and are only noted.
struct ScrollInput {
    // Whether input can be watched at all; without it nothing below counts.
    bool observed = false;
    int wheelClicks = 0;
    int pageKeys = 0;
    int lineKeys = 0;
    bool unsized = false;
    // The frame that ends this input was taken while input still came or
    // its picture still moved: it may not show all of the input yet.
    bool partlyShown = false;

    bool scrolled() const { return wheelClicks != 0 || pageKeys != 0 || lineKeys != 0 || unsized; }
    // Only steps down were seen: nothing the user did moved the page up.
    bool onlyDown() const
    {
        return observed && !unsized && wheelClicks >= 0 && pageKeys >= 0 && lineKeys >= 0 && scrolled();
    }
    ScrollInput &operator+=(const ScrollInput &other)
    {
        observed = observed || other.observed;
        wheelClicks += other.wheelClicks;
        pageKeys += other.pageKeys;
        lineKeys += other.lineKeys;
        unsized = unsized || other.unsized;
        // What the later frame shows ends it.
        partlyShown = other.partlyShown;
        return *this;
    }
    bool operator==(const ScrollInput &) const = default;
};

// Where the scroll input comes from while a scrolling capture runs.
class ScrollInputWatch
{
public:
    virtual ~ScrollInputWatch() = default;
    // Starts counting afresh; wheel clicks count while the pointer is over
    // `area` (the X screen's pixels), keys while they go to a window over
    // it. False when input cannot be watched.
    virtual bool start(QRect area) = 0;
    virtual void stop() = 0;
    // What came since the last call (or the start), counts cleared.
    virtual ScrollInput take() = 0;
};

} // namespace framelark
