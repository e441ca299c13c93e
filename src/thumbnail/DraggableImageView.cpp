/*
 * Turns mouse input on the card's picture into one gesture per press. A press records the local
 * and global points and the window's position. The first move past decisionDistance fixes the
 * mode: a leftward move swipes, with updateSwipe and endSwipe moving and fading the top-level
 * window, and any other move starts a blocking QDrag in startDragOut. A release with nothing
 * decided is a tap. Owners join in through the public callbacks, any of which may be empty, and
 * reset clears the gesture after each release.
 */
#include "thumbnail/DraggableImageView.h"

#include "thumbnail/ThumbnailLogging.h"

#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QUrl>

#include <cmath>

namespace framelark {

DraggableImageView::DraggableImageView(QWidget *parent)
    : QWidget(parent)
{
    // Left false because painting covers only the fitted picture inside rounded corners, so what
    // lies outside must show through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void DraggableImageView::setImage(const QImage &image)
{
    // Compares cacheKey, so setting the same image or a shallow copy of it again skips the
    // repaint.
    if (m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    update();
}

void DraggableImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    // Scaled proportionally to fit, up or down, centred.
    const QSizeF size = m_image.deviceIndependentSize();
    // For example, a 400 x 200 picture in a 300 x 300 view becomes 300 x 150 and is drawn at y 75.
    const QSizeF fitted = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(
        (width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
    p.drawImage(target, m_image);
}

void DraggableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressLocation = event->position();
    m_pressScreenLocation = event->globalPosition();
    m_mode = Mode::undecided;
    // The origin is stored only when the view sits inside another window; the swipe code needs it
    // and does nothing without it.
    m_panelOriginalOrigin = window() != this ? std::optional(window()->pos()) : std::nullopt;
    event->accept();
}

void DraggableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragEnabled || m_image.isNull() || !(event->buttons() & Qt::LeftButton))
        return;
    // Qt's timestamp is in milliseconds, and the swipe arithmetic works in seconds.
    const double timestamp = event->timestamp() / 1000.0;
    if (m_mode == Mode::undecided) {
        if (!m_pressLocation)
            return;
        const QPointF delta = event->position() - *m_pressLocation;
        // A move under 3 px leaves the gesture undecided, so a shaky press still counts as a tap
        // on release.
        if (std::hypot(delta.x(), delta.y()) < decisionDistance)
            return;
        // Any move with negative x becomes a swipe, even a mostly vertical one; zero or rightward
        // x drags out.
        if (delta.x() < 0) {
            m_mode = Mode::swipe;
            // After this the code falls through to updateSwipe, so the window follows from this
            // same move.
            m_prevScreenX = m_lastScreenX = event->globalPosition().x();
            m_prevTimestamp = m_lastTimestamp = timestamp;
            qCDebug(lcDragDrop, "Swipe dismiss mode activated");
        } else {
            m_mode = Mode::dragOut;
            m_pressLocation.reset();
            // It returns only once the drag has ended, and the mode stays dragOut until the next
            // press resets it.
            startDragOut();
            return;
        }
    }
    if (m_mode == Mode::swipe)
        updateSwipe(event->globalPosition().x(), timestamp);
}

void DraggableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_mode == Mode::undecided) {
        if (onTap)
            onTap();
    } else if (m_mode == Mode::swipe) {
        endSwipe(event->globalPosition().x(), event->timestamp() / 1000.0);
    }
    reset();
}

void DraggableImageView::reset()
{
    m_pressLocation.reset();
    m_pressScreenLocation.reset();
    m_panelOriginalOrigin.reset();
    m_mode = Mode::undecided;
}

void DraggableImageView::updateSwipe(double screenX, double timestampSeconds)
{
    QWidget *panel = window();
    if (panel == this || !m_panelOriginalOrigin || !m_pressScreenLocation)
        return;
    // Clamped at zero, so the panel never moves right of where it began. For example, 50 px left
    // on a 300 px wide panel gives opacity 1 - 50/300 ≈ 0.83, and it never drops below
    // minimumOpacity.
    const double dx = std::min(screenX - m_pressScreenLocation->x(), 0.0);
    panel->move(m_panelOriginalOrigin->x() + int(std::lround(dx)), m_panelOriginalOrigin->y());
    panel->setWindowOpacity(std::max(1 - std::abs(dx) / panel->width(), minimumOpacity));
    // Keeps the two latest samples; endSwipe measures speed from the older one to the release
    // point.
    m_prevScreenX = m_lastScreenX;
    m_prevTimestamp = m_lastTimestamp;
    m_lastScreenX = screenX;
    m_lastTimestamp = timestampSeconds;
}

bool DraggableImageView::endSwipe(double screenX, double timestampSeconds)
{
    QWidget *panel = window();
    if (panel == this || !m_panelOriginalOrigin || !m_pressScreenLocation)
        return false;
    const double dx = screenX - m_pressScreenLocation->x();
    const double dt = timestampSeconds - m_prevTimestamp;
    // For example, a previous sample 30 px to the right and 0.1 s earlier gives -300 px/s, past
    // -150, so the panel goes even when dx is small.
    const double velocity = dt > 0 ? (screenX - m_prevScreenX) / dt : 0;
    // Either test is enough: more than 20 px left of the press, or faster than 150 px/s to the
    // left.
    const bool dismiss = dx < -dismissDistance || velocity < -dismissVelocity;
    // With no callback set it animates; false gives both animations a duration of 0 ms instead of
    // skipping them.
    const bool animate = !animated || animated();

    // Parented to the panel and deleted by DeleteWhenStopped once it stops.
    auto *group = new QParallelAnimationGroup(panel);
    auto *slide = new QPropertyAnimation(panel, "pos", group);
    auto *fade = new QPropertyAnimation(panel, "windowOpacity", group);
    if (dismiss) {
        // The target is a panel's width plus 20 px left of the original origin, at the panel's
        // current height.
        slide->setEndValue(QPoint(m_panelOriginalOrigin->x() - panel->width() - 20, panel->y()));
        slide->setDuration(animate ? 200 : 0);
        slide->setEasingCurve(QEasingCurve::InQuad);
        fade->setEndValue(0.0);
        fade->setDuration(animate ? 200 : 0);
        // The QPointer covers the view being gone when the animation ends; the connection's
        // context is the panel, so it also ends with the panel.
        QPointer<DraggableImageView> self(this);
        connect(group, &QAbstractAnimation::finished, panel, [self] {
            if (self && self->onSwipeDismiss)
                self->onSwipeDismiss();
        });
        qCDebug(lcDragDrop, "Swipe dismiss confirmed (dx: %f, velocity: %f)", dx, velocity);
    } else {
        slide->setEndValue(*m_panelOriginalOrigin);
        slide->setDuration(animate ? 250 : 0);
        slide->setEasingCurve(QEasingCurve::OutQuad);
        fade->setEndValue(1.0);
        fade->setDuration(animate ? 250 : 0);
        qCDebug(lcDragDrop, "Swipe cancelled, snapping back");
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
    return dismiss;
}

namespace {

// A drag's file, named at once and written meanwhile: the drag follows the
// pointer while the picture is encoded (a tall one takes seconds), and a
// receiver that reads the file's name, which it does at the drop, gets it
// once the file is complete. Handed out without a name when writing failed.
class DraggedFile : public QMimeData
{
public:
    explicit DraggedFile(ThumbnailFileStore::Pending file)
        : m_file(std::move(file))
    {
        // The URL is set at once from the pending path, before the file is complete, so the drag
        // can start right away.
        setUrls({QUrl::fromLocalFile(m_file.path)});
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        // Waits for the file, when it is still being written.
        if (!m_file.failure.result().isEmpty())
            return {};
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    ThumbnailFileStore::Pending m_file;
};

} // namespace

QMimeData *DraggableImageView::createDragData()
{
    // An unset fileForDrag counts as no file.
    auto file = fileForDrag ? fileForDrag() : std::nullopt;
    if (!file) {
        qCWarning(lcDragDrop, "No image available for drag-drop");
        return nullptr;
    }
    qCDebug(lcDragDrop, "Drag with file: %s", qUtf8Printable(QFileInfo(file->path).fileName()));
    // The caller owns the result; startDragOut hands it to QDrag, which takes ownership through
    // setMimeData.
    return new DraggedFile(std::move(*file));
}

void DraggableImageView::startDragOut()
{
    // The drag starts at once; the receiver reads the file's name only once
    // the file is complete.
    QMimeData *data = createDragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QSizeF size = m_image.deviceIndependentSize();
    // Fits the drag picture inside 120 x 80: 1200 x 400 gives f = min(0.1, 0.2) = 0.1, so 120 x
    // 40, with each side at least 1 px.
    const double f = std::min(120 / size.width(), 80 / size.height());
    const QSize dragSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
    QPixmap pixmap = QPixmap::fromImage(
        m_image.scaled(dragSize * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(dragSize.width() / 2, dragSize.height() / 2));

    // exec runs a nested event loop and the view may be deleted meanwhile, so after it nothing
    // touches members unless this pointer survives.
    QPointer<DraggableImageView> self(this);
    if (onDragStateChanged)
        onDragStateChanged(true);
    const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (!self)
        return;
    if (onDragStateChanged)
        onDragStateChanged(false);
    qCDebug(lcDragDrop, "Drag ended with operation: %d", int(result));
    // Only CopyAction is offered, so the result is either a copy or IgnoreAction for a refused or
    // cancelled drop.
    if (result != Qt::IgnoreAction && onDropCompleted)
        onDropCompleted();
}

} // namespace framelark
