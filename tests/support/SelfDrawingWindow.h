#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>

#include <optional>

struct xcb_connection_t;

namespace framelark::test {

// A window of another client, as most toolkits make them: it has no
// background for the X server to paint, so where something that covered it
// goes away the screen keeps the old pixels until the window draws itself
// again, which it does here only when told (drawExposed()). It has a
// connection of its own, and no window manager places it.
class SelfDrawingWindow
{
public:
    enum class Stacking { belowOthers, aboveOthers };

    // With a `background`, the server fills what is exposed with it at once,
    // as it does for the windows of many toolkits (a Tk canvas among them),
    // and the window's own colour comes only with drawExposed().
    SelfDrawingWindow(const QRect &geometry, const QColor &colour, Stacking stacking = Stacking::belowOthers,
        std::optional<QColor> background = std::nullopt);
    ~SelfDrawingWindow();
    SelfDrawingWindow(const SelfDrawingWindow &) = delete;
    SelfDrawingWindow &operator=(const SelfDrawingWindow &) = delete;

    // Takes in the server's exposures so far; what they asked for, in root
    // pixels, that is not drawn yet.
    QRegion exposed();
    // Draws what the exposures asked for, and waits until the server has.
    void drawExposed();
    QColor colour() const { return m_colour; }

private:
    xcb_connection_t *m_connection = nullptr;
    quint32 m_window = 0;
    quint32 m_gc = 0;
    QRect m_geometry;
    QColor m_colour;
    QRegion m_exposed;
};

// The colour of one pixel of the root window, read on a connection of its
// own (what a grab would see).
QColor screenPixel(const QPoint &at);

// Returns once this program has taken in every event the X server sent it
// so far (on Qt's connection); false when it could not tell.
bool catchUpWithServer();

} // namespace framelark::test
