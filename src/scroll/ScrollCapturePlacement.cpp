#include "scroll/ScrollCapturePlacement.h"

#include "platform/ScreenAreas.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureLivePreviewPanel.h"

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// The screen a placement follows: the first one the region touches, else
// the primary one.
std::optional<ScreenInfo> screenOf(const Screens &screens, const QRectF &region)
{
    for (const ScreenInfo &screen : screens.screens())
        if (QRectF(screen.logicalGeometry).intersects(region))
            return screen;
    return screens.primary();
}

// The overlay's frame around the part taken, which nothing else may cover.
constexpr int frameRoom = 5;

} // namespace

ScrollCapturePlacement ScrollCapturePlacement::of(const Screens &screens, Rect region)
{
    return of(screens, region, ScrollCaptureControlPanel::barSize(), ScrollCaptureLivePreviewPanel::panelSize,
        ScrollCaptureLivePreviewPanel::gap);
}

ScrollCapturePlacement ScrollCapturePlacement::of(
    const Screens &screens, Rect region, QSize barSize, QSize previewSize, int previewGap)
{
    ScrollCapturePlacement placement;
    QRectF taken = region.toQRectF();
    const std::optional<ScreenInfo> screen = screenOf(screens, taken);
    if (screen) {
        placement.freeArea = availableGeometry(*screen);
        const QRectF onScreen = taken.intersected(QRectF(screen->logicalGeometry));
        if (!onScreen.isEmpty())
            taken = onScreen;
    } else {
        placement.freeArea = QRect(0, 0, 1920, 1080);
    }
    const QRectF free = QRectF(placement.freeArea).adjusted(margin, margin, -margin, -margin);

    // The bar: under the region, else above it, else beside it level with
    // its bottom, and only where none of them has room (the region fills
    // the screen) over its bottom edge, with the frames cut above the bar.
    const double width = barSize.width();
    const double height = barSize.height();
    double x = std::max(free.left(), std::min(free.right() - width, taken.center().x() - width / 2));
    double y = taken.bottom() + barGap;
    if (y + height > free.bottom()) {
        const double above = taken.top() - barGap - height;
        const double right = taken.right() + barGap;
        const double left = taken.left() - barGap - width;
        const double level = std::max(free.top(), std::min(free.bottom(), taken.bottom()) - height);
        if (above >= free.top()) {
            y = above;
        } else if (right + std::max(width, double(besideRoom)) <= free.right()) {
            x = right;
            y = level;
        } else if (left + width - std::max(width, double(besideRoom)) >= free.left()) {
            x = left;
            y = level;
        } else {
            y = std::max(free.top(), free.bottom() - height);
            // Whole rows, at least one of them.
            const double cut = std::max(taken.top() + 1, std::floor(y - barGap));
            placement.underBar = std::max(0.0, taken.bottom() - cut);
            taken.setBottom(std::min(taken.bottom(), cut));
        }
    }
    placement.grabbed = Rect::fromQRectF(taken);
    placement.bar = QRectF(x, y, width, height).toAlignedRect();

    // The preview: on the left when it fits there, else on the right, its
    // top level with the region's top; never over the part taken nor the
    // bar.
    const QRectF framed = taken.adjusted(-frameRoom, -frameRoom, frameRoom, frameRoom);
    const double previewTop = std::max(free.top(), std::min(taken.top(), free.bottom() - previewSize.height()));
    for (const double left : {taken.left() - previewGap - previewSize.width(), taken.right() + previewGap}) {
        const QRectF card(QPointF(left, previewTop), QSizeF(previewSize));
        const bool inside = card.left() >= placement.freeArea.left() && card.right() <= placement.freeArea.right()
            && card.bottom() <= placement.freeArea.bottom();
        if (inside && !card.intersects(framed) && !card.intersects(QRectF(placement.bar).adjusted(-8, -8, 8, 8))) {
            placement.preview = card.toAlignedRect();
            break;
        }
    }
    return placement;
}

} // namespace framelark
