#include "editor/window/ZoomableCanvasContainer.h"

#include "editor/lifecycle/EditorStateManager.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorZoom.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace framelark {

ZoomableCanvasContainer::ZoomableCanvasContainer(EditorStateManager &store, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_canvas(new CanvasView(store))
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_canvas);
    viewport()->setAutoFillBackground(false);
    connect(m_canvas, &CanvasView::panned, this, [this](QPointF delta) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - qRound(delta.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - qRound(delta.y()));
    });
    // The output size changes with padding and cropping: the fit follows.
    connect(&m_store, &EditorStateManager::stateChanged, this, [this] { relayout(); });
    qApp->installEventFilter(this);
}

ZoomableCanvasContainer::~ZoomableCanvasContainer()
{
    qApp->removeEventFilter(this);
}

double ZoomableCanvasContainer::fitScale() const
{
    // The room without scroll bars: bars that come with a zoom must not
    // change the fit.
    return EditorZoom::fitScale(QSizeF(maximumViewportSize()), m_store.state().canvas.outputSize().toQSizeF());
}

double ZoomableCanvasContainer::actualSizeZoom() const
{
    const double fit = fitScale();
    return fit > 0 ? 1.0 / fit : 1.0;
}

void ZoomableCanvasContainer::setZoomLevel(double level)
{
    level = EditorZoom::clamped(level);
    if (std::abs(level - m_zoomLevel) <= 0.001)
        return;
    m_zoomLevel = level;
    relayout();
    emit zoomLevelChanged(level);
}

void ZoomableCanvasContainer::relayout()
{
    const double fit = fitScale();
    const double scale = fit * m_zoomLevel;
    if (std::abs(scale - m_canvas->scale()) < 1e-9 && m_fitScale == fit)
        return;
    // Keep the point at the middle of the view where it is.
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const double oldScale = m_canvas->scale();
    const QPointF middle((h->value() + viewport()->width() / 2.0) / oldScale,
        (v->value() + viewport()->height() / 2.0) / oldScale);
    m_fitScale = fit;
    m_canvas->setScale(scale);
    h->setValue(qRound(middle.x() * scale - viewport()->width() / 2.0));
    v->setValue(qRound(middle.y() * scale - viewport()->height() / 2.0));
}

void ZoomableCanvasContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void ZoomableCanvasContainer::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    double level = m_zoomLevel;
    for (int i = 0; i < std::abs(notches); ++i)
        level = notches > 0 ? EditorZoom::zoomedIn(level) : EditorZoom::zoomedOut(level);
    setZoomLevel(level);
}

bool ZoomableCanvasContainer::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area places its canvas through its own filter.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QScrollArea::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Space || !watched->isWidgetType())
        return QScrollArea::eventFilter(watched, event);
    // Only the editor's own window pans; other windows keep their Space.
    if (static_cast<QWidget *>(watched)->window() != window())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (isEditingText && isEditingText())
            return false;
        m_canvas->setPanMode(true);
        return true;
    }
    if (key->isAutoRepeat())
        return true;
    m_canvas->setPanMode(false);
    return true;
}

} // namespace framelark
