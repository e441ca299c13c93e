/*
 * A scrolling widget that lays out the model's date-grouped captures as section headers followed
 * by rows of cells, paints each cell through `HistoryGridCell`, and turns pointer and key input
 * into model calls. `relayout` rebuilds `m_sections`, `m_cells` (in content coordinates) and
 * `m_cellIndex` (id to position in `m_cells`) from the model's groups and the viewport width.
 * Painting, hit testing and key navigation all read those, so they must be rebuilt whenever the
 * list or the width changes. Focus, selection and favourites live in the model: the view reads
 * them when painting and changes them through model calls. A 16 ms timer steps each cell's hover
 * fade and the hovered cell's button growth.
 */
#include "history/HistoryGridView.h"

#include "history/HistoryViewModel.h"
#include "settings/PageStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

#include <limits>

namespace framelark {

namespace {

// Column widths stay between these bounds; the column count is worked out from them in `relayout`.
constexpr double minimumColumn = 150;
constexpr double maximumColumn = 200;
constexpr double gridSpacing = 12;
constexpr double sidePadding = 12;
constexpr double sectionSpacing = 16;
constexpr double headerHeight = 22;
// The space between a section header and its first row of cells.
constexpr double headerGap = 8;
// Seconds a cell takes to fade into or out of its hover look, and a hover
// button to grow or shrink.
constexpr double cellFade = 0.2;
constexpr double buttonFade = 0.15;

// Moves a fade's progress towards its target by `step`, stopping there.
double stepTowards(double progress, double target, double step)
{
    // For example, progress 0.9 towards 1 with a step of 0.2 gives 1, not 1.1.
    return progress < target ? std::min(target, progress + step) : std::max(target, progress - step);
}

double eased(double progress)
{
    // Built once and shared; InOutQuad slows both the start and the end of each fade.
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return curve.valueForProgress(progress);
}

} // namespace

HistoryGridView::HistoryGridView(HistoryViewModel &model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without mouse tracking, move events would arrive only while a button is held, and hover
    // would never change.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Arrow keys on the scroll bar and wheel steps move 30 pixels.
    verticalScrollBar()->setSingleStep(30);
    connect(&model, &HistoryViewModel::changed, this, &HistoryGridView::modelChanged);
    // A thumbnail's arrival repaints only that cell's area, and only if the item is laid out; an
    // id not in the grid gives a null rect and no update.
    connect(&model, &HistoryViewModel::thumbnailReady, viewport(), [this](const QUuid &id) {
        const QRectF r = cellRect(id);
        if (!r.isNull())
            viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    // Scrolling by the user chooses what stays in view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // `relayout` sets `m_relayingOut` while it changes the range and value itself, so only the
        // user's scrolling drops the anchor.
        if (!m_relayingOut)
            m_anchor.reset();
    });
    // About 60 ticks a second.
    m_fadeTimer.setInterval(16);
    connect(&m_fadeTimer, &QTimer::timeout, this, &HistoryGridView::advanceFades);
    relayout();
}

void HistoryGridView::modelChanged()
{
    // Focus and selection leave the shown items as they are: only a new list
    // (the model hands back the very same one until then) is laid out again.
    if (m_model.groupedItems().isSharedWith(m_groups))
        viewport()->update();
    else
        relayout();
    // While the grid has keyboard focus, keeps some capture focused for the keys whenever the
    // model has none.
    if (hasFocus())
        focusACaptureForTheKeys();
}

void HistoryGridView::focusACaptureForTheKeys()
{
    // Nothing is done with no cells, or when the model already has a focused item.
    if (m_cells.isEmpty() || m_model.focusedItem())
        return;
    // The visible area in content coordinates, so it can be compared with the cells' rectangles.
    const QRectF inView(toContent(QPointF(0, 0)), QSizeF(viewport()->size()));
    // Cells are in layout order, so this picks the first cell at least partly in view. The first
    // cell overall is used if none is in view.
    const Cell *chosen = &m_cells.first();
    for (const Cell &cell : m_cells) {
        if (cell.rect.intersects(inView)) {
            chosen = &cell;
            break;
        }
    }
    m_model.setFocusedItemId(chosen->item.id);
}

void HistoryGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // A click focuses the capture it hits, or none on empty ground.
    if (event->reason() != Qt::MouseFocusReason)
        focusACaptureForTheKeys();
}

void HistoryGridView::relayout()
{
    // Captures come and go while the panel is open: the capture at the top
    // of the view when the user last scrolled stays where it is, unless the
    // view is at the very top, where new captures appear.
    const QScopedValueRollback<bool> relayingOut(m_relayingOut, true);
    // The anchor is read from the old layout, before `m_cells` is rebuilt below.
    const int scrolled = verticalScrollBar()->value();
    if (scrolled == 0) {
        m_anchor.reset();
    } else if (!m_anchor || !m_cellIndex.contains(m_anchor->first)) {
        m_anchor.reset();
        for (const Cell &cell : std::as_const(m_cells)) {
            // The first cell whose bottom lies below the scroll position, the topmost at least
            // partly in view. Its offset from the view's top may be negative.
            if (cell.rect.bottom() > scrolled) {
                m_anchor = std::pair(cell.item.id, cell.rect.top() - scrolled);
                break;
            }
        }
    }
    const double width = viewport()->width();
    // Worked example with a viewport 300 wide: usable 276, columns int(288 / 162) = 1, column
    // min(200, 276) = 200, row width 200, left max(12, 50) = 50, so the single column is centred.
    // At 700 wide: usable 676, 4 columns of 160, left 12, cell height 100.
    const double usable = std::max(minimumColumn, width - 2 * sidePadding);
    m_columns = std::max(1, int((usable + gridSpacing) / (minimumColumn + gridSpacing)));
    const double column = std::min(maximumColumn, (usable - gridSpacing * (m_columns - 1)) / m_columns);
    const double rowWidth = column * m_columns + gridSpacing * (m_columns - 1);
    const double left = std::max(sidePadding, (width - rowWidth) / 2);
    const double cellHeight = HistoryGridCell::heightFor(column);

    // The copy shares data with the model's list, which `modelChanged` uses to tell a new list
    // from the same one.
    m_groups = m_model.groupedItems();
    qsizetype cellCount = 0;
    for (const HistoryDateGroup &group : std::as_const(m_groups))
        cellCount += group.items.size();
    m_sections.clear();
    m_cells.clear();
    m_cells.reserve(cellCount);
    m_cellIndex.clear();
    m_cellIndex.reserve(cellCount);
    // A 12-point margin above the first header, matched by 12 below the last row.
    double y = 12;
    const QList<HistoryDateGroup> &groups = m_groups;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            y += sectionSpacing;
        m_sections.append({groups[g].title, int(groups[g].items.size()), QRectF(sidePadding, y, width - 2 * sidePadding, headerHeight)});
        y += headerHeight + headerGap;
        const QList<HistoryItem> &items = groups[g].items;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each group starts a fresh row at column 0, so rows never mix sections.
            const int row = int(i / m_columns);
            const int col = int(i % m_columns);
            // The index is recorded before appending, so it equals the new cell's position.
            m_cellIndex.insert(items[i].id, m_cells.size());
            m_cells.append({items[i],
                QRectF(left + col * (column + gridSpacing), y + row * (cellHeight + gridSpacing), column, cellHeight)});
        }
        // Rows rounded up: 5 items in 4 columns give 2 rows, and a height of 2 cells plus one gap.
        // An empty group gives 0 rows, and the max keeps the gap count from going negative.
        const qsizetype rows = (items.size() + m_columns - 1) / m_columns;
        y += rows * cellHeight + std::max<qsizetype>(0, rows - 1) * gridSpacing;
    }
    m_contentHeight = int(std::ceil(y + 12));
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is 0 to 0 when everything fits in the viewport.
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    if (m_anchor) {
        if (const auto found = m_cellIndex.constFind(m_anchor->first); found != m_cellIndex.cend())
            verticalScrollBar()->setValue(int(std::lround(m_cells[*found].rect.top() - m_anchor->second)));
    }
    // Hover on a capture that is no longer laid out is dropped.
    if (m_hovered && cellRect(*m_hovered).isNull())
        m_hovered.reset();
    // Fades for captures no longer laid out are dropped, so `advanceFades` never looks them up.
    m_hoverFades.removeIf([this](const auto &fade) { return !m_cellIndex.contains(fade.key()); });
    viewport()->update();
}

double HistoryGridView::hoverLevel(const QUuid &id) const
{
    // Ids with no fade entry read as 0, no hover; the linear progress is eased for drawing.
    return eased(m_hoverFades.value(id, 0));
}

void HistoryGridView::startFades()
{
    // Only the newly hovered cell needs a fresh entry. A cell being left keeps its entry and fades
    // down in `advanceFades`.
    if (m_hovered && !m_hoverFades.contains(*m_hovered))
        m_hoverFades.insert(*m_hovered, 0);
    if (!m_fadeTimer.isActive()) {
        // Restarting the clock with the timer keeps idle time out of the first tick's step.
        m_fadeClock.start();
        m_fadeTimer.start();
    }
}

void HistoryGridView::advanceFades()
{
    // Steps by the time actually elapsed, so the timer's jitter does not change the speed: a 16 ms
    // tick moves a cell fade by 0.016 / 0.2 = 0.08.
    const double elapsed = m_fadeClock.restart() / 1000.0;
    bool moving = false;
    for (auto fade = m_hoverFades.begin(); fade != m_hoverFades.end();) {
        // Only the hovered cell fades towards 1; all others fade towards 0.
        const double target = m_hovered == fade.key() ? 1 : 0;
        fade.value() = stepTowards(fade.value(), target, elapsed / cellFade);
        const QRectF r = cellRect(fade.key());
        if (!r.isNull())
            viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
        moving = moving || fade.value() != target;
        // Entries that have fully faded out are erased. The hovered cell's entry stays while
        // hovered, so its area keeps being repainted, and that repaint also shows its button
        // growth.
        fade = fade.value() == 0 && target == 0 ? m_hoverFades.erase(fade) : std::next(fade);
    }
    for (std::size_t b = 0; b < m_buttonFades.size(); ++b) {
        const double target = m_hoveredButton && std::size_t(*m_hoveredButton) == b ? 1 : 0;
        m_buttonFades[b] = stepTowards(m_buttonFades[b], target, elapsed / buttonFade);
        moving = moving || m_buttonFades[b] != target;
    }
    // The timer stops once every fade has reached its target, and `startFades` starts it again on
    // the next hover change.
    if (!moving)
        m_fadeTimer.stop();
}

QRectF HistoryGridView::cellRect(const QUuid &id) const
{
    const auto found = m_cellIndex.constFind(id);
    if (found == m_cellIndex.cend())
        return {};
    // Moves the rect into viewport coordinates. Unknown ids give a null rect, which every caller
    // checks.
    return m_cells[*found].rect.translated(0, -verticalScrollBar()->value());
}

void HistoryGridView::scrollTo(const QUuid &id)
{
    const QRectF r = cellRect(id);
    if (r.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Scrolls just far enough to show the whole cell plus a 4-pixel margin; floor and ceil round
    // towards showing all of it.
    if (r.top() < 0)
        bar->setValue(bar->value() + int(std::floor(r.top())) - 4);
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + int(std::ceil(r.bottom() - viewport()->height())) + 4);
}

qsizetype HistoryGridView::cellInRow(qsizetype from, int direction, double reach) const
{
    // Rows are the cells sharing a top, in order down the grid. The target
    // is the next row in the chosen direction, or the furthest one within
    // reach.
    const QRectF origin = m_cells[from].rect;
    std::optional<double> targetTop;
    // Cells are appended row by row, so walking the index in either direction visits rows in
    // order.
    for (qsizetype i = from + direction; i >= 0 && i < m_cells.size(); i += direction) {
        const double top = m_cells[i].rect.top();
        const double step = (top - origin.top()) * direction;
        // A gap under 0.5 points counts as the same row, tolerating rounding in the tops.
        if (step < 0.5)
            continue;
        // Once a row is found, any row further than `reach` stops the walk. With a reach of 0 that
        // is the very next row; with a page it is the furthest row within a page, or the next row
        // if even that lies beyond.
        if (targetTop && step > reach)
            break;
        targetTop = top;
    }
    if (!targetTop)
        return from;
    qsizetype best = from;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const QRectF r = m_cells[i].rect;
        // Of the cells in the target row, takes the one whose centre is horizontally nearest. Ties
        // go to the earlier cell, so from the fourth column into a last row of two cells it lands
        // on the second.
        if (std::abs(r.top() - *targetTop) >= 0.5)
            continue;
        const double distance = std::abs(r.center().x() - origin.center().x());
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool HistoryGridView::isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool HistoryGridView::navigate(int key)
{
    // Other keys return false and go to the base class.
    if (!isNavigationKey(key))
        return false;
    if (m_cells.isEmpty())
        return true;
    const qsizetype last = m_cells.size() - 1;
    std::optional<qsizetype> current;
    if (const std::optional<QUuid> focused = m_model.focusedItemId()) {
        // A focused id that is not laid out counts as no focus.
        if (const auto found = m_cellIndex.constFind(*focused); found != m_cellIndex.cend())
            current = *found;
    }
    // One viewport height is the reach for PageUp and PageDown, at least 1.
    const double page = std::max(1.0, double(viewport()->height()));
    qsizetype next = 0;
    switch (key) {
    case Qt::Key_Right:
        // Right and Left wrap around the ends of the whole grid. With no focus, Right, Down and
        // PageDown start at the first cell, and Left, Up and PageUp at the last.
        next = current && *current < last ? *current + 1 : 0;
        break;
    case Qt::Key_Left:
        next = current && *current > 0 ? *current - 1 : last;
        break;
    case Qt::Key_Down:
        next = current ? cellInRow(*current, 1, 0) : 0;
        break;
    case Qt::Key_Up:
        next = current ? cellInRow(*current, -1, 0) : last;
        break;
    case Qt::Key_PageDown:
        next = current ? cellInRow(*current, 1, page) : 0;
        break;
    case Qt::Key_PageUp:
        next = current ? cellInRow(*current, -1, page) : last;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        return false;
    }
    const QUuid id = m_cells[next].item.id;
    m_model.setFocusedItemId(id);
    // Home shows the top of the grid, the first section's header with it.
    if (key == Qt::Key_Home)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    else
        scrollTo(id);
    return true;
}

void HistoryGridView::keyPressEvent(QKeyEvent *event)
{
    if (navigate(event->key()))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

QPointF HistoryGridView::toContent(const QPointF &viewportPoint) const
{
    return viewportPoint + QPointF(0, verticalScrollBar()->value());
}

const HistoryGridView::Cell *HistoryGridView::cellAt(const QPointF &viewportPoint) const
{
    const QPointF at = toContent(viewportPoint);
    for (const Cell &cell : m_cells)
        if (cell.rect.contains(at))
            return &cell;
    return nullptr;
}

HistoryGridCell::Look HistoryGridView::look(const HistoryItem &item) const
{
    HistoryGridCell::Look look;
    look.hover = hoverLevel(item.id);
    look.selected = m_model.selectedIds().contains(item.id);
    look.focused = m_model.focusedItemId() == item.id;
    look.selectionMode = m_model.isSelectionMode();
    // The model decides whether the picture can be used, and then whether it is missing or cannot
    // be read.
    if (m_model.isPictureUnusable(item.id))
        look.picture = m_model.isPictureMissing(item) ? HistoryGridCell::Picture::missing
                                                      : HistoryGridCell::Picture::unreadable;
    // Only the hovered cell shows button growth; the others keep all five at 0.
    if (m_hovered == item.id) {
        for (std::size_t b = 0; b < m_buttonFades.size(); ++b)
            look.buttonGrowth[b] = eased(m_buttonFades[b]);
    }
    return look;
}

void HistoryGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const double top = verticalScrollBar()->value();
    // Only what needs drawing again: a thumbnail's arrival or a fade repaints
    // one cell, not the whole view.
    const QRectF visible = QRectF(event->rect()).translated(0, top);
    p.translate(0, -top);
    const QDateTime now = m_model.now();

    const QFont headline = PageStyle::font(font(), PageStyle::TextStyle::headline);
    QFont caption = PageStyle::font(font(), PageStyle::TextStyle::caption);
    for (const Section &section : m_sections) {
        if (!section.header.intersects(visible))
            continue;
        p.setFont(headline);
        p.setPen(PageStyle::textColor(palette(), PageStyle::Tone::primary));
        const QFontMetricsF titleMetrics(headline);
        p.drawText(section.header, Qt::AlignLeft | Qt::AlignVCenter, section.title);
        const QString count = QString::number(section.count);
        const QFontMetricsF countMetrics(caption);
        // The count badge sits 6 points right of the title, centred on the header. Its corner
        // radius of half its height makes it a pill.
        const QRectF badge(section.header.left() + titleMetrics.horizontalAdvance(section.title) + 6,
            section.header.center().y() - (countMetrics.height() + 4) / 2, countMetrics.horizontalAdvance(count) + 12,
            countMetrics.height() + 4);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PageStyle::secondaryFill(palette(), 0.1));
        p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.setFont(caption);
        p.setPen(PageStyle::textColor(palette(), PageStyle::Tone::secondary));
        p.drawText(badge, Qt::AlignCenter, count);
    }
    // Brings back the widget font after the header fonts, as the cells' base font.
    p.setFont(font());
    for (const Cell &cell : m_cells) {
        // The margin of 4 covers the focus ring, which lies 3 points outside the cell with half
        // its 2-point pen beyond that. A repaint just outside a cell still redraws its ring.
        if (!cell.rect.intersects(visible.adjusted(0, -4, 0, 4)))
            continue;
        HistoryGridCell::paint(p, cell.rect, cell.item, m_model.thumbnail(cell.item), look(cell.item), palette(), now);
    }
}

void HistoryGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the column count and cell size, and a new height the page step and
    // range.
    relayout();
}

void HistoryGridView::mouseMoveEvent(QMouseEvent *event)
{
    const Cell *cell = cellAt(event->position());
    std::optional<QUuid> hovered = cell ? std::optional(cell->item.id) : std::nullopt;
    std::optional<HistoryGridCell::Button> button;
    // Buttons are hit only outside selection mode, where they are drawn.
    if (cell && !m_model.isSelectionMode())
        button = HistoryGridCell::buttonAt(cell->rect, toContent(event->position()));
    if (hovered != m_hovered) {
        // Another cell's buttons start at their plain size.
        m_buttonFades.fill(0);
    }
    // Fades restart only when the hovered cell or button changes, not on every move.
    if (hovered != m_hovered || button != m_hoveredButton) {
        m_hovered = hovered;
        m_hoveredButton = button;
        startFades();
    }
    // A drag starts once the pointer, held down since a press on a cell, has moved the system drag
    // distance. Clearing the press state first allows one drag per press and makes the later
    // release fall to the base class.
    if (m_pressAt && m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        const QUuid id = *m_pressed;
        m_pressAt.reset();
        m_pressed.reset();
        // Looks the cell up by id, since the layout may have been rebuilt since the press; if the
        // capture is gone, no drag starts.
        for (const Cell &c : m_cells)
            if (c.item.id == id) {
                startDrag(c.item);
                break;
            }
    }
}

void HistoryGridView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button is handled here; the context menu arrives through `contextMenuEvent`.
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const Cell *cell = cellAt(event->position());
    m_pressAt = event->position();
    // A press on empty ground leaves `m_pressed` empty, so its release does nothing here.
    m_pressed = cell ? std::optional(cell->item.id) : std::nullopt;
}

void HistoryGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_pressAt.reset();
    m_pressed.reset();
    // The action goes to the cell under the release, which may differ from the pressed one.
    const Cell *cell = cellAt(event->position());
    if (!cell)
        return;
    // A copy, since the model calls below could lead to `relayout`, which clears `m_cells` and
    // would leave a pointer into it dangling.
    const HistoryItem item = cell->item;
    // In selection mode a click anywhere on the cell toggles it; no buttons are shown there.
    if (m_model.isSelectionMode()) {
        m_model.toggleSelected(item.id);
        return;
    }
    if (const auto button = HistoryGridCell::buttonAt(cell->rect, toContent(event->position()))) {
        switch (*button) {
        case HistoryGridCell::Button::copy:
            m_model.copyItem(item);
            break;
        case HistoryGridCell::Button::edit:
            m_model.openInEditor(item);
            break;
        case HistoryGridCell::Button::reveal:
            m_model.reveal(item);
            break;
        case HistoryGridCell::Button::favorite:
            m_model.toggleFavorite(item);
            break;
        case HistoryGridCell::Button::remove:
            m_model.deleteItem(item);
            break;
        }
        return;
    }
    // A click on the cell but off its buttons moves the focus there.
    m_model.setFocusedItemId(item.id);
}

void HistoryGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const Cell *cell = cellAt(event->position())) {
        const HistoryItem item = cell->item;
        m_model.openInEditor(item);
    }
}

void HistoryGridView::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    // Only a hovered cell needs its fade started on leaving.
    if (m_hovered) {
        m_hovered.reset();
        m_hoveredButton.reset();
        startFades();
    }
}

bool HistoryGridView::viewportEvent(QEvent *event)
{
    // Every tooltip request is consumed: over a button it shows that button's text, and elsewhere
    // it hides any tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Cell *cell = cellAt(help->pos());
        if (cell && !m_model.isSelectionMode()) {
            if (const auto button = HistoryGridCell::buttonAt(cell->rect, toContent(help->pos()))) {
                QToolTip::showText(help->globalPos(), HistoryGridCell::toolTip(*button, cell->item.isFavorited), this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    // Forwards the viewport's Leave to `leaveEvent`, so leaving the viewport clears the hover.
    if (event->type() == QEvent::Leave)
        leaveEvent(event);
    return QAbstractScrollArea::viewportEvent(event);
}

QMenu *HistoryGridView::contextMenu(const HistoryItem &item)
{
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed after `popup`.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // In selection mode the menu is returned empty, and the caller deletes it without showing it.
    if (m_model.isSelectionMode())
        return menu;
    // Each action captures the item by value, so it stays valid even if the grid is laid out again
    // while the menu is open.
    menu->addAction(tr("Copy"), this, [this, item] { m_model.copyItem(item); });
    menu->addAction(tr("Save As..."), this, [this, item] { m_model.saveAs(item); });
    menu->addAction(tr("Open in Editor"), this, [this, item] { m_model.openInEditor(item); });
    menu->addAction(tr("Show in Folder"), this, [this, item] { m_model.reveal(item); });
    menu->addSeparator();
    menu->addAction(item.isFavorited ? tr("Unfavorite") : tr("Favorite"), this,
        [this, item] { m_model.toggleFavorite(item); });
    menu->addSeparator();
    menu->addAction(tr("Delete"), this, [this, item] { m_model.deleteItem(item); });
    return menu;
}

void HistoryGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is in the widget's coordinates and is mapped into the viewport's before
    // the hit test.
    const Cell *cell = cellAt(viewport()->mapFrom(this, event->pos()));
    if (!cell)
        return;
    QMenu *menu = contextMenu(cell->item);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

void HistoryGridView::startDrag(const HistoryItem &item)
{
    const QString path = m_model.imagePath(item);
    // The drag takes ownership of the mime data once it is set on it below.
    auto *data = new QMimeData;
    // A missing file gives an empty drag rather than a failure.
    if (!path.isEmpty() && QFileInfo::exists(path))
        data->setUrls({QUrl::fromLocalFile(path)});
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage thumb = m_model.thumbnail(item);
    if (!thumb.isNull())
        drag->setPixmap(QPixmap::fromImage(thumb.scaled(120, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Runs the drag to its end before returning, offering only a copy.
    drag->exec(Qt::CopyAction);
}

} // namespace framelark
