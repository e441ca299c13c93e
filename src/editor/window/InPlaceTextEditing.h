#pragma once

#include "core/Geometry.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace framelark {

class CanvasView;
class EditorViewModel;
class InPlaceTextEditor;

// Keeps the in-place text editor in step with the view model's text being
// edited: it lays the editor over that text's box on the canvas, in the
// palette's text style, at the canvas's scale (zoom included), and hides it
// when the edit ends elsewhere. It turns what the editor reports into
// document changes and actions: the typed text into the view model, the
// box's size into the text's size, a commit into the text's content and
// measured size followed by the commit action, a cancel into the cancel
// action, and edge drags into the view model's pointer handlers.
//
// The sizes reported while typing show the box as it grows but record no
// undo step: they are taken back before the commit, so that an edit is one
// step that undoes to the text as it was.
class InPlaceTextEditing : public QObject
{
    Q_OBJECT
public:
    InPlaceTextEditing(EditorViewModel &viewModel, CanvasView &canvas);
    ~InPlaceTextEditing() override;

    InPlaceTextEditor &editor() const { return *m_editor; }

    // Commits the text being typed, so that what is saved, copied or sent
    // back holds what is on screen. False when no text is being typed.
    bool commit();

    // Shows, places, restyles or hides the editor as the view model says.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateOnce();
    void reportSize(QSizeF size);
    void commitText(const QString &text);
    void cancel();
    // Commits `text`, or cancels without one.
    void endEdit(const std::optional<QString> &text);
    void overflowHeight();
    // Puts the size the edited text had before this edit's size reports
    // back, without an undo step.
    void restoreSize();
    Point imagePoint(QPointF canvasPoint) const;

    EditorViewModel &m_viewModel;
    CanvasView &m_canvas;
    InPlaceTextEditor *m_editor = nullptr;
    std::optional<QUuid> m_shownId;
    // The size of the edited text before the first size report of the edit.
    std::optional<std::optional<Size>> m_sizeBefore;
    bool m_updating = false;
    bool m_updateAgain = false;
};

} // namespace framelark
