/*
 * Builds the card widget of one thumbnail. A DraggableImageView fills the card and takes the
 * picture and the gestures. An Overlay child paints the frost, badge, ring and message above it,
 * and seven buttons sit on top of both. Setters store what they are given, skip updates when
 * nothing changed, and refresh through updateControls or m_overlay->update. Whether the frost and
 * the buttons show follows m_state, m_hovered and m_dragging through isOverlayVisible. Image-view
 * callbacks and button clicks are forwarded to the public std::function members, and each is
 * checked before it is called. An event filter on the image view turns a press where the hidden
 * controls would be into a hover plus, on release, a click.
 */
#include "thumbnail/FloatingThumbnailView.h"

#include "thumbnail/DraggableImageView.h"
#include "thumbnail/PillButton.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace framelark {

namespace {

// Shared by the card background and the overlay's clip, so that both have the same rounded
// outline.
constexpr double cornerRadius = 8;
constexpr double messageMargin = 6;
constexpr double messagePadding = 4;
// The message box never grows past this many text lines; messageLines shortens the last one.
constexpr int messageMaxLines = 4;

// Takes the font by value and returns the changed copy. Both messageLines and paintMessage use it,
// so the measured wrapping matches what is drawn.
QFont messageFont(QFont font)
{
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// Everything drawn above the picture and below the buttons: the frosted
// glass of the hover state, the editing badge, the countdown ring and an
// error. It never takes the pointer.
class FloatingThumbnailView::Overlay : public QWidget
{
public:
    explicit Overlay(FloatingThumbnailView *card)
        : QWidget(card)
        , m_card(card)
    {
        // Presses pass through to the image view underneath, which needs them for taps, swipes and
        // drags.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip keeps the frost and the darkening inside the rounded corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.setClipPath(clip);

        if (m_card->isOverlayVisible()) {
            // The frost is built lazily and cached, and a translucent black fill at alpha 70 dims
            // it behind the buttons.
            p.drawPixmap(rect(), m_card->frostedPicture());
            p.fillRect(rect(), QColor(0, 0, 0, 70));
        }
        if (m_card->m_state == ThumbnailState::editing)
            paintBadge(p);
        if (m_card->isCountdownVisible())
            paintRing(p);
        if (m_card->isMessageVisible())
            paintMessage(p);
    }

private:
    void paintBadge(QPainter &p)
    {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        const QString text = QStringLiteral("Editing...");
        const QFontMetricsF metrics(font);
        const double iconSize = 11;
        const double contentWidth = iconSize + 4 + metrics.horizontalAdvance(text);
        const double h = std::max(iconSize, metrics.height()) + 8;
        // Centred horizontally with 8 px of padding on each side, and 6 px above the bottom edge.
        // For example, a content width of 60 on a 200 px card gives x = (200 - 60 - 16) / 2 = 62
        // and a width of 76.
        const QRectF badge((width() - contentWidth - 16) / 2, height() - 6 - h, contentWidth + 16, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawRoundedRect(badge, h / 2, h / 2);

        // A filled circle with a pencil cut out of it.
        const QRectF icon(badge.left() + 8, badge.center().y() - iconSize / 2, iconSize, iconSize);
        p.setBrush(Qt::white);
        p.drawEllipse(icon);
        p.save();
        p.translate(icon.center());
        p.rotate(45);
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawRect(QRectF(-1, -3.5, 2, 5.5));
        p.restore();

        p.setPen(Qt::white);
        p.drawText(QRectF(icon.right() + 4, badge.top(), metrics.horizontalAdvance(text) + 2, badge.height()),
            Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    void paintRing(QPainter &p)
    {
        // A 14 px square inset 6 px from the bottom-right corner, shrunk by 0.75 px on every side.
        // That is half of the 1.5 px pen, so the stroke stays inside the 14 px square.
        const QRectF ring(width() - 6 - 14 + 0.75, height() - 6 - 14 + 0.75, 12.5, 12.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 77), 1.5));
        // A faint full circle is the track; the white arc drawn over it is the time left.
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::FlatCap));
        // From the top, clockwise; Qt counts angles anticlockwise in 1/16 deg.
        const int span = -int(std::lround(m_card->countdownFraction() * 360 * 16));
        p.drawArc(ring, 90 * 16, span);
    }

    void paintMessage(QPainter &p)
    {
        const QStringList lines = m_card->messageLines();
        const QFont font = messageFont(p.font());
        const QFontMetricsF metrics(font);
        // The height fits the wrapped lines exactly plus the padding above and below. The width
        // leaves messageMargin on each side, which matches the width messageLines wraps to.
        const QRectF box(messageMargin, messageMargin, width() - 2 * messageMargin,
            lines.size() * metrics.lineSpacing() + 2 * messagePadding);
        p.setPen(Qt::NoPen);
        p.setBrush(m_card->m_messageIsError ? QColor(200, 40, 40, 230) : QColor(20, 20, 24, 225));
        p.drawRoundedRect(box, 6, 6);
        p.setPen(Qt::white);
        p.setFont(font);
        double y = box.top() + messagePadding;
        for (const QString &line : lines) {
            p.drawText(QRectF(box.left() + messagePadding, y, box.width() - 2 * messagePadding, metrics.lineSpacing()),
                Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
    }

    FloatingThumbnailView *m_card;
};

FloatingThumbnailView::FloatingThumbnailView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The card starts at cardSize; layoutControls runs here and again on every resize.
    resize(cardSize);

    m_imageView = new DraggableImageView(this);
    // See eventFilter: presses on the picture may be taken over for the hidden buttons.
    m_imageView->installEventFilter(this);
    m_imageView->onTap = [this] {
        // A tap does something only while the editor is open, where it asks for the editor again.
        // In the preview state, taps do nothing here.
        if (m_state == ThumbnailState::editing && onEdit)
            onEdit();
    };
    m_imageView->onSwipeDismiss = [this] {
        if (onSwipeDismiss)
            onSwipeDismiss();
    };
    // A finished drop ends the card the same way the close button does.
    m_imageView->onDropCompleted = [this] {
        if (onDismiss)
            onDismiss();
    };
    m_imageView->onDragStateChanged = [this](bool value) {
        // The card's own state changes first, so the overlay is hidden before listeners hear of
        // the drag.
        setDragging(value);
        if (onPanelDragStateChanged)
            onPanelDragStateChanged(value);
    };
    m_imageView->fileForDrag
        = [this]() -> std::optional<ThumbnailFileStore::Pending> { return fileForDrag ? fileForDrag() : std::nullopt; };

    m_overlay = new Overlay(this);

    // Stateless helper shared by the click handlers, so that an unset callback is simply ignored.
    auto call = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    m_closeButton = new CornerButton(CornerButton::Glyph::close, QStringLiteral("Close"), this);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this, call] { call(onDismiss); });
    m_pinButton = new CornerButton(CornerButton::Glyph::pin, QStringLiteral("Pin"), this);
    connect(m_pinButton, &QAbstractButton::clicked, this, [this, call] { call(onPin); });
    m_editButton = new CornerButton(CornerButton::Glyph::pencil, QStringLiteral("Edit"), this);
    connect(m_editButton, &QAbstractButton::clicked, this, [this, call] { call(onEdit); });
    m_redactButton = new CornerButton(CornerButton::Glyph::shield, QStringLiteral("Redact"), this);
    connect(m_redactButton, &QAbstractButton::clicked, this, [this, call] { call(onAutoRedact); });
    m_shareButton = new CornerButton(CornerButton::Glyph::share, QStringLiteral("Share"), this);
    connect(m_shareButton, &QAbstractButton::clicked, this, [this] {
        if (onShare)
            onShare(m_shareButton);
    });
    m_copyButton = new PillButton(QStringLiteral("Copy"), this);
    connect(m_copyButton, &QAbstractButton::clicked, this, [this, call] { call(onCopy); });
    m_saveButton = new PillButton(QStringLiteral("Save"), this);
    connect(m_saveButton, &QAbstractButton::clicked, this, [this, call] { call(onSave); });

    layoutControls();
    // The card starts unhovered, so every button starts hidden.
    updateControls();
}

void FloatingThumbnailView::setImage(const QImage &value)
{
    // Equal cache keys mean the same image data, so the blur cache is kept and nothing is redrawn.
    if (m_picture.cacheKey() == value.cacheKey())
        return;
    m_picture = value;
    // The cached frost belongs to the old picture and is rebuilt on the next paint.
    m_frosted = QPixmap();
    m_imageView->setImage(value);
    update();
    m_overlay->update();
}

void FloatingThumbnailView::setThumbnailState(ThumbnailState value)
{
    if (m_state == value)
        return;
    m_state = value;
    // Dragging the picture out is only allowed in the preview state.
    m_imageView->isDragEnabled = m_state == ThumbnailState::preview;
    updateControls();
}

void FloatingThumbnailView::setCountdown(double autoDismissDelay, double remainingTime)
{
    if (m_delay == autoDismissDelay && m_remaining == remainingTime)
        return;
    m_delay = autoDismissDelay;
    m_remaining = remainingTime;
    m_overlay->update();
}

void FloatingThumbnailView::setPinned(bool pinned)
{
    m_pinButton->setGlyph(pinned ? CornerButton::Glyph::pinned : CornerButton::Glyph::pin);
    m_pinButton->setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
}

void FloatingThumbnailView::setMessage(const QString &message, bool isError)
{
    if (m_message == message && m_messageIsError == isError)
        return;
    m_message = message;
    m_messageIsError = isError;
    // The tooltip carries the message too, for the times the hover controls cover it.
    setToolTip(message);
    m_overlay->update();
}

bool FloatingThumbnailView::isMessageVisible() const
{
    // The hover controls take the card's whole face; the tooltip still
    // holds the message then.
    return !m_message.isEmpty() && !isOverlayVisible();
}

QStringList FloatingThumbnailView::messageLines() const
{
    if (m_message.isEmpty())
        return {};
    const QFont font = messageFont(this->font());
    const QFontMetricsF metrics(font);
    // Card width minus the margin and padding on both sides. For example, 200 - 2 * (6 + 4) = 180.
    const double lineWidth = width() - 2 * (messageMargin + messagePadding);
    QTextLayout layout(m_message, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each line's break is fixed by setLineWidth. Its text is sliced from m_message by start and
    // length and trimmed of the whitespace at the break.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        if (lines.size() == messageMaxLines - 1) {
            // The last line room is made for takes the rest, shortened.
            lines.append(metrics.elidedText(m_message.mid(line.textStart()), Qt::ElideRight, lineWidth));
            break;
        }
        lines.append(m_message.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void FloatingThumbnailView::setEditAvailable(bool available)
{
    if (m_editAvailable == available)
        return;
    m_editAvailable = available;
    updateControls();
}

void FloatingThumbnailView::setRedactAvailable(bool available)
{
    if (m_redactAvailable == available)
        return;
    m_redactAvailable = available;
    updateControls();
}

bool FloatingThumbnailView::isCountdownVisible() const
{
    // The ring shows only for a positive delay, and it is hidden while the pointer is over the
    // card.
    return m_delay > 0 && !m_hovered;
}

double FloatingThumbnailView::countdownFraction() const
{
    // Written as !(m_delay > 0) so that zero, negative and NaN delays all return 0 before the
    // division. For example, 1.5 s left of 3 s gives 0.5, and time above the delay clamps to 1.
    if (!(m_delay > 0))
        return 0;
    return std::clamp(m_remaining / m_delay, 0.0, 1.0);
}

bool FloatingThumbnailView::isOverlayVisible() const
{
    // Hover controls belong to the preview state only and are hidden during a drag.
    return m_state == ThumbnailState::preview && m_hovered && !m_dragging;
}

void FloatingThumbnailView::setHovered(bool value)
{
    if (m_hovered == value)
        return;
    m_hovered = value;
    updateControls();
    // Listeners hear only real changes, because of the early return above.
    if (onHoverChange)
        onHoverChange(value);
}

void FloatingThumbnailView::setDragging(bool value)
{
    if (m_dragging == value)
        return;
    m_dragging = value;
    updateControls();
}

void FloatingThumbnailView::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void FloatingThumbnailView::leaveEvent(QEvent *event)
{
    // A grab elsewhere (a window manager's, another program's) tells the
    // card the pointer left while it still rests on it: the controls stay.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setHovered(false);
    QWidget::leaveEvent(event);
}

std::array<QAbstractButton *, 7> FloatingThumbnailView::controls() const
{
    // controlAt tests the controls in this order. The layout keeps them apart, so at most one
    // matches a point.
    return {m_closeButton, m_pinButton, m_editButton, m_redactButton, m_shareButton, m_copyButton, m_saveButton};
}

QAbstractButton *FloatingThumbnailView::controlAt(QPoint position) const
{
    for (QAbstractButton *control : controls())
        if (control->isVisible() && control->geometry().contains(position))
            return control;
    return nullptr;
}

bool FloatingThumbnailView::eventFilter(QObject *watched, QEvent *event)
{
    // The card may not have heard the pointer come in (it came while another
    // program held it, or a grab's crossing said it left): a press then
    // reaches the picture under controls that are not shown. The press shows
    // them, and a click on one of them counts as if they had been there.
    if (watched != m_imageView)
        return false;
    // Cast only once the type says it is a mouse event.
    const auto mouse = [event] { return static_cast<const QMouseEvent *>(event); };
    switch (event->type()) {
    // A press soon after another at the same place (on the card before, or
    // on one that was there a moment ago) comes only as a double click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The filter steps in only when the controls should be up but are not. Otherwise the press
        // reaches the image view as usual, for a tap or a drag.
        if (mouse()->button() != Qt::LeftButton || isOverlayVisible() || m_state != ThumbnailState::preview
            || m_dragging)
            return false;
        setHovered(true);
        // The image view is a child, so its coordinates are mapped into the card's, where the
        // button geometries live. A hit is swallowed so the image view does not also start a drag
        // on it.
        m_pressedControl = controlAt(m_imageView->mapToParent(mouse()->position().toPoint()));
        return m_pressedControl != nullptr;
    case QEvent::MouseMove:
        // While a control is held, moves are swallowed so the image view cannot begin a drag or a
        // swipe.
        return m_pressedControl != nullptr;
    case QEvent::MouseButtonRelease:
        if (!m_pressedControl || mouse()->button() != Qt::LeftButton)
            return m_pressedControl != nullptr;
        if (controlAt(m_imageView->mapToParent(mouse()->position().toPoint())) == m_pressedControl)
            m_pressedControl->click();
        m_pressedControl = nullptr;
        return true;
    default:
        return false;
    }
}

void FloatingThumbnailView::updateControls()
{
    const bool overlayShown = isOverlayVisible();
    for (QWidget *button : {static_cast<QWidget *>(m_closeButton), static_cast<QWidget *>(m_pinButton),
             static_cast<QWidget *>(m_shareButton), static_cast<QWidget *>(m_copyButton),
             static_cast<QWidget *>(m_saveButton)})
        button->setVisible(overlayShown);
    // Edit needs editing to be available, and Redact needs both that and redaction.
    m_editButton->setVisible(overlayShown && m_editAvailable);
    m_redactButton->setVisible(overlayShown && m_editAvailable && m_redactAvailable);
    // Frost, badge and ring all depend on hover, so the overlay is repainted as well as the card.
    m_overlay->update();
    update();
}

void FloatingThumbnailView::layoutControls()
{
    const int w = width();
    const int h = height();
    m_imageView->setGeometry(rect());
    m_overlay->setGeometry(rect());
    // Corner buttons are placed as 22 px squares, 6 px in from each edge. On a 200 x 125 card, Pin
    // sits at x 172, Edit and Share at y 97, and Redact 8 px right of Edit at x 36.
    m_closeButton->move(6, 6);
    m_pinButton->move(w - 6 - 22, 6);
    m_editButton->move(6, h - 6 - 22);
    m_redactButton->move(6 + 22 + 8, h - 6 - 22);
    m_shareButton->move(w - 6 - 22, h - 6 - 22);
    const int pillsHeight = m_copyButton->height() + 6 + m_saveButton->height();
    // Copy and Save stack with a 6 px gap, and the pair is centred vertically; each pill is also
    // centred horizontally.
    const int top = (h - pillsHeight) / 2;
    m_copyButton->move((w - m_copyButton->width()) / 2, top);
    m_saveButton->move((w - m_saveButton->width()) / 2, top + m_copyButton->height() + 6);
    // Sets the stacking order explicitly: the image view at the bottom, the overlay above it, and
    // every button on top.
    m_overlay->raise();
    for (QAbstractButton *control : controls())
        control->raise();
}

void FloatingThumbnailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frost is built at the card's size, so a resize discards it.
    m_frosted = QPixmap();
    layoutControls();
}

QRectF FloatingThumbnailView::cardRect() const
{
    return QRectF(rect());
}

const QPixmap &FloatingThumbnailView::frostedPicture()
{
    if (m_frosted.isNull() && !m_picture.isNull()) {
        // A heavy blur, cheaply: shrink to a few pixels and let smooth
        // scaling spread them out again.
        const QImage fitted = m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(60, 60, 64));
        {
            QPainter p(&canvas);
            p.drawImage((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted);
        }
        // A 200 x 125 card shrinks to 16 x 10. The max of 1 keeps the smallest cards, down to 20 x
        // 12, from scaling to zero pixels.
        const QImage tiny = canvas.scaled(
            std::max(1, width() / 12), std::max(1, height() / 12), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_frosted = QPixmap::fromImage(tiny.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return m_frosted;
}

void FloatingThumbnailView::paintEvent(QPaintEvent *)
{
    // The card's own material, seen around a picture whose shape differs
    // from the card's.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Slightly translucent, so the card reads as a panel even where no picture covers it.
    p.setBrush(QColor(48, 48, 52, 235));
    p.drawRoundedRect(cardRect(), cornerRadius, cornerRadius);
}

} // namespace framelark
