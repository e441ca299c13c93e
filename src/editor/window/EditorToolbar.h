#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace framelark {

class EditorStateManager;

// The strip along the bottom of the editor: zoom out, the zoom percentage
// (which fits the canvas again), zoom in and the document's size, format and
// effect count on the left; undo, redo, the actions (Copy and Done for a
// picture that goes back to its thumbnail, Copy, Save and Save As for a
// file) and the side panel's button on the right. It holds no state: it shows the store and the zoom it is told,
// and its buttons call the callbacks it was made with.
class EditorToolbar : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> zoomIn;
        std::function<void()> zoomOut;
        std::function<void()> zoomToFit;
        std::function<void()> undo;
        std::function<void()> redo;
        std::function<void()> copy;
        // Set: Copy and Done. Unset: Copy, Save and Save As.
        std::function<void()> done;
        std::function<void()> save;
        std::function<void()> saveAs;
        std::function<void()> toggleSidePanel;
    };

    EditorToolbar(EditorStateManager &store, Actions actions, QWidget *parent = nullptr);

    // The zoom shown: device pixels per canvas pixel.
    void setShownScale(double scale);
    // The side-panel button shows whether the panel is shown.
    void setSidePanelShown(bool shown);

    // "1920 × 1080 · PNG · 2 effects": the format is the one Save writes.
    // A picture that format cannot hold adds "too large for JPEG", the
    // reason in its tooltip.
    QString documentInfo() const;
    QString documentInfoTip() const;
    QPushButton *button(const QString &title) const;
    QToolButton *zoomPercentButton() const { return m_zoomPercent; }
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *redoButton() const { return m_redo; }
    QToolButton *sidePanelButton() const { return m_sidePanel; }

private:
    void refresh();
    std::optional<QString> formatRefusal() const;

    EditorStateManager &m_store;
    Actions m_actions;
    QToolButton *m_zoomPercent = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_sidePanel = nullptr;
    QLabel *m_info = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace framelark
