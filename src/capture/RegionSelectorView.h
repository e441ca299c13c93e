#pragma once

#include "capture/SelectionState.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QInputEvent;
class QTimer;
class QWindow;

namespace framelark {

class MagnifierView;
class QuickToolbarPanel;
class FrozenOverlay;
class OverlaySurface;
class OverlaySurfaces;

// The content of one screen's selection overlay: the frozen picture of the
// screen under a dimming layer, the rectangle being dragged with its handles
// and size label, the instruction box and the crosshair. Positions are the
// view's own logical coordinates (the screen's top-left is the origin).
//
// It draws through an OverlaySurface rather than Qt's window memory: the
// window comes up showing the screen, the surface dims it in place, and
// each change sends only the pixels that changed, composed here from the
// picture.
class RegionSelectorView : public QWidget
{
    Q_OBJECT

public:
    // `surfaces`: where its window gets the surface it draws through.
    explicit RegionSelectorView(OverlaySurfaces &surfaces, QWidget *parent = nullptr);
    ~RegionSelectorView() override;

    const SelectionState &selectionState() const { return m_state; }

    // The screen's picture taken before the overlay opened (native pixels,
    // devicePixelRatio set); drawn under the dimming, since without a
    // compositor nothing shows through a translucent window.
    void setBackground(QImage image);
    const QImage &background() const { return m_background; }

    // The screen's top-left corner in global logical coordinates: where the
    // view's rectangle is mapped to when the selection completes.
    void setScreenOrigin(QPointF origin) { m_screenOrigin = origin; }
    QPointF screenOrigin() const { return m_screenOrigin; }

    // Called with the rectangle in global logical coordinates.
    std::function<void(const Rect &)> onSelectionComplete;
    std::function<void(const Rect &, double)> onTimerCapture;
    std::function<void()> onCancel;

    // When set, every mouse and key event the view receives goes here
    // instead of being handled by the view itself: with several screens one
    // overlay holds the grab and the coordinator hands the input to the
    // screen it belongs to.
    std::function<void(RegionSelectorView *, QInputEvent *)> inputHandler;

    // Input in the view's coordinates.
    void mouseDown(QPointF p);
    void mouseDragged(QPointF p);
    void mouseUp(QPointF p);
    void mouseMoved(QPointF p);
    // Returns whether the key was used. `pointer`: where the pointer was when
    // the key went down, when known; the last motion the view saw may be
    // older (a busy desktop merges motion events).
    bool keyDown(int key, bool autoRepeat, std::optional<QPointF> pointer = std::nullopt);
    bool keyUp(int key, bool autoRepeat);
    void modifiersChanged(Qt::KeyboardModifiers modifiers);
    // Feeds one Qt input event through the handlers above, its position
    // taken relative to this view's screen origin. A key event may come with
    // the pointer's global position at that key.
    void handleInput(QInputEvent *event, std::optional<QPointF> pointerAtKey = std::nullopt);

    void completeSelection();
    void startMagnifier();
    void stopMagnifier();
    MagnifierView *magnifierView() const;

    // The panel of quick actions shown with the selection, if any; it is
    // dismissed on mouse down, on completion and on Escape.
    void setQuickToolbar(QuickToolbarPanel *panel);
    QuickToolbarPanel *quickToolbar() const;

    // The size label's text (" W × H ") and where it is drawn; none without a
    // rectangle.
    std::optional<QString> dimensionLabelText() const;
    std::optional<QRectF> dimensionLabelRect() const;

    QColor overlayColor = QColor(0, 0, 0, 102);
    QColor selectionBorderColor = Qt::white;
    double selectionBorderWidth = 2.0;
    QFont dimensionFont;

    // Nothing draws through Qt's window memory.
    QPaintEngine *paintEngine() const override { return nullptr; }

    // Draws the decorations once into memory of its own, so that the fonts
    // and glyphs they need are loaded before an overlay is waited for.
    void prepareDrawing() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(const SelectionState &state);
    QRegion decorationRegion(const SelectionState &state) const;
    std::optional<QRectF> labelRect(const SelectionState &state) const;
    std::optional<QRectF> badgeRect(const SelectionState &state) const;
    QRectF instructionBox() const;
    void updateMagnifier(QPointF p);
    void dismissQuickToolbar();
    void drawInstructions(QPainter &painter) const;
    void drawDimensionLabel(QPainter &painter) const;
    // The first frame: the server dims the whole window, the decorations go
    // from here.
    void drawFirstFrame(OverlaySurface &surface, QSize pixels);
    // Sends the area's pixels (view coordinates) once the first frame is up.
    void render(const QRegion &region);
    // The window's pixels in `pixels` (native), composed here: the picture,
    // dimmed outside the selection, and the decorations.
    QImage compose(const QRect &pixels) const;
    void drawDecorations(QPainter &painter) const;
    double pixelRatio() const;

    SelectionState m_state;
    QImage m_background;
    // The picture as drawn under the dimming: the same, or an opaque copy.
    QImage m_opaqueBackground;
    QPointF m_screenOrigin;
    QPointer<MagnifierView> m_magnifierView;
    QPointer<QuickToolbarPanel> m_quickToolbar;
    QTimer *m_magnifierUpdateTimer = nullptr;
    FrozenOverlay *m_overlay;
};

} // namespace framelark
