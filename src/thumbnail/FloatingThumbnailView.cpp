#include "thumbnail/FloatingThumbnailView.h"

#include "thumbnail/DraggableImageView.h"
#include "thumbnail/PillButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {

constexpr double cornerRadius = 8;

} // namespace

// Everything drawn above the picture and below the buttons: the frosted
// glass of the hover state, the editing badge, the countdown ring and an
// error. It never takes the pointer.
class FloatingThumbnailView::Overlay : public QWidget
{
public:
    explicit Overlay(FloatingThumbnailView *card)
        : QWidget(card)
        , card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.setClipPath(clip);

        if (card->isOverlayVisible()) {
            p.drawPixmap(rect(), card->frostedPicture());
            p.fillRect(rect(), QColor(0, 0, 0, 70));
        }
        if (card->state == ThumbnailState::editing)
            paintBadge(p);
        if (card->isCountdownVisible())
            paintRing(p);
        if (!card->error.isEmpty())
            paintError(p);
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
        const QRectF ring(width() - 6 - 14 + 0.75, height() - 6 - 14 + 0.75, 12.5, 12.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 77), 1.5));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::FlatCap));
        // From the top, clockwise; Qt counts angles anticlockwise in 1/16 deg.
        const int span = -int(std::lround(card->countdownFraction() * 360 * 16));
        p.drawArc(ring, 90 * 16, span);
    }

    void paintError(QPainter &p)
    {
        QFont font = p.font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const double maxWidth = width() - 2 * (6 + 22 + 4);
        // The card has room for the headline; the whole message is its tooltip.
        const QString headline = card->error.section(QStringLiteral(": "), 0, 0);
        const QString text = metrics.elidedText(headline, Qt::ElideRight, maxWidth - 12);
        const double w = metrics.horizontalAdvance(text) + 12;
        const QRectF box((width() - w) / 2, 6, w, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40, 220));
        p.drawRoundedRect(box, 11, 11);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }

    FloatingThumbnailView *card;
};

FloatingThumbnailView::FloatingThumbnailView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    resize(cardSize);

    imageView_ = new DraggableImageView(this);
    imageView_->onTap = [this] {
        if (state == ThumbnailState::editing && onEdit)
            onEdit();
    };
    imageView_->onSwipeDismiss = [this] {
        if (onSwipeDismiss)
            onSwipeDismiss();
    };
    imageView_->onDropCompleted = [this] {
        if (onDismiss)
            onDismiss();
    };
    imageView_->onDragStateChanged = [this](bool value) {
        setDragging(value);
        if (onPanelDragStateChanged)
            onPanelDragStateChanged(value);
    };
    imageView_->fileForDrag = [this]() -> std::optional<QString> { return fileForDrag ? fileForDrag() : std::nullopt; };

    overlay = new Overlay(this);

    auto call = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    closeButton = new CornerButton(CornerButton::Glyph::close, QStringLiteral("Close"), this);
    connect(closeButton, &QAbstractButton::clicked, this, [this, call] { call(onDismiss); });
    pinButton = new CornerButton(CornerButton::Glyph::pin, QStringLiteral("Pin"), this);
    connect(pinButton, &QAbstractButton::clicked, this, [this, call] { call(onPin); });
    editButton = new CornerButton(CornerButton::Glyph::pencil, QStringLiteral("Edit"), this);
    connect(editButton, &QAbstractButton::clicked, this, [this, call] { call(onEdit); });
    redactButton = new CornerButton(CornerButton::Glyph::shield, QStringLiteral("Redact"), this);
    connect(redactButton, &QAbstractButton::clicked, this, [this, call] { call(onAutoRedact); });
    shareButton = new CornerButton(CornerButton::Glyph::share, QStringLiteral("Share"), this);
    connect(shareButton, &QAbstractButton::clicked, this, [this] {
        if (onShare)
            onShare(shareButton);
    });
    copyButton = new PillButton(QStringLiteral("Copy"), this);
    connect(copyButton, &QAbstractButton::clicked, this, [this, call] { call(onCopy); });
    saveButton = new PillButton(QStringLiteral("Save"), this);
    connect(saveButton, &QAbstractButton::clicked, this, [this, call] { call(onSave); });

    layoutControls();
    updateControls();
}

void FloatingThumbnailView::setImage(const QImage &value)
{
    if (picture.cacheKey() == value.cacheKey())
        return;
    picture = value;
    frosted = QPixmap();
    imageView_->setImage(value);
    update();
    overlay->update();
}

void FloatingThumbnailView::setThumbnailState(ThumbnailState value)
{
    if (state == value)
        return;
    state = value;
    imageView_->isDragEnabled = state == ThumbnailState::preview;
    updateControls();
}

void FloatingThumbnailView::setCountdown(double autoDismissDelay, double remainingTime)
{
    if (delay == autoDismissDelay && remaining == remainingTime)
        return;
    delay = autoDismissDelay;
    remaining = remainingTime;
    overlay->update();
}

void FloatingThumbnailView::setPinned(bool pinned)
{
    pinButton->setGlyph(pinned ? CornerButton::Glyph::pinned : CornerButton::Glyph::pin);
    pinButton->setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
}

void FloatingThumbnailView::setErrorMessage(const QString &message)
{
    if (error == message)
        return;
    error = message;
    setToolTip(message);
    overlay->update();
}

void FloatingThumbnailView::setEditAvailable(bool available)
{
    if (editAvailable == available)
        return;
    editAvailable = available;
    updateControls();
}

bool FloatingThumbnailView::isCountdownVisible() const
{
    return delay > 0 && !hovered;
}

double FloatingThumbnailView::countdownFraction() const
{
    if (!(delay > 0))
        return 0;
    return std::clamp(remaining / delay, 0.0, 1.0);
}

bool FloatingThumbnailView::isOverlayVisible() const
{
    return state == ThumbnailState::preview && hovered && !dragging;
}

void FloatingThumbnailView::setHovered(bool value)
{
    if (hovered == value)
        return;
    hovered = value;
    updateControls();
    if (onHoverChange)
        onHoverChange(value);
}

void FloatingThumbnailView::setDragging(bool value)
{
    if (dragging == value)
        return;
    dragging = value;
    updateControls();
}

void FloatingThumbnailView::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void FloatingThumbnailView::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void FloatingThumbnailView::updateControls()
{
    const bool overlayShown = isOverlayVisible();
    for (QWidget *button :
        {static_cast<QWidget *>(closeButton), static_cast<QWidget *>(pinButton), static_cast<QWidget *>(shareButton),
            static_cast<QWidget *>(copyButton), static_cast<QWidget *>(saveButton)})
        button->setVisible(overlayShown);
    editButton->setVisible(overlayShown && editAvailable);
    redactButton->setVisible(overlayShown && editAvailable);
    overlay->update();
    update();
}

void FloatingThumbnailView::layoutControls()
{
    const int w = width();
    const int h = height();
    imageView_->setGeometry(rect());
    overlay->setGeometry(rect());
    closeButton->move(6, 6);
    pinButton->move(w - 6 - 22, 6);
    editButton->move(6, h - 6 - 22);
    redactButton->move(6 + 22 + 8, h - 6 - 22);
    shareButton->move(w - 6 - 22, h - 6 - 22);
    const int pillsHeight = copyButton->height() + 6 + saveButton->height();
    const int top = (h - pillsHeight) / 2;
    copyButton->move((w - copyButton->width()) / 2, top);
    saveButton->move((w - saveButton->width()) / 2, top + copyButton->height() + 6);
    overlay->raise();
    for (QWidget *button :
        {static_cast<QWidget *>(closeButton), static_cast<QWidget *>(pinButton), static_cast<QWidget *>(editButton),
            static_cast<QWidget *>(redactButton), static_cast<QWidget *>(shareButton),
            static_cast<QWidget *>(copyButton), static_cast<QWidget *>(saveButton)})
        button->raise();
}

void FloatingThumbnailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frosted = QPixmap();
    layoutControls();
}

QRectF FloatingThumbnailView::cardRect() const
{
    return QRectF(rect());
}

const QPixmap &FloatingThumbnailView::frostedPicture()
{
    if (frosted.isNull() && !picture.isNull()) {
        // A heavy blur, cheaply: shrink to a few pixels and let smooth
        // scaling spread them out again.
        const QImage fitted = picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(60, 60, 64));
        {
            QPainter p(&canvas);
            p.drawImage((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted);
        }
        const QImage tiny = canvas.scaled(
            std::max(1, width() / 12), std::max(1, height() / 12), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frosted = QPixmap::fromImage(tiny.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return frosted;
}

void FloatingThumbnailView::paintEvent(QPaintEvent *)
{
    // The card's own material, seen around a picture whose shape differs
    // from the card's.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 52, 235));
    p.drawRoundedRect(cardRect(), cornerRadius, cornerRadius);
}

} // namespace framelark
