/*
 * Builds the content of the Done / Cancel bar: two flat BarButtons, Done with a green check and a
 * title and Cancel with a grey cross and no title, with a thin separator between them. They sit in
 * a fixed-size horizontal row on a rounded dark card that the view paints. Clicks, and Escape,
 * Return or Enter pressed while the bar has the keyboard, go to the callbacks given at
 * construction. Each button reports the pointer entering and leaving, which keeps the view's
 * record of the hovered button.
 */
#include "scroll/ScrollCaptureFloatingBarView.h"

#include "capture/OverlayStyle.h"
#include "core/OverlayGlyphs.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace style = ScrollCaptureStyle;

namespace {

// The side of the square glyph box, shared by sizeHint and paintEvent.
constexpr int glyphSize = 14;

// A flat button: a glyph and an optional title, with a soft ground while the
// pointer is over it.
class BarButton : public QAbstractButton
{
public:
    using Glyph = std::function<void(QPainter &, const QRectF &)>;

    // `glyph` paints into the glyph box it is given. `hovered` is called with true on enter and
    // false on leave, and must be callable, since both events call it unchecked.
    BarButton(const QString &title, Glyph glyph, std::function<void(bool)> hovered, QWidget *parent)
        : QAbstractButton(parent)
        , m_glyph(std::move(glyph))
        , m_hovered(std::move(hovered))
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The only title-less button here is Cancel, so it gets that name.
        setAccessibleName(title.isEmpty() ? QStringLiteral("Cancel") : title);
    }

    QSize sizeHint() const override
    {
        // Width is 14 padding, the glyph, a 6 px gap plus the text if titled, then 14 padding.
        // Height is 8 + max(glyph, line height) + 8. With no title the width is 42; with a 16 px
        // line the height is 32.
        const int titleWidth = text().isEmpty() ? 0 : 6 + QFontMetrics(font()).horizontalAdvance(text());
        return {14 + glyphSize + titleWidth + 14, 8 + std::max(glyphSize, QFontMetrics(font()).height()) + 8};
    }

    bool isHovered() const { return m_isHovered; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_isHovered = true;
        m_hovered(true);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_isHovered = false;
        m_hovered(false);
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_isHovered) {
            QPainterPath ground;
            ground.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(ground, style::hex("1A1D24", 0.3));
        }
        // 14 px from the left and centred vertically, matching the padding sizeHint assumes.
        const QRectF glyph(14, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        m_glyph(painter, glyph);
        if (!text().isEmpty()) {
            painter.setFont(font());
            painter.setPen(style::lightGrey());
            // The text fills the space from 6 px past the glyph to 14 px before the right edge.
            painter.drawText(QRectF(glyph.right() + 6, 0, width() - glyph.right() - 6 - 14, height()),
                Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    }

private:
    Glyph m_glyph;
    std::function<void(bool)> m_hovered;
    bool m_isHovered = false;
};

class Separator : public QWidget
{
public:
    explicit Separator(QWidget *parent)
        : QWidget(parent)
    {
        // A 1 x 24 vertical line between the two buttons.
        setFixedSize(1, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), style::cardOutline()); }
};

} // namespace

ScrollCaptureFloatingBarView::ScrollCaptureFloatingBarView(
    std::function<void()> onDone, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_onDone(onDone)
    , m_onCancel(onCancel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Makes one hover callback per button. A leave clears the record only if that button is the
    // one recorded, so a late leave from one button does not wipe an enter into the other.
    auto hover = [this](ButtonType type) {
        return [this, type](bool inside) {
            if (inside)
                setHovered(type);
            else if (m_hoveredButton == type)
                setHovered(std::nullopt);
        };
    };
    auto *done = new BarButton(
        QStringLiteral("Done"),
        [](QPainter &painter, const QRectF &box) { style::drawCheckmark(painter, box, style::hex("22C55E")); },
        hover(ButtonType::done), this);
    done->setFont(OverlayStyle::font(12, QFont::Medium));
    auto *cancel = new BarButton(
        QString(), [](QPainter &painter, const QRectF &box) { OverlayGlyphs::drawCross(painter, box, style::hex("737373")); },
        hover(ButtonType::cancel), this);
    m_doneButton = done;
    m_cancelButton = cancel;
    // The callbacks are captured by value; an empty one makes the click do nothing.
    connect(done, &QAbstractButton::clicked, this, [onDone] {
        if (onDone)
            onDone();
    });
    connect(cancel, &QAbstractButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(done, 0, Qt::AlignVCenter);
    row->addWidget(new Separator(this), 0, Qt::AlignVCenter);
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    // SetFixedSize pins the view to its layout's size hint, so the sizes that barSize and the
    // control panel measure are the sizes the view takes.
    row->setSizeConstraint(QLayout::SetFixedSize);
}

void ScrollCaptureFloatingBarView::setHovered(std::optional<ButtonType> button)
{
    m_hoveredButton = button;
}

void ScrollCaptureFloatingBarView::keyPressEvent(QKeyEvent *event)
{
    // The controller holds Escape and Return for the whole desktop; this is
    // for when another program holds them and the bar has the keyboard.
    if (event->key() == Qt::Key_Escape && m_onCancel) {
        m_onCancel();
        return;
    }
    // Return and keypad Enter both finish. With no matching callback, the key falls through to the
    // base class below.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_onDone) {
        m_onDone();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScrollCaptureFloatingBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // Inset by half a pixel so the 1 px outline lands on pixel centres inside the widget.
    ground.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(ground, style::card());
    painter.setPen(QPen(style::cardOutline(), 1));
    painter.drawPath(ground);
}

} // namespace framelark
