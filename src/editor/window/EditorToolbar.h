#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace framelark {

class EditorStateManager;

// The strip along the bottom of the editor: zoom out, the zoom percentage
// (which fits the canvas again), zoom in and the document's size, format and
// effect count on the left; undo, redo and the actions on the right: Copy and
// Done for a picture that goes back to its thumbnail, Copy, Save and Save As
// for a file. It holds no state: it shows the store and the zoom it is told,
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
    };

    EditorToolbar(EditorStateManager &store, Actions actions, QWidget *parent = nullptr);

    void setZoomLevel(double level);

    // "1920 × 1080 · PNG · 2 effects".
    QString documentInfo() const;
    QPushButton *button(const QString &title) const;
    QToolButton *zoomPercentButton() const { return m_zoomPercent; }
    QToolButton *undoButton() const { return m_undo; }
    QToolButton *redoButton() const { return m_redo; }

private:
    void refresh();

    EditorStateManager &m_store;
    Actions m_actions;
    QToolButton *m_zoomPercent = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QLabel *m_info = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace framelark
