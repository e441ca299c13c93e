#pragma once

#include "capture/OverlaySelection.h"
#include "capture/RegionSelectionResult.h"
#include "platform/DisplayCapture.h"
#include "platform/Screens.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QInputEvent;

namespace framelark {

class KeyEventPointer;
class KeyEventPointers;
class OverlaySurfaces;
class RegionSelectorPanel;
class RegionSelectorView;

// Runs one interactive region selection at a time: a panel on every screen,
// the pointer and keyboard held until the user confirms or cancels.
class RegionSelectorCoordinator : public QObject
{
    Q_OBJECT

public:
    // `overlays`: the slot shared with the other selection overlays;
    // `surfaces`: what the panels draw through; `keyPointers`, where the
    // pointer is at each key.
    RegionSelectorCoordinator(const Screens &screens, DisplayCapture &displayCapture, OwnWindows &ownWindows,
        OverlaySession &overlays, OverlaySurfaces &surfaces, KeyEventPointers &keyPointers, QObject *parent = nullptr);
    ~RegionSelectorCoordinator() override;

    // The selected rectangle in global logical coordinates (delay 0), with
    // its screen as the overlay showed it, or none when the user cancels,
    // when the overlay cannot take the input, or when another selection
    // overlay sharing its slot is already open (that one goes on undisturbed).
    QCoro::Task<std::optional<RegionSelectionResult>> selectRegion();
    // Loads, once, what the first overlay of the process would otherwise load
    // while the user waits for it (the style, the cursor, the fonts), on the
    // next turn of the event loop. Kept out of the idle program: the fonts
    // alone are about 3 MB.
    void prepare();

    // Finishes once the panels of the last selection the user completed are
    // gone from the screen within `within` (native pixels; none: wherever
    // they were), or `bound` after they started to go.
    QCoro::Task<void> overlayGone(std::chrono::milliseconds bound, std::optional<QRect> within);

    bool isSelecting() const { return m_selection.isActive(); }
    // Shown and holding the pointer and the keyboard.
    bool isReady() const { return m_selection.isReady(); }
    // Ends an open selection with nothing.
    void cancel();

    // How long the overlay waits for another client to let go of the pointer
    // or the keyboard before it gives up.
    void setGrabPatience(std::chrono::milliseconds patience) { m_selection.setGrabPatience(patience); }

    const QList<RegionSelectorPanel *> &panels() const { return m_panels; }
    // The view that receives the keys: the one under the pointer, or the one
    // last clicked while a rectangle is drawn there.
    RegionSelectorView *keyView() const;

private:
    void finish(std::optional<RegionSelectionResult> result);
    void route(RegionSelectorView *receiver, QInputEvent *event);
    RegionSelectorView *viewAt(QPointF global) const;
    void setKeyView(RegionSelectorView *view, Qt::KeyboardModifiers modifiers);

    const Screens &m_screens;
    DisplayCapture &m_displayCapture;
    OverlaySurfaces &m_surfaces;
    KeyEventPointers &m_keyPointers;
    QList<RegionSelectorPanel *> m_panels;
    OverlaySelection<RegionSelectionResult> m_selection;
    QPointer<RegionSelectorView> m_keyView;
    QPointer<RegionSelectorView> m_dragView;
    // Watches the keys while a selection is open.
    std::unique_ptr<KeyEventPointer> m_keyPointer;
    bool m_prepared = false;
};

} // namespace framelark
