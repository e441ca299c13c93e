#include "editor/window/ZoomableCanvasContainer.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorZoom.h"
#include "editor/window/InPlaceTextEditing.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace framelark {

namespace {

// One wheel notch, in eighths of a degree.
constexpr int notch = 120;

} // namespace

ZoomableCanvasContainer::ZoomableCanvasContainer(EditorViewModel &viewModel, QWidget *parent)
    : QScrollArea(parent)
    , m_viewModel(viewModel)
    , m_store(viewModel.stateManager())
    , m_canvas(new CanvasView(viewModel))
    , m_textEditing(new InPlaceTextEditing(viewModel, *m_canvas))
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_canvas);
    viewport()->setAutoFillBackground(false);
    m_zoomLevel = m_viewModel.zoomLevel();
    connect(m_canvas, &CanvasView::panned, this, [this](QPointF delta) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - qRound(delta.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - qRound(delta.y()));
    });
    connect(m_canvas, &CanvasView::pressed, this, [this](QPointF point, Qt::KeyboardModifiers modifiers, int clicks) {
        m_viewModel.handleMouseDown(Point::fromQPointF(point), modifiers, clicks);
    });
    connect(m_canvas, &CanvasView::dragged, this, [this](QPointF point, Qt::KeyboardModifiers modifiers) {
        m_viewModel.handleMouseDrag(Point::fromQPointF(point), modifiers);
    });
    connect(m_canvas, &CanvasView::released, this, [this] { m_viewModel.handleMouseUp(); });
    connect(m_canvas, &CanvasView::hovered, this, [this](QPointF point) {
        m_viewModel.handleMouseMoved(Point::fromQPointF(point));
    });
    connect(m_canvas, &CanvasView::secondaryPressed, this, [this](QPointF point) {
        m_viewModel.annotationManager().selectEffect(
            Point::fromQPointF(point), m_store.state().list<EffectAnnotation>());
    });
    connect(&m_viewModel, &EditorViewModel::uiStateChanged, this, [this] { followZoom(m_viewModel.zoomLevel()); });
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
    return EditorZoom::fitScale(
        QSizeF(maximumViewportSize()), m_store.state().canvas.outputSize().toQSizeF(), devicePixelRatioF());
}

double ZoomableCanvasContainer::actualSizeZoom() const
{
    return EditorZoomRules::actualSizeLevel(fitScale(), devicePixelRatioF());
}

double ZoomableCanvasContainer::shownScale() const
{
    return m_canvas->scale() * devicePixelRatioF();
}

void ZoomableCanvasContainer::setZoomLevel(double level)
{
    m_viewModel.dispatch(EditorActions::SetZoomLevel {level});
}

void ZoomableCanvasContainer::followZoom(double level)
{
    if (std::abs(level - m_zoomLevel) < 1e-9)
        return;
    m_zoomLevel = level;
    relayout();
    emit zoomLevelChanged(level);
}

Size ZoomableCanvasContainer::availableSize() const
{
    return Size::fromQSizeF(QSizeF(maximumViewportSize()));
}

void ZoomableCanvasContainer::reportAvailableSize()
{
    const Size room = availableSize();
    const double ratio = devicePixelRatioF();
    const auto *editing = m_viewModel.uiState().as<EditorUiState::Editing>();
    if (editing && !(room == editing->viewState.availableSize && ratio == editing->viewState.devicePixelRatio))
        m_viewModel.dispatch(EditorActions::UpdateAvailableSize {room, ratio});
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
    emit shownScaleChanged(shownScale());
}

void ZoomableCanvasContainer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The view model renders its preview for the room it is told of at the
    // zoom it holds, the scale the canvas takes next: one render.
    reportAvailableSize();
    relayout();
}

void ZoomableCanvasContainer::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // A wheel notch is 120; a touchpad sends many small steps, which add up.
    // Travel left over in one direction is dropped when the other begins.
    const int travel = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    if (travel == 0)
        return;
    if ((travel > 0) != (m_wheelTravel > 0))
        m_wheelTravel = 0;
    m_wheelTravel += travel;
    const int notches = m_wheelTravel / notch;
    m_wheelTravel -= notches * notch;
    for (int i = 0; i < std::abs(notches); ++i) {
        if (notches > 0)
            m_viewModel.dispatch(EditorActions::ZoomIn {});
        else
            m_viewModel.dispatch(EditorActions::ZoomOut {});
    }
}

void ZoomableCanvasContainer::passToCanvas(QMouseEvent *event)
{
    const QPointF onCanvas = m_canvas->mapFrom(viewport(), event->position());
    QMouseEvent passed(event->type(), onCanvas, event->scenePosition(), event->globalPosition(), event->button(),
        event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(m_canvas, &passed);
    event->accept();
}

void ZoomableCanvasContainer::mousePressEvent(QMouseEvent *event)
{
    const auto *editing = m_viewModel.uiState().as<EditorUiState::Editing>();
    if (event->button() != Qt::LeftButton || m_canvas->panMode() || !editing
        || !drawsByDragging(editing->viewState.currentTool())) {
        QScrollArea::mousePressEvent(event);
        return;
    }
    // As a press on the canvas would: the keys go there (a text being typed
    // ends first), and the canvas has the drag.
    m_canvas->setFocus(Qt::MouseFocusReason);
    m_passingDrag = true;
    passToCanvas(event);
}

void ZoomableCanvasContainer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_passingDrag) {
        QScrollArea::mouseMoveEvent(event);
        return;
    }
    passToCanvas(event);
}

void ZoomableCanvasContainer::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_passingDrag || event->button() != Qt::LeftButton) {
        QScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_passingDrag = false;
    passToCanvas(event);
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
        if (m_canvas->panMode())
            return true;
        // Space pans over the canvas only; elsewhere in the window it is the
        // focused control's own key (a button, a check box, a slider).
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        if (m_viewModel.editingTextId() || !viewport()->rect().contains(pointer))
            return false;
        m_canvas->setPanMode(true);
        return true;
    }
    if (!m_canvas->panMode())
        return false;
    if (key->isAutoRepeat())
        return true;
    m_canvas->setPanMode(false);
    return true;
}

} // namespace framelark
