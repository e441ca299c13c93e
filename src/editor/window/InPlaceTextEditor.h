#pragma once

#include "editor/model/TextAlignment.h"
#include "editor/model/TextResizeHandle.h"

#include <QColor>
#include <QTextEdit>

#include <optional>

namespace framelark {

// The editable box laid over a text annotation while it is typed. It sits on
// its parent (the canvas) at the text box's view rectangle, shows "Type
// here..." over an empty text, grows with its widest line up to maxWidth()
// (then wraps) and with its lines downwards, and holds at most 500 UTF-16
// code units: input that does not fit is cut at the last whole character
// (grapheme cluster) that does, so a surrogate pair, an emoji sequence or a
// letter with its combining marks is never split.
//
// It keeps no document state: it reports what happens and its owner writes
// the document, then pushes the style, scale and user size back in. Ctrl+Return
// or leaving the box commits; Escape cancels and goes no further (the window
// stays open); Return types a line break. Ctrl+C with text selected in the
// box copies that text, as Ctrl+X and Ctrl+V cut and paste; otherwise Ctrl+S
// and Ctrl+C commit and go on to the window, so that what is saved or copied
// holds what is on screen. Undo and redo inside the box undo typing. Presses
// within a few points of its left or right edge or its lower-right corner
// drag that edge instead of moving the caret. When the box hides, the keys go
// back to the canvas.
//
// Units are view points of the parent: image points times `scaleFactor`.
class InPlaceTextEditor : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr qsizetype maximumLength = 500;
    // Width of the edge zones and radius of the corner zone.
    static constexpr double edgeHitInset = 11;

    explicit InPlaceTextEditor(QWidget *parent = nullptr);
    ~InPlaceTextEditor() override;

    // Shows the box. The first call of an edit sets the text, the frame, the
    // style and (on the next turn of the event loop) the focus with the caret
    // at the end; later calls during the same edit only restyle it and move it
    // to `position`, keeping what was typed and the size. `font` is made as
    // TextLayout makes it, one point per view point.
    void showEditor(const QString &text, QPointF position, QSizeF size, const QFont &font, const QColor &textColor,
        TextAlignment alignment);
    // Hides the box without committing or reporting anything.
    void hideEditor();
    bool isActive() const { return m_active; }
    // Takes the focus back while an edit is shown.
    void ensureFocus();
    // Commits the edit when one is active; true when it did.
    bool commit();

    // Sizes the box from its laid-out text and reports the size.
    void recalculateSize();

    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    double scaledPadding() const { return m_padding; }
    void setScaledPadding(double padding);
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double factor);
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<QColor> color);
    // A width or height the user chose by dragging an edge; none to size
    // from the text.
    std::optional<double> scaledUserWidth() const { return m_userWidth; }
    void setScaledUserWidth(std::optional<double> width);
    std::optional<double> scaledUserHeight() const { return m_userHeight; }
    void setScaledUserHeight(std::optional<double> height);

    // The box with no user size is at least this large.
    QSizeF minimumBoxSize() const;
    QString placeholderText() const;
    // The desktop's colour for hints, whatever colour the text takes.
    QColor placeholderColor() const;
    bool isPlaceholderShown() const;
    bool isEdgeDragging() const { return m_edgeDragging; }

    // The edge zone under a point of the box, in its own coordinates: the
    // lower-right corner first, then the left and right strips.
    std::optional<TextResizeHandle> edgeHandle(QPointF point) const;
    // Whether a press at `point` (the box's coordinates) is one that resizes
    // the text box it lies over: near one of its corners, or in a strip just
    // beside its left or right edge. Leaving the box for such a press ends
    // nothing.
    bool isOnResizeEdge(QPointF point) const;

    // How much of `text` fits when `room` code units are left: all of it, or
    // the longest run of whole grapheme clusters from its start.
    static QString fittingPrefix(const QString &text, qsizetype room);

signals:
    // The whole text after every change.
    void contentChanged(const QString &text);
    // The box's size after every recalculation.
    void sizeChanged(QSizeF size);
    void committed(const QString &text);
    void cancelled();
    // The text needs more height than the user's height gives it.
    void heightOverflowed();
    // An edge drag, in the parent's coordinates.
    void edgeDragStarted(framelark::TextResizeHandle handle, QPointF point);
    void edgeDragged(QPointF point);
    void edgeDragEnded(QPointF point);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void handleTextChange();
    void updatePlaceholder();
    // Inserts as much of `text` as fits in place of the selection; true when
    // all of it did.
    bool insertLimited(const QString &text);
    qsizetype roomFor(const QTextCursor &cursor) const;
    void trace(const QString &line) const;

    QString m_placeholder;
    bool m_active = false;
    bool m_edgeDragging = false;
    // A measure changed since the box was last sized.
    bool m_layoutChanged = false;
    double m_maxWidth = 300;
    double m_padding = 8;
    double m_scaleFactor = 1;
    std::optional<QColor> m_backgroundColor;
    std::optional<double> m_userWidth;
    std::optional<double> m_userHeight;
};

} // namespace framelark
