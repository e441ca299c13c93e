#include "editor/window/CanvasView.h"

#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorZoomRules.h"
#include "editor/rendering/AnnotationPainter.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/rendering/RenderTraceLogger.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace framelark {

CanvasView::CanvasView(EditorViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_store(viewModel.stateManager())
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::ClickFocus);
    m_shown = std::make_shared<const EditorState>(m_store.state());
    connect(&m_store, &EditorStateManager::stateChanged, this, [this](const EditorState &state) {
        const QSize size = state.canvas.outputSize().toQSizeF().toSize();
        const QSize wanted(qRound(size.width() * m_scale), qRound(size.height() * m_scale));
        const std::optional<QRectF> area = changedArea(*m_shown, state);
        m_shown = std::make_shared<const EditorState>(state);
        if (wanted != this->size()) {
            resize(wanted);
            update();
        } else if (!area) {
            update();
        } else if (!area->isEmpty()) {
            update(area->toAlignedRect());
        }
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

namespace {

template<typename Annotation> const Annotation *findById(const QList<Annotation> &list, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Annotation &a) { return a.id == *id; });
    return found == list.cend() ? nullptr : &*found;
}

QRectF lineBox(const LineAnnotation &line)
{
    return QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()).normalized();
}

// The selected annotation of a kind.
template<typename Case> std::optional<QUuid> selected(const EditorViewState &view)
{
    return view.selectionState.idOf<Case>();
}

} // namespace

QRectF CanvasView::chromeArea() const
{
    const EditorViewState &view = m_viewModel.viewState();
    if (!view.snapGuides.empty())
        return rect();
    const EditorState &state = m_store.state();
    const CanvasChrome::Mapping map = mapping();
    QRectF area;
    // Image boxes, grown by what their strokes reach.
    const auto add = [&](QRectF box, double margin) {
        area |= map.rect(Rect::fromQRectF(box.normalized().adjusted(-margin, -margin, margin, margin)));
    };
    if (const auto arrow = view.toolState.held(&ArrowToolState::previewArrow))
        add(arrow->boundingRect().toQRectF(), 0);
    if (const auto shape = view.toolState.held(&ShapeToolState::previewShape))
        add(shape->rect.toQRectF(), shape->style.lineWidth);
    if (const auto line = view.toolState.held(&LineToolState::previewLine))
        add(lineBox(*line), line->style.lineWidth);
    if (const auto &effect = m_viewModel.annotationManager().previewEffect())
        add(effect->rect.toQRectF(), 0);
    if (const auto *effect
        = findById(state.list<EffectAnnotation>(), m_viewModel.annotationManager().selectedEffectId()))
        add(effect->rect.toQRectF(), 0);
    if (const auto *arrow = findById(state.list<ArrowAnnotation>(), selected<AnnotationSelectionState::Arrow>(view)))
        add(arrow->boundingRect().toQRectF(), 0);
    if (const auto *shape = findById(state.list<ShapeAnnotation>(), selected<AnnotationSelectionState::Shape>(view)))
        add(shape->rect.toQRectF(), 2 * shape->style.lineWidth);
    if (const auto *line = findById(state.list<LineAnnotation>(), selected<AnnotationSelectionState::Line>(view)))
        add(lineBox(*line), line->style.lineWidth);
    if (const auto *counter
        = findById(state.list<CounterAnnotation>(), selected<AnnotationSelectionState::Counter>(view))) {
        const double r = counter->style.size / 2;
        add(QRectF(counter->position.toQPointF() - QPointF(r, r), QSizeF(2 * r, 2 * r)), 0);
    }
    for (const auto &id : {selected<AnnotationSelectionState::Text>(view), view.hoveredTextId})
        if (const auto *text = findById(state.list<TextAnnotation>(), id))
            add(text->boundingRect().toQRectF(), 0);
    if (const auto ghost = view.selectionState.movingTextOriginalBounds())
        add(ghost->toQRectF(), 0);
    if (area.isEmpty())
        return {};
    const double reach = CanvasChrome::reach(map.zoom);
    return area.adjusted(-reach, -reach, reach, reach);
}

void CanvasView::updateChrome()
{
    const QRectF now = chromeArea();
    const QRectF dirty = m_chromeShown | now;
    m_chromeShown = now;
    if (!dirty.isEmpty())
        update(dirty.toAlignedRect());
}

void CanvasView::setScale(double scale)
{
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
    const auto clamp = [](double value, double upper) {
        value = std::min(value, upper);
        return value >= 0 ? value : 0.0; // a NaN fails the test too
    };
    return {clamp(viewPoint.x() / m_scale - origin.x(), size.width()),
        clamp(viewPoint.y() / m_scale - origin.y(), size.height())};
}

QPointF CanvasView::unclampedImagePointAt(QPointF viewPoint) const
{
    return viewPoint / m_scale - imageOrigin();
}

QPointF CanvasView::viewPointAt(QPointF imagePoint) const
{
    return (imagePoint + imageOrigin()) * m_scale;
}

std::optional<QRectF> CanvasView::changedArea(const EditorState &before, const EditorState &after) const
{
    if (!(before.canvas == after.canvas) || !(before.image == after.image) || !(before.shadow == after.shadow))
        return std::nullopt;
    // Image rectangles, grown by what strokes and heads reach beyond them.
    QRectF area;
    const auto add = [&area](QRectF rect, double margin) {
        area |= rect.normalized().adjusted(-margin, -margin, margin, margin);
    };
    if (before.list<EffectAnnotation>() != after.list<EffectAnnotation>()) {
        // A spotlight dims the whole picture around it: one that comes, goes
        // or changes changes every pixel outside it too.
        const auto spotlights = [](const QList<EffectAnnotation> &effects) {
            QList<EffectAnnotation> found;
            std::copy_if(effects.cbegin(), effects.cend(), std::back_inserter(found),
                [](const EffectAnnotation &e) { return e.effectType == EffectType::spotlight; });
            return found;
        };
        if (spotlights(before.list<EffectAnnotation>()) != spotlights(after.list<EffectAnnotation>()))
            return std::nullopt;
    }
    if (before.list<EffectAnnotation>() != after.list<EffectAnnotation>())
        for (const auto *list : {&before.list<EffectAnnotation>(), &after.list<EffectAnnotation>()})
            for (const EffectAnnotation &effect : *list)
                add(effect.rect.toQRectF(), 2);
    if (before.list<ArrowAnnotation>() != after.list<ArrowAnnotation>())
        for (const auto *list : {&before.list<ArrowAnnotation>(), &after.list<ArrowAnnotation>()})
            for (const ArrowAnnotation &arrow : *list)
                add(arrow.boundingRect().toQRectF(), 2);
    if (before.list<ShapeAnnotation>() != after.list<ShapeAnnotation>())
        for (const auto *list : {&before.list<ShapeAnnotation>(), &after.list<ShapeAnnotation>()})
            for (const ShapeAnnotation &shape : *list)
                add(shape.rect.toQRectF(), shape.style.lineWidth + 2);
    if (before.list<LineAnnotation>() != after.list<LineAnnotation>())
        for (const auto *list : {&before.list<LineAnnotation>(), &after.list<LineAnnotation>()})
            for (const LineAnnotation &line : *list)
                add(QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()), line.style.lineWidth + 2);
    if (before.list<CounterAnnotation>() != after.list<CounterAnnotation>())
        for (const auto *list : {&before.list<CounterAnnotation>(), &after.list<CounterAnnotation>()})
            for (const CounterAnnotation &counter : *list) {
                const double r = counter.style.size / 2 + counter.style.strokeWidth + 2;
                add(QRectF(counter.position.toQPointF() - QPointF(r, r), QSizeF(2 * r, 2 * r)), 0);
            }
    if (before.list<TextAnnotation>() != after.list<TextAnnotation>()) {
        // A text's box can outgrow its stored size while typing: the whole
        // view is cheaper to get right than its layout.
        return std::nullopt;
    }
    if (area.isEmpty())
        return QRectF();
    const QPointF origin = imageOrigin();
    return QRectF((area.topLeft() + origin) * m_scale, area.size() * m_scale).adjusted(-1, -1, 1, 1);
}

void CanvasView::setPanMode(bool on)
{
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
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const PreviewRenderer &preview = m_store.renderer();
    if (preview.scaleFactor() > 0) {
        painter.save();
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

    // Annotations are painted in image points, their marks in view pixels;
    // each kind's marks lie over that kind and under the next.
    const EditorState &state = m_store.state();
    const CanvasChrome::Mapping map = mapping();
    const QTransform imageTransform = QTransform::fromScale(m_scale, m_scale).translate(map.origin.x(), map.origin.y());
    const auto inImage = [&] { painter.setTransform(imageTransform); };
    const auto inView = [&] { painter.resetTransform(); };
    const QColor accent = palette().color(QPalette::Highlight);
    const AnnotationManager &effects = m_viewModel.annotationManager();
    const EditorViewState &view = m_viewModel.viewState();

    if (const auto &effect = effects.previewEffect())
        CanvasChrome::drawEffectPreview(painter, map, effect->rect, accent);
    if (const auto *effect = findById(state.list<EffectAnnotation>(), effects.selectedEffectId()))
        CanvasChrome::drawEffectSelection(painter, map, effect->rect, accent, view.hoverHandle);

    const auto selectedArrow = selected<AnnotationSelectionState::Arrow>(view);
    for (const ArrowAnnotation &arrow : state.list<ArrowAnnotation>()) {
        inImage();
        AnnotationPainter::drawArrow(painter, arrow);
        if (arrow.id == selectedArrow) {
            inView();
            CanvasChrome::drawArrowSelection(painter, map, arrow, accent, view.hoverArrowHandle);
        }
    }
    if (auto arrow = view.toolState.held(&ArrowToolState::previewArrow)) {
        inImage();
        arrow->style.color.alpha *= 0.5;
        AnnotationPainter::drawArrow(painter, *arrow);
        arrow->style.color.alpha = 1;
        inView();
        CanvasChrome::drawArrowPreviewOutline(painter, map, *arrow);
    }

    // A preview is drawn dashed at 0.7 whatever its style's opacity.
    const auto drawPreviewStroke = [&](const QPainterPath &path, ShapeStyleProperties style) {
        style.opacity = 0.7;
        QPen pen = AnnotationPainter::strokePen(style);
        if (!(pen.widthF() > 0))
            return;
        // Dashes of 6 and 4 view pixels, whatever the stroke's width.
        const double width = pen.widthF() * m_scale;
        pen.setDashPattern({6 / width, 4 / width});
        inImage();
        painter.strokePath(path, pen);
    };
    const auto selectedShape = selected<AnnotationSelectionState::Shape>(view);
    for (const ShapeAnnotation &shape : state.list<ShapeAnnotation>()) {
        inImage();
        AnnotationPainter::drawShape(painter, shape);
        if (shape.id == selectedShape) {
            inView();
            CanvasChrome::drawShapeSelection(painter, map, shape, accent, m_shapeHoverHandle);
        }
    }
    if (const auto shape = view.toolState.held(&ShapeToolState::previewShape))
        drawPreviewStroke(AnnotationPainter::shapePath(*shape), shape->style);

    const auto selectedLine = selected<AnnotationSelectionState::Line>(view);
    for (const LineAnnotation &line : state.list<LineAnnotation>()) {
        inImage();
        AnnotationPainter::drawLine(painter, line);
        if (line.id == selectedLine) {
            inView();
            CanvasChrome::drawLineSelection(painter, map, line, accent, std::nullopt);
        }
    }
    if (const auto line = view.toolState.held(&LineToolState::previewLine)) {
        QPainterPath path(line->startPoint.toQPointF());
        path.lineTo(line->endPoint.toQPointF());
        drawPreviewStroke(path, line->style);
    }

    const auto selectedCounter = selected<AnnotationSelectionState::Counter>(view);
    for (const CounterAnnotation &counter : state.list<CounterAnnotation>()) {
        inImage();
        AnnotationPainter::drawCounter(painter, counter);
        if (counter.id == selectedCounter) {
            inView();
            CanvasChrome::drawCounterSelection(painter, map, counter, accent, view.hoverCounterHandle);
        }
    }

    const auto editing = m_viewModel.editingTextId();
    const auto selectedText = selected<AnnotationSelectionState::Text>(view);
    const auto hoveredText = view.hoveredTextId;
    const QRectF bounds = rect();
    for (const TextAnnotation &text : state.list<TextAnnotation>()) {
        const QRectF box = map.rect(text.boundingRect());
        if (!box.intersects(bounds))
            continue;
        const bool isEditing = text.id == editing;
        const bool isSelected = text.id == selectedText;
        inView();
        if (text.id == hoveredText && !isEditing && !isSelected)
            CanvasChrome::drawTextHover(painter, box);
        // The text being edited is the editor's to show: the string it had
        // would lie under the one typed, laid out for a box that no longer
        // fits it.
        if (!isEditing) {
            inImage();
            AnnotationPainter::drawText(painter, text);
        }
        if (isEditing || isSelected) {
            inView();
            CanvasChrome::drawTextFrame(painter, box, isEditing);
        }
    }
    inView();
    if (const auto ghost = view.selectionState.movingTextOriginalBounds())
        CanvasChrome::drawOriginalTextBounds(painter, map.rect(*ghost));
    const std::vector<SnapGuide> &guides = view.snapGuides;
    for (const SnapGuide &guide : guides)
        CanvasChrome::drawSnapGuide(painter, map, guide, size());
    painter.end();

    CanvasDrawStats stats;
    stats.arrowCount = int(state.list<ArrowAnnotation>().size());
    stats.shapeCount = int(state.list<ShapeAnnotation>().size());
    stats.lineCount = int(state.list<LineAnnotation>().size());
    stats.counterCount = int(state.list<CounterAnnotation>().size());
    stats.textCount = int(state.list<TextAnnotation>().size());
    stats.effectCount = int(state.list<EffectAnnotation>().size());
    stats.snapGuideCount = int(guides.size());
    if (effects.selectedEffectId())
        stats.selectedType = QStringLiteral("effect");
    else if (selectedArrow)
        stats.selectedType = QStringLiteral("arrow");
    else if (selectedShape)
        stats.selectedType = QStringLiteral("shape");
    else if (selectedCounter)
        stats.selectedType = QStringLiteral("counter");
    else if (selectedText)
        stats.selectedType = QStringLiteral("text");
    else if (selectedLine)
        stats.selectedType = QStringLiteral("line");
    const double ms = timer.nsecsElapsed() / 1e6;
    RenderTraceLogger::shared().traceCanvas(stats, ms);
    emit painted(ms);
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit secondaryPressed(unclampedImagePointAt(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_panMode) {
        setCursor(Qt::ClosedHandCursor);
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
    emit pressed(unclampedImagePointAt(event->position()), event->modifiers(), 2);
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panMode) {
        if (event->buttons() & Qt::LeftButton) {
            const QPointF now = event->globalPosition();
            emit panned(now - m_panFrom);
            m_panFrom = now;
        }
        return;
    }
    const QPointF point = unclampedImagePointAt(event->position());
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
    if (hovered != m_shapeHoverHandle) {
        m_shapeHoverHandle = hovered;
        updateChrome();
    }
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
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
    if (!m_pressed)
        return;
    m_pressed = false;
    emit released(unclampedImagePointAt(event->position()));
}

} // namespace framelark
