/*
 * Draws one cell of the history grid with a QPainter and computes where its hover buttons,
 * selection mark and favourite star sit, so painting and hit testing use the same rectangles.
 * `paint` first clips to the rounded outline and draws the content in layers: the thumbnail scaled
 * to cover the cell, a warning or a still spinner; then the dark veil and round buttons at opacity
 * `Look::hover`; then the badges and time label at the opposite opacity; then the selection mark.
 * Outside the clip it draws the selected border and the focus ring. `buttonAt` tests points
 * against `buttonRect`, so moving a button changes both its drawing and its clicks. `relativeTime`
 * turns a capture's age into a short English label.
 */
#include "history/HistoryGridCell.h"

#include "core/Color.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

namespace framelark::HistoryGridCell {

namespace {

constexpr double cornerRadius = 8;
constexpr double buttonSide = 28;
constexpr double buttonInset = 8;
constexpr double selectionMarkSide = 20;
// The focus ring stands this far outside the cell, clear of the selected
// cell's border on its edge.
constexpr double focusRingGap = 3;

Symbol modeSymbol(HistoryCaptureMode mode)
{
    switch (mode) {
    case HistoryCaptureMode::fullscreen:
        return Symbol::screens;
    case HistoryCaptureMode::window:
        return Symbol::window;
    case HistoryCaptureMode::region:
        return Symbol::crop;
    case HistoryCaptureMode::scroll:
        return Symbol::arrowUpDown;
    case HistoryCaptureMode::ocr:
        return Symbol::textViewfinder;
    }
    // Reached only for a value outside the enum's named cases, which then shows the region symbol.
    return Symbol::crop;
}

// A small dark, translucent plate behind a badge, so it reads on any picture.
void plate(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    // Black at alpha 110 of 255, so a little under half covering.
    p.fillPath(path, QColor(0, 0, 0, 110));
}

} // namespace

double heightFor(double width)
{
    // Worked values: width 200 gives 125; width 150 gives 93.75, raised to 100; width 300 gives
    // 187.5, cut to 150.
    return std::clamp(width / 1.6, 100.0, 150.0);
}

QRectF buttonRect(const QRectF &cell, Button button)
{
    // The buttons sit at the corners of the cell shrunk by 8 on every side.
    const QRectF inner = cell.adjusted(buttonInset, buttonInset, -buttonInset, -buttonInset);
    const QSizeF size(buttonSide, buttonSide);
    switch (button) {
    case Button::copy:
        return QRectF(inner.topLeft(), size);
    case Button::edit:
        return QRectF(QPointF(inner.right() - buttonSide, inner.top()), size);
    case Button::reveal:
        return QRectF(QPointF(inner.left(), inner.bottom() - buttonSide), size);
    case Button::favorite:
        // Left of the remove button with a 4-point gap: with inner.right() at 192, remove starts
        // at 164 and favorite at 192 - 56 - 4 = 132, ending at 160.
        return QRectF(QPointF(inner.right() - 2 * buttonSide - 4, inner.bottom() - buttonSide), size);
    case Button::remove:
        return QRectF(QPointF(inner.right() - buttonSide, inner.bottom() - buttonSide), size);
    }
    return {};
}

QRectF selectionMarkRect(const QRectF &cell)
{
    // The top-right corner, 8 in from both edges, where the edit button sits; `paint` shows no
    // buttons in selection mode, so the two never share the corner.
    return QRectF(cell.right() - 8 - selectionMarkSide, cell.top() + 8, selectionMarkSide, selectionMarkSide);
}

QRectF favoriteBadgeRect(const QRectF &cell, bool selectionMode)
{
    // Beside the selection mark in selection mode, not under it.
    const double fromRight = selectionMode ? 26 + selectionMarkSide + 4 : 26;
    // Normally 6 in from the right edge. In selection mode it is 50 in, ending 2 points left of
    // the mark's left edge at right - 28.
    return QRectF(cell.right() - fromRight, cell.top() + 6, 20, 20);
}

std::optional<Button> buttonAt(const QRectF &cell, const QPointF &point)
{
    for (Button b : {Button::copy, Button::edit, Button::reveal, Button::favorite, Button::remove}) {
        const QRectF r = buttonRect(cell, b);
        // A circle of radius 14 around the button's centre matches the round button drawn, so the
        // square's corners do not count. The plain, ungrown size is used even when the button is
        // drawn larger.
        if (QLineF(r.center(), point).length() <= buttonSide / 2)
            return b;
    }
    return std::nullopt;
}

QString toolTip(Button button, bool favorited)
{
    switch (button) {
    case Button::copy:
        return QStringLiteral("Copy to clipboard");
    case Button::edit:
        return QStringLiteral("Open in editor");
    case Button::reveal:
        return QStringLiteral("Show in Folder");
    case Button::favorite:
        return favorited ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites");
    case Button::remove:
        return QStringLiteral("Delete");
    }
    return {};
}

QString pictureProblemText(Picture picture)
{
    switch (picture) {
    case Picture::usable:
        return {};
    case Picture::missing:
        return QStringLiteral("Picture missing");
    case Picture::unreadable:
        return QStringLiteral("Picture cannot be read");
    }
    return {};
}

QString relativeTime(const QDateTime &capturedAt, const QDateTime &now)
{
    // A capture time later than `now` gives a negative span, clamped to 0 so it reads "0 sec.
    // ago".
    const qint64 seconds = std::max<qint64>(0, capturedAt.secsTo(now));
    if (seconds < 60)
        return seconds == 1 ? QStringLiteral("1 sec. ago") : QStringLiteral("%1 sec. ago").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min. ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 hr. ago").arg(seconds / 3600);
    const qint64 days = seconds / 86400;
    if (days < 7)
        return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
    // Days 7 to 13 read "1 wk. ago"; days 14 to 29 read 2 to 4 weeks, for example 20 / 7 = 2.
    if (days < 30)
        return days < 14 ? QStringLiteral("1 wk. ago") : QStringLiteral("%1 wk. ago").arg(days / 7);
    // Days 30 to 59 read "1 mo. ago"; from 60 on it counts 30-day months, for example 100 / 30 = 3
    // and 364 / 30 = 12.
    if (days < 365)
        return days < 60 ? QStringLiteral("1 mo. ago") : QStringLiteral("%1 mo. ago").arg(days / 30);
    // Days 365 to 729 read "1 yr. ago"; 800 / 365 gives "2 yr. ago".
    return days < 730 ? QStringLiteral("1 yr. ago") : QStringLiteral("%1 yr. ago").arg(days / 365);
}

void paint(QPainter &p, const QRectF &cell, const HistoryItem &item, const QImage &thumbnail, const Look &look,
    const QPalette &palette, const QDateTime &now)
{
    // The outer save undoes the render hints and pen at the end. The inner save at the next step
    // holds only the clip, which is dropped before the border and ring are drawn.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(cell, cornerRadius, cornerRadius);
    p.save();
    p.setClipPath(outline);

    if (!thumbnail.isNull()) {
        // Fills the cell, the overflow cut off.
        const QSizeF picture = thumbnail.deviceIndependentSize();
        // The larger of the two ratios makes the picture cover the cell. For a 200x125 cell and a
        // 400x400 picture, the ratios are 0.5 and 0.3125, so it is drawn 200x200, centred, with
        // 37.5 points cut off at the top and bottom. `deviceIndependentSize` divides by the
        // image's device pixel ratio, so high-density thumbnails are measured in points.
        const double scale = std::max(cell.width() / picture.width(), cell.height() / picture.height());
        const QSizeF drawn = picture * scale;
        const QRectF target(cell.center().x() - drawn.width() / 2, cell.center().y() - drawn.height() / 2,
            drawn.width(), drawn.height());
        p.drawImage(target, thumbnail);
    } else if (look.picture != Picture::usable) {
        p.fillRect(cell, PageStyle::secondaryFill(palette, 0.1));
        const QColor ink = PageStyle::textColor(palette, PageStyle::Tone::secondary);
        const QRectF mark(cell.center().x() - 11, cell.center().y() - 20, 22, 22);
        Symbols::draw(p, Symbol::warningTriangleFill, mark, ink);
        p.setPen(ink);
        p.drawText(QRectF(cell.left() + 4, mark.bottom() + 4, cell.width() - 8, p.fontMetrics().height() + 2),
            Qt::AlignHCenter | Qt::AlignTop, pictureProblemText(look.picture));
    } else {
        p.fillRect(cell, PageStyle::secondaryFill(palette, 0.1));
        // A still spinner: the thumbnail is on its way.
        const QPointF c = cell.center();
        // Eight spokes 45 degrees apart, from radius 5 to 9, each more opaque than the last (alpha
        // 0.2 up to 0.9), so it looks like a frozen spinner.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            QColor spoke = PageStyle::textColor(palette, PageStyle::Tone::secondary);
            spoke.setAlphaF(0.2 + 0.1 * i);
            p.setPen(QPen(spoke, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(5 * std::cos(a), 5 * std::sin(a)), c + QPointF(9 * std::cos(a), 9 * std::sin(a)));
        }
    }

    // In selection mode the veil and buttons are never drawn, while the badges below still fade by
    // the same hover level.
    if (look.hover > 0 && !look.selectionMode) {
        p.save();
        p.setOpacity(look.hover);
        p.fillRect(cell, QColor(0, 0, 0, 77));
        const QColor face = palette.color(QPalette::Window);
        for (Button b : {Button::copy, Button::edit, Button::reveal, Button::favorite, Button::remove}) {
            QRectF r = buttonRect(cell, b);
            // Growth is indexed by the enum's value. At full growth the scale is 1.1, so a
            // 28-point button is drawn at 30.8 points, kept centred by the next line.
            const double scale = 1 + 0.1 * look.buttonGrowth[std::size_t(b)];
            r = QRectF(r.center() - QPointF(r.width(), r.height()) * scale / 2, r.size() * scale);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 51));
            // A shadow: the same ellipse moved 2 points down and drawn before the face, so only
            // its lower rim shows.
            p.drawEllipse(r.translated(0, 2));
            QColor background = face;
            background.setAlphaF(0.95);
            p.setBrush(background);
            p.drawEllipse(r);
            // This default is overwritten by every case of the switch.
            Symbol symbol = Symbol::docOnDoc;
            QColor tint = PageStyle::textColor(palette, PageStyle::Tone::primary);
            switch (b) {
            case Button::copy:
                symbol = Symbol::docOnDoc;
                break;
            case Button::edit:
                symbol = Symbol::pencil;
                break;
            case Button::reveal:
                symbol = Symbol::folder;
                break;
            case Button::favorite:
                symbol = item.isFavorited ? Symbol::starFill : Symbol::star;
                if (item.isFavorited)
                    tint = Color::systemYellow().toQColor();
                break;
            case Button::remove:
                symbol = Symbol::trash;
                tint = Color::systemRed().toQColor();
                break;
            }
            // The 14-point glyph grows with its button so it stays centred inside it.
            Symbols::draw(p, symbol, QRectF(r.center() - QPointF(7, 7) * scale, QSizeF(14, 14) * scale), tint);
        }
        p.restore();
    }
    if (look.hover < 1) {
        p.save();
        p.setOpacity(1 - look.hover);
        // The mode badge is 20 points square, 6 in from the top-left corner; its glyph is inset 4,
        // so it is 12 points.
        const QRectF badge(cell.left() + 6, cell.top() + 6, 20, 20);
        plate(p, badge);
        Symbols::draw(p, modeSymbol(item.mode), badge.adjusted(4, 4, -4, -4), Qt::white);
        if (item.isFavorited) {
            const QRectF star = favoriteBadgeRect(cell, look.selectionMode);
            plate(p, star);
            Symbols::draw(p, Symbol::starFill, star.adjusted(4, 4, -4, -4), Color::systemYellow().toQColor());
        }
        QFont small = p.font();
        // Three quarters of the current size, but at least 6. Qt reports -1 for a font sized in
        // pixels, and the minimum then gives 6.
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
        p.setFont(small);
        const QString time = relativeTime(item.capturedAt, now);
        const QFontMetricsF metrics(small);
        // The label's bottom sits 6 points above the cell's bottom; the extra 4 in height and 12
        // in width pad the text inside the plate.
        const QRectF label(cell.left() + 6, cell.bottom() - 6 - metrics.height() - 4,
            metrics.horizontalAdvance(time) + 12, metrics.height() + 4);
        plate(p, label);
        p.setPen(Qt::white);
        p.drawText(label, Qt::AlignCenter, time);
        p.restore();
    }
    // Drawn at full opacity whatever the hover level, so the mark stays visible while the veil
    // fades.
    if (look.selectionMode) {
        const QRectF mark = selectionMarkRect(cell);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // A dark disc 1 point larger sits behind the mark so its outline reads on light pictures.
        p.drawEllipse(mark.adjusted(-1, -1, 1, 1));
        if (look.selected) {
            p.setBrush(Qt::white);
            // A white disc inset 3 points fills the check's hole, so the checkmark shows white on
            // blue.
            p.drawEllipse(mark.adjusted(3, 3, -3, -3));
            Symbols::draw(p, Symbol::checkmarkCircleFill, mark, Color::systemBlue().toQColor());
        } else {
            Symbols::draw(p, Symbol::circle, mark, Qt::white);
        }
    }
    // Drops the clip, so the border and ring below may reach past the rounded outline.
    p.restore();

    // The border is drawn over the edge, not clipped.
    p.setBrush(Qt::NoBrush);
    if (look.selected) {
        // The 2-point pen is centred on the outline, so half of the border falls outside the cell.
        p.setPen(QPen(PageStyle::accent(palette), 2));
        p.drawPath(outline);
    }
    if (look.focused) {
        QPainterPath ring;
        ring.addRoundedRect(cell.adjusted(-focusRingGap, -focusRingGap, focusRingGap, focusRingGap),
            cornerRadius + focusRingGap, cornerRadius + focusRingGap);
        p.setPen(QPen(PageStyle::accent(palette), 2));
        p.drawPath(ring);
    }
    p.restore();
}

} // namespace framelark::HistoryGridCell
