/*
 * Keeps one SelectionState and turns mouse, key and modifier input into new states. setState works
 * out which pixels changed (the old and new decorations, plus the area that moved into or out of
 * the selection) and hands that region to FrozenOverlay. The overlay calls back through the three
 * functions given in the constructor: drawFirstFrame once, compose for each piece it sends, and
 * pixelRatio. Input reaches handleInput either from the Qt event handlers or from inputHandler; it
 * is mapped to view coordinates with m_screenOrigin and mapped back when onSelectionComplete is
 * called. While Control is held, a separate magnifier window follows the pointer on a timer.
 */
#include "capture/RegionSelectorView.h"

#include "capture/MagnifierView.h"
#include "capture/OverlayStyle.h"
#include "capture/QuickToolbarPanel.h"

#include "capture/FrozenOverlay.h"
#include "platform/OverlaySurface.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {
// The instruction box's two lines; instructionBox measures them, so the box that is drawn and the
// region that is repainted agree.
const QString titleText = QStringLiteral("Drag to select capture area");
const QString subtitleText = QStringLiteral("ESC to cancel");
const QString badgeText = QStringLiteral(" 1:1 ");
// Space between the rectangle's edge and the size label.
constexpr double labelGap = 8;
// Size of the round corner handles; it also widens the band that decorationRegion repaints.
constexpr double handleDiameter = 8;
// Half the length of each crosshair arm.
constexpr double crosshairReach = 10;

QPointF toQ(Point p)
{
    return {p.x, p.y};
}

Point fromQ(QPointF p)
{
    return {p.x(), p.y()};
}

// The smallest integer rectangle that holds r, so a fractional edge is never left out of a
// repaint: QRectF(1.5, 2.5, 3, 3) gives QRect(1, 2, 4, 4).
QRect outward(const QRectF &r)
{
    return r.toAlignedRect();
}

} // namespace

// The callbacks go to FrozenOverlay in this order: the first frame, the composing of a piece of
// native pixels, and the pixel ratio.
RegionSelectorView::RegionSelectorView(OverlaySurfaces &surfaces, QWidget *parent)
    : QWidget(parent)
    , m_overlay(new FrozenOverlay(this, surfaces,
          {[this](OverlaySurface &surface, QSize pixels) { drawFirstFrame(surface, pixels); },
              [this](const QRect &pixels) { return compose(pixels); }, [this] { return pixelRatio(); }}))
{
    // A fixed-width font, so every digit of the size label is the same width.
    dimensionFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    dimensionFont.setPixelSize(12);
    dimensionFont.setWeight(QFont::Medium);
    // The view draws through its overlay surface, never through Qt's window
    // memory: see FrozenOverlay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    // Move events arrive without a button held, which lets the crosshair and the magnifier follow
    // the pointer before a drag.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

// The magnifier is a window with no parent, so this view deletes it, along with its timer.
RegionSelectorView::~RegionSelectorView()
{
    stopMagnifier();
    m_overlay->hidden();
}

void RegionSelectorView::setBackground(QImage image)
{
    m_background = std::move(image);
    // The original picture goes to the magnifier; compose copies from this one. A null or RGB32
    // picture is taken as it is, with no conversion. A null picture stays null, and compose then
    // falls back to black.
    m_opaqueBackground = m_background.isNull() || m_background.format() == QImage::Format_RGB32
        ? m_background
        : m_background.convertToFormat(QImage::Format_RGB32);
    if (m_magnifierView)
        m_magnifierView->setSourceImage(m_background);
    // A new picture may change any pixel, so the whole view is sent.
    render(QRegion(rect()));
}

void RegionSelectorView::setState(const SelectionState &state)
{
    // An unchanged state sends nothing, so repeated events that change nothing cost no drawing.
    if (state == m_state)
        return;
    const SelectionState before = m_state;
    m_state = state;
    // Inside both rectangles, or outside both, nothing changes but the
    // decorations.
    const auto inside = [this](const SelectionState &s) {
        const auto rect = s.selectionRect();
        return rect && rect->width > 0 && rect->height > 0 ? QRegion(outward(rect->toQRectF())) : QRegion();
    };
    render(decorationRegion(before) | decorationRegion(m_state) | (inside(before) ^ inside(m_state)));
}

void RegionSelectorView::mouseDown(QPointF p)
{
    dismissQuickToolbar();
    SelectionState s = m_state;
    // With Space held and a rectangle present, the press starts a move from p. Otherwise it starts
    // a new rectangle at p.
    if (s.isMovingSelection && s.selectionRect()) {
        s.moveStartPoint = fromQ(p);
        s.selectionOffset = {};
    } else {
        s.startPoint = fromQ(p);
        s.currentPoint = fromQ(p);
        s.isDragging = true;
    }
    // The bounds follow the view's current size on every press.
    s.bounds = Rect::fromQRectF(QRectF(rect()));
    setState(s);
}

void RegionSelectorView::mouseDragged(QPointF p)
{
    SelectionState s = m_state;
    // While moving, the offset is measured from the move's start each time rather than added up: a
    // start of (50,50) and a pointer at (70,45) give (20,-5).
    if (!s.isMovingSelection)
        s.currentPoint = fromQ(p);
    else if (s.moveStartPoint)
        s.selectionOffset = {p.x() - s.moveStartPoint->x, p.y() - s.moveStartPoint->y};
    setState(s);
    if (m_magnifierView)
        updateMagnifier(p);
}

void RegionSelectorView::mouseUp(QPointF p)
{
    SelectionState s = m_state;
    if (!s.isMovingSelection) {
        s.currentPoint = fromQ(p);
        s.isDragging = false;
    } else if (s.startPoint && s.currentPoint) {
        if (s.moveStartPoint)
            s.selectionOffset = {p.x() - s.moveStartPoint->x, p.y() - s.moveStartPoint->y};
        s.startPoint = Point {s.startPoint->x + s.selectionOffset.x, s.startPoint->y + s.selectionOffset.y};
        s.currentPoint = Point {s.currentPoint->x + s.selectionOffset.x, s.currentPoint->y + s.selectionOffset.y};
        s.moveStartPoint.reset();
        s.selectionOffset = {};
    }
    const auto rect = s.selectionRect();
    // A click or a drag of 10 logical pixels or less on either side stays on screen as state and
    // does not finish the selection.
    const bool complete = rect && rect->width > 10 && rect->height > 10;
    if (complete && onSelectionComplete) {
        // The overlay leaves with this selection: drawing its last state
        // would only hold up the capture.
        m_state = s;
        completeSelection();
        return;
    }
    setState(s);
    if (complete)
        completeSelection();
}

void RegionSelectorView::mouseMoved(QPointF p)
{
    // Before a press, the current point follows the pointer so that the crosshair can be drawn.
    // Once a start point exists, plain motion leaves the state alone.
    if (!m_state.startPoint) {
        SelectionState s = m_state;
        s.currentPoint = fromQ(p);
        setState(s);
    }
    if (m_magnifierView)
        updateMagnifier(p);
}

bool RegionSelectorView::keyDown(int key, bool autoRepeat, std::optional<QPointF> pointer)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Unlike mouseUp, Enter needs no minimum size, only a rectangle.
        if (!autoRepeat)
            completeSelection();
        return true;
    case Qt::Key_Escape:
        dismissQuickToolbar();
        stopMagnifier();
        if (onCancel)
            onCancel();
        return true;
    case Qt::Key_Space: {
        // A held key repeats; taking the move's start again on every repeat
        // would snap the rectangle back while it is being moved.
        if (autoRepeat)
            return true;
        SelectionState s = m_state;
        // Until the key, the pointer drew the rectangle (or just moved).
        if (pointer && (s.isDragging || !s.startPoint))
            s.currentPoint = fromQ(*pointer);
        s.isMovingSelection = true;
        // The move starts at the pointer at key time, or else at the last current point. With
        // neither, the mode is set but the move has no start until mouseDown gives it one.
        if (const auto start = pointer ? std::optional<Point>(fromQ(*pointer)) : s.currentPoint) {
            s.moveStartPoint = start;
            s.selectionOffset = {};
        }
        setState(s);
        return true;
    }
    default:
        return false;
    }
}

bool RegionSelectorView::keyUp(int key, bool autoRepeat)
{
    // Only Space is used. Its repeats are consumed, and its real release ends the move mode.
    if (key != Qt::Key_Space)
        return false;
    if (!autoRepeat) {
        SelectionState s = m_state;
        s.isMovingSelection = false;
        setState(s);
    }
    return true;
}

void RegionSelectorView::modifiersChanged(Qt::KeyboardModifiers modifiers)
{
    // Control shows the magnifier and Alt locks the aspect. Every mouse event carries the
    // modifiers, so both flags are refreshed on each one.
    const bool magnify = modifiers.testFlag(Qt::ControlModifier);
    const bool lock = modifiers.testFlag(Qt::AltModifier);
    SelectionState s = m_state;
    const bool magnifierChanged = magnify != s.showMagnifier;
    s.showMagnifier = magnify;
    s.isAspectLocked = lock;
    setState(s);
    // The magnifier is started or stopped only when its flag flips, not on every event.
    if (magnifierChanged) {
        if (magnify)
            startMagnifier();
        else
            stopMagnifier();
    }
}

void RegionSelectorView::handleInput(QInputEvent *event, std::optional<QPointF> pointerAtKey)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Global position less the screen origin, so events handed over from another screen's
        // overlay land correctly: an origin of (1920,0) and a global position of (2000,300) give
        // (80,300).
        const QPointF p = mouse->globalPosition() - m_screenOrigin;
        modifiersChanged(mouse->modifiers());
        if (event->type() == QEvent::MouseButtonPress) {
            if (mouse->button() == Qt::LeftButton)
                mouseDown(p);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (mouse->button() == Qt::LeftButton)
                mouseUp(p);
        } else if (mouse->buttons().testFlag(Qt::LeftButton)) {
            mouseDragged(p);
        } else {
            mouseMoved(p);
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // The event's modifiers are those before this key; a modifier key of
        // its own adds or removes its flag.
        Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
        Qt::KeyboardModifier own = Qt::NoModifier;
        if (keyEvent->key() == Qt::Key_Control)
            own = Qt::ControlModifier;
        else if (keyEvent->key() == Qt::Key_Alt)
            own = Qt::AltModifier;
        // Releasing Control, for example, clears the Control flag here, which stops the magnifier.
        if (own != Qt::NoModifier)
            modifiers.setFlag(own, event->type() == QEvent::KeyPress);
        modifiersChanged(modifiers);
        if (event->type() == QEvent::KeyPress)
            keyDown(keyEvent->key(), keyEvent->isAutoRepeat(),
                pointerAtKey ? std::optional<QPointF>(*pointerAtKey - m_screenOrigin) : std::nullopt);
        else
            keyUp(keyEvent->key(), keyEvent->isAutoRepeat());
        break;
    }
    default:
        break;
    }
}

void RegionSelectorView::completeSelection()
{
    dismissQuickToolbar();
    // Both corners are needed. The rectangle is then shifted by the screen origin: view
    // (80,300,200,100) with origin (1920,0) becomes (2000,300,200,100).
    if (!m_state.startPoint || !m_state.currentPoint)
        return;
    const auto rect = m_state.selectionRect();
    if (!rect)
        return;
    const Rect global {rect->x + m_screenOrigin.x(), rect->y + m_screenOrigin.y(), rect->width, rect->height};
    if (onSelectionComplete)
        onSelectionComplete(global);
}

void RegionSelectorView::startMagnifier()
{
    // Created once. It is placed at the current point before being shown, so it first appears at
    // the pointer.
    if (!m_magnifierView) {
        // A window of its own: the overlay has no window memory for a child
        // to draw into.
        m_magnifierView = new MagnifierView(nullptr);
        m_magnifierView->setSourceImage(m_background);
        if (m_state.currentPoint)
            updateMagnifier(toQ(*m_state.currentPoint));
        m_magnifierView->showAsWindow();
    }
    if (!m_magnifierUpdateTimer) {
        m_magnifierUpdateTimer = new QTimer(this);
        // 1000 / 60 is 16 ms in integer arithmetic. The tick redraws at the current point even
        // when the pointer has not moved.
        m_magnifierUpdateTimer->setInterval(1000 / 60);
        connect(m_magnifierUpdateTimer, &QTimer::timeout, this, [this] {
            if (m_magnifierView && m_state.currentPoint)
                updateMagnifier(toQ(*m_state.currentPoint));
        });
        m_magnifierUpdateTimer->start();
    }
    if (m_state.currentPoint)
        updateMagnifier(toQ(*m_state.currentPoint));
}

void RegionSelectorView::stopMagnifier()
{
    // Deleting the timer stops it. The QPointer clears itself when the magnifier is deleted, so a
    // second call deletes nothing.
    delete m_magnifierUpdateTimer;
    m_magnifierUpdateTimer = nullptr;
    delete m_magnifierView.data();
}

// Callers make sure the magnifier exists; mapToGlobal gives the view's place on the desktop for
// positioning its window.
void RegionSelectorView::updateMagnifier(QPointF p)
{
    m_magnifierView->setCursorPosition(p);
    m_magnifierView->updatePosition(p, QRectF(rect()), mapToGlobal(QPoint(0, 0)));
}

MagnifierView *RegionSelectorView::magnifierView() const
{
    return m_magnifierView;
}

QuickToolbarPanel *RegionSelectorView::quickToolbar() const
{
    return m_quickToolbar;
}

void RegionSelectorView::setQuickToolbar(QuickToolbarPanel *panel)
{
    m_quickToolbar = panel;
}

void RegionSelectorView::dismissQuickToolbar()
{
    if (!m_quickToolbar)
        return;
    // Dismissal finishes later. The guards cover a view or panel deleted in the meantime, and a
    // newer toolbar set since then is left in place.
    QPointer<RegionSelectorView> self(this);
    QPointer<QuickToolbarPanel> panel = m_quickToolbar;
    panel->dismiss([self, panel] {
        if (self && self->m_quickToolbar == panel)
            self->m_quickToolbar = nullptr;
    });
}

std::optional<QString> RegionSelectorView::dimensionLabelText() const
{
    const auto text = m_state.dimensionText();
    if (!text)
        return std::nullopt;
    return QStringLiteral(" ") + *text + QStringLiteral(" ");
}

std::optional<QRectF> RegionSelectorView::dimensionLabelRect() const
{
    return labelRect(m_state);
}

// Worked case: rectangle (100,100,200,50) in a view 1080 high puts a label of width w at x = 200 -
// w/2, y = 158. A rectangle whose bottom is at 1075 puts the label at 1075 - 8 - h instead, inside
// the rectangle.
std::optional<QRectF> RegionSelectorView::labelRect(const SelectionState &state) const
{
    const auto rect = state.selectionRect();
    const auto text = state.dimensionText();
    if (!rect || !text)
        return std::nullopt;
    const QFontMetricsF metrics(dimensionFont);
    const QString label = QStringLiteral(" ") + *text + QStringLiteral(" ");
    const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
    double x = rect->x + rect->width / 2 - size.width() / 2;
    double y = rect->maxY() + labelGap;
    // Centred under the rectangle; kept on screen, inside the rectangle's
    // bottom edge when the rectangle reaches the bottom of the screen.
    if (y + size.height() > height())
        y = rect->maxY() - labelGap - size.height();
    // The upper bound is never below 0, so std::clamp always gets a valid range; a label wider
    // than the view starts at 0.
    x = std::clamp(x, 0.0, std::max(0.0, width() - size.width()));
    y = std::max(0.0, y);
    return QRectF(QPointF(x, y), size);
}

std::optional<QRectF> RegionSelectorView::badgeRect(const SelectionState &state) const
{
    const auto rect = state.selectionRect();
    if (!rect || !state.isAspectLocked)
        return std::nullopt;
    const QFontMetricsF metrics(OverlayStyle::font(10, QFont::Bold));
    const QSizeF size(metrics.horizontalAdvance(badgeText), metrics.height());
    // 4 pixels above the top-right corner, or 4 pixels inside the top edge when that would leave
    // the screen.
    double y = rect->y - 4 - size.height();
    if (y < 0)
        y = rect->y + 4;
    return QRectF(QPointF(rect->maxX() - size.width() - 4, y), size);
}

QRectF RegionSelectorView::instructionBox() const
{
    const QFontMetricsF title(OverlayStyle::font(18, QFont::Medium));
    const QFontMetricsF subtitle(OverlayStyle::font(12, QFont::Normal));
    // The widest line plus 48 of padding, and both lines plus a 6-pixel gap plus 32 of padding,
    // centred in the view. drawInstructions lays its lines out in this same box.
    const double w = std::max(title.horizontalAdvance(titleText), subtitle.horizontalAdvance(subtitleText)) + 48;
    const double h = title.height() + 6 + subtitle.height() + 32;
    return {width() / 2.0 - w / 2, height() / 2.0 - h / 2, w, h};
}

QRegion RegionSelectorView::decorationRegion(const SelectionState &state) const
{
    QRegion region;
    if (const auto rect = state.selectionRect()) {
        // The border and its handles: a band along the edges.
        const double grow = handleDiameter / 2 + selectionBorderWidth + 1;
        const QRectF r = rect->toQRectF();
        const QRectF inner = r.adjusted(grow, grow, -grow, -grow);
        region += outward(r.adjusted(-grow, -grow, grow, grow));
        // The hole keeps only whole pixels inside the inner rectangle; QRect's corners are
        // inclusive, hence the -1. Inner (107,107,186,36) leaves the hole from (107,107) to
        // (292,142).
        if (inner.isValid())
            region -= QRect(QPoint(int(std::ceil(inner.left())), int(std::ceil(inner.top()))),
                QPoint(int(std::floor(inner.right())) - 1, int(std::floor(inner.bottom())) - 1));
        if (const auto label = labelRect(state))
            region += outward(label->adjusted(-1, -1, 1, 1));
        if (const auto badge = badgeRect(state))
            region += outward(badge->adjusted(-1, -1, 1, 1));
    } else if (!state.isDragging) {
        region += outward(instructionBox().adjusted(-2, -2, 2, 2));
    }
    // The same conditions as the crosshair in drawDecorations; 2 extra pixels cover the pen width
    // and antialiasing.
    if (!state.isDragging && !state.showMagnifier && state.currentPoint) {
        const double reach = crosshairReach + 2;
        region += outward(QRectF(toQ(*state.currentPoint) - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)));
    }
    return region;
}

void RegionSelectorView::render(const QRegion &region)
{
    m_overlay->render(region);
}

double RegionSelectorView::pixelRatio() const
{
    // The picture's ratio when there is one, so native pixel coordinates line up with the
    // picture's pixels.
    return m_opaqueBackground.isNull() ? devicePixelRatioF() : m_opaqueBackground.devicePixelRatio();
}

QImage RegionSelectorView::compose(const QRect &pixels) const
{
    const double ratio = pixelRatio();
    QImage piece = m_opaqueBackground.isNull() ? QImage() : m_opaqueBackground.copy(pixels);
    // Without a picture the piece is plain black.
    if (piece.size() != pixels.size()) {
        piece = QImage(pixels.size(), QImage::Format_RGB32);
        piece.fill(Qt::black);
    }
    // Dimmed outside the selection, as the surface dims the first frame;
    // a pixel whose centre lies in the selection is inside.
    const auto rect = m_state.selectionRect();
    QRectF clear;
    if (rect && rect->width > 0 && rect->height > 0)
        clear = QRectF(rect->toQRectF().topLeft() * ratio, rect->toQRectF().size() * ratio);
    FrozenOverlay::dim(piece, pixels.topLeft(), clear, overlayColor, 1);
    piece.setDevicePixelRatio(ratio);
    QPainter painter(&piece);
    // The painter works in logical units, so the piece's native origin is divided by the ratio: a
    // piece at (200,100) with ratio 2 shifts by (-100,-50).
    painter.translate(-QPointF(pixels.topLeft()) / ratio);
    drawDecorations(painter);
    return piece;
}

void RegionSelectorView::prepareDrawing() const
{
    // The picture is at most 512 by 256 and is thrown away; only the drawing matters. The sample
    // text loads the label font's digits.
    QImage scratch(instructionBox().toAlignedRect().size().boundedTo(QSize(512, 256)), QImage::Format_RGB32);
    if (scratch.isNull())
        return;
    QPainter painter(&scratch);
    painter.translate(-instructionBox().topLeft());
    drawDecorations(painter);
    painter.setFont(dimensionFont);
    painter.drawText(QPointF(0, 0), QStringLiteral("0123456789 x"));
}

void RegionSelectorView::drawFirstFrame(OverlaySurface &surface, QSize pixels)
{
    // With no picture, or a surface that cannot dim, every pixel is composed here.
    if (m_opaqueBackground.isNull() || !surface.canDim()) {
        render(QRegion(rect()));
        return;
    }
    // The window shows the screen as it was, which is the picture: the
    // server dims it where it is, and only the decorations go from here.
    surface.dim(QRect(QPoint(0, 0), pixels), overlayColor);
    render(decorationRegion(m_state));
}

void RegionSelectorView::drawDecorations(QPainter &painter) const
{
    // Order: the border, a dashed cyan line over it while moving, the handles, the size label and
    // the badge; then the instructions and the crosshair. The conditions mirror decorationRegion.
    const auto rect = m_state.selectionRect();
    if (rect && rect->width > 0 && rect->height > 0) {
        const QRectF r = rect->toQRectF();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(selectionBorderColor, selectionBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        if (m_state.isMovingSelection) {
            QPen dashed(QColor(0, 255, 255, 204), 2);
            dashed.setDashPattern({3, 2});
            painter.setPen(dashed);
            painter.drawRect(r);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const QPointF corner : {r.bottomLeft(), r.bottomRight(), r.topLeft(), r.topRight()})
            painter.drawEllipse(corner, handleDiameter / 2, handleDiameter / 2);
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawDimensionLabel(painter);
        if (const auto badge = badgeRect(m_state)) {
            painter.fillRect(*badge, OverlayStyle::accent(204));
            painter.setFont(OverlayStyle::font(10, QFont::Bold));
            painter.setPen(Qt::white);
            painter.drawText(*badge, Qt::AlignLeft | Qt::AlignVCenter, badgeText);
        }
    }

    // A rectangle of any size, even an empty one, hides the instructions.
    if (!rect && !m_state.isDragging)
        drawInstructions(painter);

    if (!m_state.isDragging && !m_state.showMagnifier && m_state.currentPoint) {
        const QPointF c = toQ(*m_state.currentPoint);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 204), 1.5));
        painter.drawLine(c - QPointF(0, crosshairReach), c + QPointF(0, crosshairReach));
        painter.drawLine(c - QPointF(crosshairReach, 0), c + QPointF(crosshairReach, 0));
    }
}

void RegionSelectorView::drawDimensionLabel(QPainter &painter) const
{
    const auto text = dimensionLabelText();
    const auto where = labelRect(m_state);
    if (!text || !where)
        return;
    painter.fillRect(*where, QColor(0, 0, 0, 179));
    painter.setFont(dimensionFont);
    painter.setPen(Qt::white);
    painter.drawText(*where, Qt::AlignLeft | Qt::AlignVCenter, *text);
}

void RegionSelectorView::drawInstructions(QPainter &painter) const
{
    const QRectF box = instructionBox();
    const QFont titleFont = OverlayStyle::font(18, QFont::Medium);
    const QFont subtitleFont = OverlayStyle::font(12, QFont::Normal);
    const QFontMetricsF title(titleFont);
    const QFontMetricsF subtitle(subtitleFont);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(box, 12, 12);
    // The subtitle sits 16 pixels above the box's bottom and the title 6 above it, the same gap
    // that instructionBox counts.
    const QRectF subtitleRect(box.left(), box.bottom() - 16 - subtitle.height(), box.width(), subtitle.height());
    const QRectF titleRect(box.left(), subtitleRect.top() - 6 - title.height(), box.width(), title.height());
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(titleRect, Qt::AlignCenter, titleText);
    painter.setFont(subtitleFont);
    painter.setPen(QColor(255, 255, 255, 153));
    painter.drawText(subtitleRect, Qt::AlignCenter, subtitleText);
    painter.restore();
}

void RegionSelectorView::mousePressEvent(QMouseEvent *event)
{
    // All three mouse handlers come here; handleInput tells them apart by event type.
    if (inputHandler)
        inputHandler(this, event);
    else
        handleInput(event);
}

void RegionSelectorView::mouseMoveEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void RegionSelectorView::mouseReleaseEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void RegionSelectorView::keyPressEvent(QKeyEvent *event)
{
    if (inputHandler)
        inputHandler(this, event);
    else
        handleInput(event);
}

void RegionSelectorView::keyReleaseEvent(QKeyEvent *event)
{
    keyPressEvent(event);
}

void RegionSelectorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bounds follow the new size, and the whole view is sent, since every pixel may have
    // moved.
    SelectionState s = m_state;
    s.bounds = Rect::fromQRectF(QRectF(rect()));
    setState(s);
    render(QRegion(rect()));
}

} // namespace framelark
