#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QAbstractAnimation;

namespace framelark {

class Compositor;
class FloatingThumbnailPanel;
class WindowHints;

// Owns the panel of one thumbnail and runs its animations: slide in, slide
// out, the move to another slot of the stack, and the shrink and restore of
// a drag-out. Positions are the panel's top-left corner.
class FloatingThumbnailPanelService : public QObject
{
    Q_OBJECT

public:
    static constexpr int slideInMs = 350;
    static constexpr int slideOutMs = 250;
    static constexpr int moveMs = 300;
    static constexpr int dragResizeMs = 250;
    static constexpr double dragOpacity = 0.6;

    // With `ready`, the service owns and uses that panel (empty, hidden, its
    // translucency as translucencyAvailable() says) instead of making one.
    explicit FloatingThumbnailPanelService(
        Compositor &compositor, WindowHints &windowHints, FloatingThumbnailPanel *ready = nullptr);
    ~FloatingThumbnailPanelService() override;

    FloatingThumbnailPanel *panel() const { return m_panel; }
    // Stops what runs and gives the panel up, as it is, to the caller.
    FloatingThumbnailPanel *takePanel();
    // Puts the view into the panel (created when needed); the panel owns it.
    void setContent(QWidget *content);
    // Shows the panel at the origin; animated, it slides in from the left.
    void show(QPoint origin, bool animated);
    // Hides the panel; animated, it slides out to the left. The completion
    // runs afterwards in every case.
    void dismiss(bool animated, std::function<void()> completion = {});
    void move(QPoint origin, bool animated);
    void shrinkForDrag(double scale, bool animated);
    void restoreFromDrag(bool animated);
    // Hides and destroys the panel with its content.
    void releasePanel();

    // Fades and translucency need a compositing manager.
    bool translucencyAvailable() const;

private:
    void ensurePanel();
    void animateGeometry(const QRect &target, int durationMs, int curve, std::optional<double> opacity,
        std::function<void()> finished = {});

    Compositor &m_compositor;
    WindowHints &m_windowHints;
    FloatingThumbnailPanel *m_panel = nullptr;
    std::optional<QRect> m_preDragFrame;
    // The opacity of a panel that is not arriving or leaving: opaque, and
    // translucent while its picture is dragged out.
    double m_restingOpacity = 1;
    QPointer<QAbstractAnimation> m_running;
};

} // namespace framelark
