/*
 * Shows the edited document as a widget: the preview renderer's layers scaled to the view, then
 * each annotation kind painted with its marks, then snap guides, each paint timed and reported to
 * the render trace. Each store change is compared with the state last drawn, to repaint only the
 * changed area, or all of it when canvas, screenshot or shadow differ. View model and effect
 * changes repaint the union of the marks' old and new areas. Mouse input is turned into image
 * points and sent out as signals, except in pan mode, where left drags send view-point deltas.
 */
#include "editor/window/CanvasView.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/AnnotationKinds.h"
#include "editor/model/EditorZoomRules.h"
#include "editor/rendering/AnnotationDrawing.h"
#include "editor/rendering/CanvasLayout.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace framelark {

CanvasView::CanvasView(EditorViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_store(viewModel.stateManager())
{
    setMouseTracking(true);
    // Not marked opaque, so Qt does not take paintEvent to cover every pixel of the region.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::ClickFocus);
    // A copy of the current state, so the first stateChanged has a state to compare with.
    m_shown = std::make_shared<const EditorState>(m_store.state());
    connect(&m_store, &EditorStateManager::stateChanged, this, [this](const EditorState &state) {
        const QSize size = state.canvas.outputSize().toQSizeF().toSize();
        // E.g. an output of 1600x1000 at scale 0.5 wants a view of 800x500.
        const QSize wanted(qRound(size.width() * m_scale), qRound(size.height() * m_scale));
        // The comparison must run before m_shown is replaced, since it diffs the last drawn state
        // against the new one.
        const std::optional<QRectF> area = changedArea(*m_shown, state);
        m_shown = std::make_shared<const EditorState>(state);
        // A new size repaints everything; no area also repaints everything; an empty area means
        // nothing drawn changed, so no repaint is asked.
        if (wanted != this->size()) {
            resize(wanted);
            update();
        } else if (!area) {
            update();
        } else if (!area->isEmpty()) {
            update(area->toAlignedRect());
        }
        // Marks follow annotations that may have moved or gone, so they are refreshed on every
        // state change.
        updateChrome();
    });
    connect(&m_viewModel, &EditorViewModel::uiStateChanged, this, [this] { updateChrome(); });
    AnnotationManager &effects = m_viewModel.annotationManager();
    connect(&effects, &AnnotationManager::selectedEffectIdChanged, this, [this] { updateChrome(); });
    // A region being drawn shows its effect live; a spotlight dims all
    // around it, so while one is drawn the whole canvas changes.
    connect(&effects, &AnnotationManager::previewEffectChanged, this,
        [this](const std::optional<EffectAnnotation> &effect) {
            renderPreview();
            const bool spotlight = effect && effect->effectType == EffectType::spotlight;
            // std::exchange keeps the earlier flag, so the change that ends a spotlight also
            // repaints, clearing its dimming.
            const bool wasSpotlight = std::exchange(m_drawingSpotlight, spotlight);
            if (spotlight || wasSpotlight)
                update();
            updateChrome();
        });
}

CanvasChrome::Mapping CanvasView::mapping() const
{
    return {imageOrigin(), m_scale, m_viewModel.zoomLevel()};
}

CanvasMarks CanvasView::marks() const
{
    const AnnotationManager &effects = m_viewModel.annotationManager();
    return {m_viewModel.viewState(), mapping(), palette().color(QPalette::Highlight), rect(), m_shapeHoverHandle,
        m_viewModel.editingTextId(), effects.selectedEffectId(), effects.previewEffect()};
}

QRectF CanvasView::chromeArea() const
{
    // Snap guides span the view, so while any show the whole view counts.
    if (!m_viewModel.viewState().snapGuides.empty())
        return rect();
    const EditorState &state = m_store.state();
    const CanvasMarks marks = this->marks();
    MarksArea area(marks.map);
    // Each annotation kind adds where its preview, selection and hover marks lie.
    forEachAnnotationKind([&](const auto &kind) {
        AnnotationDrawing<AnnotationOf<decltype(kind)>>::addMarks(area, kind.in(state), marks);
    });
    if (area.area().isEmpty())
        return {};
    // Grown by the chrome's reach at the current zoom, so handles and outlines drawn beyond the
    // shapes are inside.
    const double reach = CanvasChrome::reach(marks.map.zoom);
    return area.area().adjusted(-reach, -reach, reach, reach);
}

void CanvasView::updateChrome()
{
    const QRectF now = chromeArea();
    // The union covers both where marks vanished and where they appear; a null rectangle drops out
    // of it.
    const QRectF dirty = m_chromeShown | now;
    m_chromeShown = now;
    if (!dirty.isEmpty())
        update(dirty.toAlignedRect());
}

void CanvasView::setScale(double scale)
{
    // The negated test also rejects NaN, not just zero and negatives.
    if (!(scale > 0))
        return;
    m_scale = scale;
    const QSizeF out = m_store.state().canvas.outputSize().toQSizeF();
    resize(QSize(qRound(out.width() * scale), qRound(out.height() * scale)));
    renderPreview();
    update();
}

void CanvasView::renderPreview()
{
    // Never finer than the screenshot's own pixels: a zoom beyond them
    // enlarges the kept layers, as a magnifier would.
    const double ratio = devicePixelRatioF();
    // The ratio is set before rendering so the layers are made for the screen's pixel density.
    m_store.renderer().setDevicePixelRatio(ratio);
    m_store.renderer().render(m_store.state(), EditorZoomRules::previewScale(m_scale, ratio),
        m_viewModel.annotationManager().previewEffect());
}

QPointF CanvasView::imageOrigin() const
{
    return QRectF(CanvasLayout::of(m_store.state()).imageRect).topLeft();
}

QSizeF CanvasView::imageSize() const
{
    return QSizeF(CanvasLayout::of(m_store.state()).imageRect.size());
}

QPointF CanvasView::imagePointAt(QPointF viewPoint) const
{
    const QPointF origin = imageOrigin();
    const QSizeF size = imageSize();
    // E.g. at scale 2 with origin (40, 30), view point (100, 100) gives (10, 20); points before
    // the picture become 0, past it its size.
    const auto clamp = [](double value, double upper) {
        value = std::min(value, upper);
        return value >= 0 ? value : 0.0; // a NaN fails the test too
    };
    return {clamp(viewPoint.x() / m_scale - origin.x(), size.width()),
        clamp(viewPoint.y() / m_scale - origin.y(), size.height())};
}

QPointF CanvasView::unclampedImagePointAt(QPointF viewPoint) const
{
    // Not held to the picture, so presses on the frame around the screenshot reach the view model
    // with negative or too large coordinates.
    return viewPoint / m_scale - imageOrigin();
}

QPointF CanvasView::viewPointAt(QPointF imagePoint) const
{
    return (imagePoint + imageOrigin()) * m_scale;
}

std::optional<QRectF> CanvasView::changedArea(const EditorState &before, const EditorState &after) const
{
    // A change of canvas, screenshot or shadow alters the layers themselves, so only a full
    // repaint fits.
    if (!(before.canvas == after.canvas) || !(before.image == after.image) || !(before.shadow == after.shadow))
        return std::nullopt;
    RepaintArea area;
    forEachAnnotationKind([&](const auto &kind) {
        const auto &was = kind.in(before);
        const auto &is = kind.in(after);
        // Only kinds whose lists differ add to the area.
        if (was != is)
            AnnotationDrawing<AnnotationOf<decltype(kind)>>::addChange(area, was, is);
    });
    const std::optional<QRectF> changed = area.area();
    if (!changed)
        return std::nullopt;
    if (changed->isEmpty())
        return QRectF();
    const QPointF origin = imageOrigin();
    // Shifted by the image origin, scaled to the view and grown one pixel a side for rounding;
    // e.g. (10, 10, 20, 20) with origin (40, 30) at scale 2 gives (99, 79, 42, 42).
    return QRectF((changed->topLeft() + origin) * m_scale, changed->size() * m_scale).adjusted(-1, -1, 1, 1);
}

void CanvasView::setPanMode(bool on)
{
    // A repeated value changes nothing, so the cursor is not reset in the middle of a gesture.
    if (m_panMode == on)
        return;
    m_panMode = on;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    // The clip keeps drawing inside the region the update asked for.
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const PreviewRenderer &preview = m_store.renderer();
    // Without a positive scale factor the layers are skipped, since there is no scale to enlarge
    // from.
    if (preview.scaleFactor() > 0) {
        painter.save();
        // The preview may be rendered coarser than the view; e.g. view scale 4 over preview scale
        // 2 enlarges by 2.
        const double enlarge = m_scale / preview.scaleFactor();
        if (std::abs(enlarge - 1.0) > 1e-9)
            painter.scale(enlarge, enlarge);
        // Pixels enlarged stay square blocks: what is inspected at a high
        // zoom (a redaction's edge) shows as it is, not smoothed over.
        if (enlarge > 1.0 + 1e-9)
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        preview.paint(painter);
        painter.restore();
    }

    // Each kind's annotations with their marks over them, under the next
    // kind.
    const EditorState &state = m_store.state();
    const CanvasMarks marks = this->marks();
    forEachAnnotationKind([&](const auto &kind) {
        AnnotationDrawing<AnnotationOf<decltype(kind)>>::paint(painter, kind.in(state), marks);
    });
    marks.inView(painter);
    const std::vector<SnapGuide> &guides = marks.view.snapGuides;
    for (const SnapGuide &guide : guides)
        CanvasChrome::drawSnapGuide(painter, marks.map, guide, size());
    // The stats below are still inside the timed span, which ends at the reading of the timer.
    painter.end();

    CanvasDrawStats stats = CanvasDrawStats::counting(state);
    stats.snapGuideCount = int(guides.size());
    forEachAnnotationKind([&](const auto &kind) {
        // The first kind that reports a selection names it; the check skips all later kinds.
        if (!stats.selectedType)
            stats.selectedType = AnnotationDrawing<AnnotationOf<decltype(kind)>>::selectedName(kind.in(state), marks);
    });
    const double ms = timer.nsecsElapsed() / 1e6;
    m_store.resources().trace.traceCanvas(stats, ms);
    emit painted(ms);
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    // A right press is sent whatever the mode, at the unclamped point.
    if (event->button() == Qt::RightButton) {
        emit secondaryPressed(unclampedImagePointAt(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // In pan mode a left press only records where it began; m_pressed stays false, so no drag or
    // release reaches the view model.
    if (m_panMode) {
        setCursor(Qt::ClosedHandCursor);
        // Global coordinates do not shift if the view scrolls under the pointer as it pans.
        m_panFrom = event->globalPosition();
        return;
    }
    m_pressed = true;
    emit pressed(unclampedImagePointAt(event->position()), event->modifiers(), 1);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_panMode)
        return;
    m_pressed = true;
    // The second press of a double click comes here, not to mousePressEvent, so it is sent with a
    // click count of 2.
    emit pressed(unclampedImagePointAt(event->position()), event->modifiers(), 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panMode) {
        if (event->buttons() & Qt::LeftButton) {
            const QPointF now = event->globalPosition();
            // Each move sends the delta since the last one, then makes the current position the
            // new base.
            emit panned(now - m_panFrom);
            m_panFrom = now;
        }
        return;
    }
    const QPointF point = unclampedImagePointAt(event->position());
    // A drag needs both a press the view model saw and the left button still held; any other move
    // is a hover and updates the cursor.
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        emit dragged(point, event->modifiers());
    } else {
        emit hovered(point);
        showCursorAt(point);
    }
}

void CanvasView::showCursorAt(QPointF imagePoint)
{
    // A handle of the selected shape shows its resize cursor; elsewhere the
    // cursor is the one the view model chose for the point.
    const ShapeHoverResult target = m_viewModel.handleMouseMovedOverShapes(Point::fromQPointF(imagePoint));
    const auto *handle = target.as<ShapeHoverResult::Handle>();
    const Cursor shown = handle ? framelark::cursor(handle->position) : m_viewModel.viewState().currentCursor;
    setCursor(toQtCursorShape(shown));
    const std::optional<HandlePosition> hovered = handle ? std::optional(handle->position) : std::nullopt;
    // Only a change of the hovered handle repaints the marks, so plain pointer moves cost no
    // repaint.
    if (hovered != m_shapeHoverHandle) {
        m_shapeHoverHandle = hovered;
        updateChrome();
    }
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    // While a text is edited the view model is not offered the key, which goes on to the parent
    // like any key it does not take.
    if (!m_viewModel.editingTextId() && m_viewModel.handleKeyDown(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_panMode) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    // A release without a matching press, as after a pan ended, is not sent; clearing m_pressed
    // stops further drags.
    if (!m_pressed)
        return;
    m_pressed = false;
    emit released(unclampedImagePointAt(event->position()));
}

} // namespace framelark
