/*
 * Paints and drives the Background page's own buttons: gradient swatches, picture tiles with an
 * optional delete badge, the add tile, the None button, the colour well, the show-more switch, and
 * a grid that places fixed-size swatches. Each button is made keyboard-reachable through
 * ButtonFocus::makeReachable and ends its paintEvent with ButtonFocus::paintRing, so the focus
 * ring lies over the content. Selection is a plain flag per tile that repaints only when it
 * changes; the owner sets it. A picture tile reads its image once, when built, through
 * TilePictures, and forwards its badge's click as deleteRequested.
 */
#include "settings/BackgroundTiles.h"

#include "settings/ButtonFocus.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"
#include "settings/TilePictures.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {

// Shared by the picture tile and the add tile so both sit in rows of one height.
constexpr int pictureTileHeight = 44;

QPainterPath roundedBox(const QRectF &box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// A small round button with a white cross on a dark disc.
class DeleteBadge : public QAbstractButton
{
public:
    explicit DeleteBadge(QWidget *parent)
        : QAbstractButton(parent)
    {
        // Radius 8 on this 16 px box makes paintRing draw circles, since 2 × (8 − 1) reaches the
        // inset 14 px box.
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QObject::tr("Delete"));
        setAccessibleName(QObject::tr("Delete"));
        ButtonFocus::makeReachable(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Alpha 178 of 255 lets the picture show faintly through the disc.
        p.setBrush(QColor(0, 0, 0, 178));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
        ButtonFocus::paintRing(p, *this, QRectF(rect()), 8);
    }
};

} // namespace

GradientPresetButton::GradientPresetButton(const BackgroundPreset &preset, QWidget *parent)
    : QAbstractButton(parent)
    , m_preset(preset)
{
    setToolTip(preset.name);
    setAccessibleName(preset.name);
    setCursor(Qt::PointingHandCursor);
    // Height-for-width plus heightForWidth returning the width keeps the swatch square in a grid
    // cell of any width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(10, 10);
    ButtonFocus::makeReachable(this);
}

void GradientPresetButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void GradientPresetButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The swatch is the largest centred square, so a 60 × 56 cell paints a 56 × 56 box at x = 2.
    const double side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    const auto &colors = m_preset.previewColors;
    for (size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1), colors[i].toQColor());
    const QPainterPath shape = roundedBox(box, 6);
    p.fillPath(shape, gradient);
    if (m_selected) {
        p.setPen(QPen(PageStyle::accent(palette()), 2));
        p.drawPath(roundedBox(box.adjusted(1, 1, -1, -1), 5));
        const QRectF mark(box.center().x() - 9, box.center().y() - 9, 18, 18);
        // The same tick is drawn 0.8 px lower in translucent black first, as a shadow under the
        // white one.
        Symbols::draw(p, Symbol::checkmarkCircleFill, mark.translated(0, 0.8), QColor(0, 0, 0, 84));
        Symbols::draw(p, Symbol::checkmarkCircleFill, mark, Qt::white);
    }
    ButtonFocus::paintRing(p, *this, box, 6);
}

WallpaperThumbnail::WallpaperThumbnail(const QUrl &url, TilePictures &pictures, bool showDelete, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
    , m_picture(pictures.read(url))
{
    setFixedHeight(pictureTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
    setCursor(Qt::PointingHandCursor);
    setToolTip(url.fileName());
    setAccessibleName(url.fileName());
    ButtonFocus::makeReachable(this);
    if (showDelete) {
        m_deleteBadge = new DeleteBadge(this);
        // The badge starts hidden and is shown by showBadge while the pointer is over the tile or
        // the tile or badge has the focus.
        m_deleteBadge->hide();
        // The tile filters the badge's events to learn when the badge gains or loses the focus,
        // which the badge does not report otherwise.
        m_deleteBadge->installEventFilter(this);
        // The badge's click is passed on as the tile's own signal; the badge does nothing else
        // itself.
        connect(m_deleteBadge, &QAbstractButton::clicked, this, &WallpaperThumbnail::deleteRequested);
    }
}

void WallpaperThumbnail::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void WallpaperThumbnail::setHovering(bool hovering)
{
    m_hovering = hovering;
    showBadge();
}

void WallpaperThumbnail::showBadge()
{
    // Tiles built without a badge skip this entirely.
    if (m_deleteBadge)
        m_deleteBadge->setVisible(m_hovering || hasFocus() || m_deleteBadge->hasFocus());
}

void WallpaperThumbnail::showBadgeLater()
{
    // Once the focus has settled: Tab from the tile takes the focus from
    // the tile before it gives it to the badge, which must still show then.
    if (m_deleteBadge)
        QMetaObject::invokeMethod(this, &WallpaperThumbnail::showBadge, Qt::QueuedConnection);
}

void WallpaperThumbnail::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    showBadgeLater();
}

void WallpaperThumbnail::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    showBadgeLater();
}

bool WallpaperThumbnail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_deleteBadge && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showBadgeLater();
    return QAbstractButton::eventFilter(watched, event);
}

void WallpaperThumbnail::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void WallpaperThumbnail::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void WallpaperThumbnail::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_deleteBadge)
        m_deleteBadge->move(width() - m_deleteBadge->width() - 4, 4);
}

void WallpaperThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by 1 px so the 2 px selection outline drawn on this path stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath shape = roundedBox(box, 8);
    if (m_picture.isNull()) {
        // A tile whose file gave no image gets a translucent grey fill instead.
        p.fillPath(shape, QColor(128, 128, 128, 77));
    } else {
        // Fill the tile, keeping the picture's proportions, and cut the rest.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
            scaled.width(), scaled.height());
        // save and restore keep the clip path from cutting the selection outline and focus ring
        // drawn afterwards.
        p.save();
        p.setClipPath(shape);
        p.drawImage(target, m_picture);
        p.restore();
    }
    if (m_selected) {
        p.setPen(QPen(PageStyle::accent(palette()), 2));
        p.drawPath(shape);
    }
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 9);
}

AddWallpaperThumbnail::AddWallpaperThumbnail(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedHeight(pictureTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Add custom wallpaper"));
    setAccessibleName(tr("Add custom wallpaper"));
    ButtonFocus::makeReachable(this);
}

void AddWallpaperThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill argument is raised from 0.10 to 0.18 while the button is held down, as the only
    // pressed feedback.
    p.fillPath(roundedBox(box, 8), PageStyle::secondaryFill(palette(), isDown() ? 0.18 : 0.10));
    QPen dashes(PageStyle::secondaryFill(palette(), 0.3), 1);
    dashes.setDashPattern({5, 5});
    p.setPen(dashes);
    p.drawPath(roundedBox(box, 8));
    const QRectF plus(box.center().x() - 8, box.center().y() - 8, 16, 16);
    Symbols::draw(p, Symbol::plus, plus, PageStyle::secondaryFill(palette(), 0.5));
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 8);
}

NoneBackgroundButton::NoneBackgroundButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(tr("None"));
    QFont f = font();
    f.setWeight(QFont::Medium);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ButtonFocus::makeReachable(this);
}

void NoneBackgroundButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize NoneBackgroundButton::sizeHint() const
{
    // Sixteen pixels beyond the font height give the text vertical padding; the 120 width is only
    // a hint, since the policy lets it stretch.
    return {120, fontMetrics().height() + 16};
}

void NoneBackgroundButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Chosen and unchosen states swap both fill and text colour, so the text pen below follows the
    // same flag.
    const QColor fill = m_selected ? PageStyle::accent(palette()) : PageStyle::secondaryFill(palette(), 0.12);
    p.fillPath(roundedBox(QRectF(rect()), 6), fill);
    p.setPen(m_selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text());
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 6);
}

ColorWell::ColorWell(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(tr("Custom color"));
    setToolTip(tr("Custom color"));
    ButtonFocus::makeReachable(this);
    // A click always opens, or brings forward, the chooser instead of emitting a colour itself.
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

void ColorWell::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ColorWell::openDialog()
{
    // The chooser is built once and reused while open; WA_DeleteOnClose deletes it on close, the
    // guarded pointer turns null, and the next click builds a fresh one starting from the current
    // colour.
    if (!m_dialog) {
        m_dialog = new QColorDialog(m_color, this);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        m_dialog->setWindowTitle(tr("Background Color"));
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            // Invalid colours and repeats of the current colour are dropped, so colorEdited fires
            // only on a real change.
            if (!color.isValid() || color == m_color)
                return;
            setColor(color);
            emit colorEdited(color);
        });
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted in a fixed 28 px box, matching the fixed widget size.
    const QRectF box(0, 0, 28, 28);
    QConicalGradient hues(box.center(), 90);
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 200, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    // A 4 px window-coloured gap separates the hue ring from the colour disc drawn next.
    p.setBrush(palette().color(QPalette::Window));
    p.drawEllipse(box.adjusted(4, 4, -4, -4));
    p.setBrush(m_color);
    p.drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
    p.setBrush(Qt::NoBrush);
    // The thin outline keeps a colour close to the window colour visible against the gap.
    p.setPen(QPen(PageStyle::secondaryFill(palette(), 0.2), 1));
    p.drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
    ButtonFocus::paintRing(p, *this, box, 14);
}

DisclosureButton::DisclosureButton(QWidget *parent)
    : QAbstractButton(parent)
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    ButtonFocus::makeReachable(this);
    // Sets the initial "Show more" text through the same path as later toggles.
    setExpanded(false);
}

void DisclosureButton::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setText(expanded ? tr("Show less") : tr("Show more"));
    // The two texts differ in width, so the layout must ask for the new size hint.
    updateGeometry();
    update();
}

void DisclosureButton::setInk(const QColor &color)
{
    m_ink = color;
    update();
}

QSize DisclosureButton::sizeHint() const
{
    // Focus-ring room, text, a 2 px gap, the chevron and room again: text 60 px wide gives 4 + 60
    // + 2 + 9 + 4 = 79.
    return {ringRoom + fontMetrics().horizontalAdvance(text()) + 2 + chevron + ringRoom,
        fontMetrics().height() + 4};
}

void DisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid (default) ink means the palette's accent is used.
    const QColor color = m_ink.isValid() ? m_ink : PageStyle::accent(palette());
    p.setPen(color);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    p.drawText(QRect(ringRoom, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF mark(ringRoom + textWidth + 2, (height() - chevron) / 2.0, chevron, chevron);
    Symbols::draw(p, m_expanded ? Symbol::chevronUp : Symbol::chevronDown, mark, color);
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 4);
}

SwatchGrid::SwatchGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SwatchGrid::add(QWidget *item)
{
    // Items are only parented and listed here; their positions are set in resizeEvent.
    item->setParent(this);
    m_items << item;
    updateGeometry();
}

int SwatchGrid::heightForWidth(int width) const
{
    const int columns = columnCount(width);
    // Rounds up: at width 200 the grid has (200 + 6) / 32 = 6 columns, so 12 items make 2 rows and
    // a height of 2 × 28 + 6 = 62.
    const int rows = int((m_items.size() + columns - 1) / columns);
    return rows * rowHeight + std::max(0, rows - 1) * spacing;
}

void SwatchGrid::resizeEvent(QResizeEvent *)
{
    const int columns = columnCount(width());
    // The cell widens to share spare width but never beyond 36: at width 200, (200 − 30) / 6 gives
    // about 28.3.
    const double cell = std::min<double>(maxColumn, (width() - (columns - 1) * spacing) / double(columns));
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        QWidget *item = m_items[i];
        const QSize size = item->sizeHint();
        // Each item keeps its own size hint and is centred in its cell; a 26 px swatch in column 2
        // lands at 2 × 34.3 + 1.2, truncated to 69.
        const double x = column * (cell + spacing) + (cell - size.width()) / 2;
        const double y = row * (rowHeight + spacing) + (rowHeight - size.height()) / 2.0;
        item->setGeometry(int(x), int(y), size.width(), size.height());
    }
}

} // namespace framelark
