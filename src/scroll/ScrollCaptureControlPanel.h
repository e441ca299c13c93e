#pragma once

#include "capture/ScrollCaptureControls.h"
#include "platform/Compositor.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Screens.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollOverlayDirection.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace framelark {


// The Done / Cancel bar of a scrolling capture: a small dark bar beside the
// region (see ScrollCapturePlacement), and Escape and Return held for the
// whole desktop while it is shown. The bar only calls back; whoever showed
// it hides it.
class ScrollCaptureControlPanel : public QObject, public ScrollCaptureControls
{
    Q_OBJECT
public:
    // Makes the key holder for Escape and Return each time the bar is
    // shown; the bar lets it go when hidden.
    using KeysFactory = std::function<std::unique_ptr<GlobalHotKeys>()>;

    static constexpr QSize minimumSize {200, 56};

    ScrollCaptureControlPanel(
        const Screens &screens, Compositor &compositor, KeysFactory keys, QObject *parent = nullptr);
    ~ScrollCaptureControlPanel() override;

    bool isShown() const override { return m_panel != nullptr; }
    void show(Rect captureRect, std::function<void()> onDone, std::function<void()> onCancel) override;
    // A bar already shown is taken away first, with its key grab.
    void show(Rect captureRect, std::function<void()> onDone, std::function<void()> onCancel,
        ScrollOverlayDirection direction);
    // Safe when nothing is shown; late presses afterwards find no callback.
    void hide() override;

    ScrollOverlayDirection currentScrollDirection() const { return m_currentScrollDirection; }
    void setCurrentScrollDirection(ScrollOverlayDirection direction);
    // Whether Escape (and Return, unless another program holds it) is held
    // for the whole desktop now.
    bool holdsEscape() const { return m_keys != nullptr; }

    QWidget *panel() const { return m_panel; }
    ScrollCaptureFloatingBarView *barView() const { return m_barView; }

    // The bar's size: its content's natural size, at least the minimum.
    static QSize barSize();

signals:
    void currentScrollDirectionChanged(ScrollOverlayDirection direction);

private:
    void runDone();
    void runCancel();

    const Screens &m_screens;
    Compositor &m_compositor;
    KeysFactory m_keysFactory;
    std::unique_ptr<GlobalHotKeys> m_keys;
    QPointer<QWidget> m_panel;
    QPointer<ScrollCaptureFloatingBarView> m_barView;
    std::function<void()> m_onDone;
    std::function<void()> m_onCancel;
    ScrollOverlayDirection m_currentScrollDirection = ScrollOverlayDirection::down;
};

} // namespace framelark
