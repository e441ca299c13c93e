#pragma once

#include "thumbnail/ThumbnailFileStore.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace framelark {

// The picture area of a thumbnail card. One press-and-move is decided once:
// a move to the left swipes the whole panel away (or snaps it back), any
// other move drags the capture out to another program as a file, and a press
// without movement is a tap.
class DraggableImageView : public QWidget
{
    Q_OBJECT

public:
    // A swipe is thrown out beyond this distance or speed to the left.
    static constexpr double dismissDistance = 20;
    static constexpr double dismissVelocity = 150; // px per second
    static constexpr double decisionDistance = 3;
    static constexpr double minimumOpacity = 0.3;

    explicit DraggableImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    bool isDragEnabled = true;
    // Gives the file to hand out in a drag: the saved file, or one being
    // written for the drag. None when no file could be started.
    std::function<std::optional<ThumbnailFileStore::Pending>()> fileForDrag;
    std::function<void(bool dragging)> onDragStateChanged;
    std::function<void()> onSwipeDismiss;
    std::function<void()> onDropCompleted;
    std::function<void()> onTap;
    // Whether a swipe's throw and snap-back slide and fade, asked as the
    // swipe ends (the card's owner says); unset, they do.
    std::function<bool()> animated;

    // One sample of a swipe: the pointer's global x and the event time.
    void updateSwipe(double screenX, double timestampSeconds);
    // The swipe's release; true when the panel is thrown out.
    bool endSwipe(double screenX, double timestampSeconds);
    // The data a drag hands out: the file's URL, read once the file is
    // written. None without a file.
    QMimeData *createDragData();
    bool isSwiping() const { return m_mode == Mode::swipe; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Mode { undecided, swipe, dragOut };

    void startDragOut();
    void reset();

    QImage m_image;
    std::optional<QPointF> m_pressLocation;
    std::optional<QPointF> m_pressScreenLocation;
    std::optional<QPoint> m_panelOriginalOrigin;
    Mode m_mode = Mode::undecided;
    double m_prevScreenX = 0;
    double m_prevTimestamp = 0;
    double m_lastScreenX = 0;
    double m_lastTimestamp = 0;
};

} // namespace framelark
