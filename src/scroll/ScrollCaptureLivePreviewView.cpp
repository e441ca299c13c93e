/*
 * Paints the live preview card from its view model: a header with an eye glyph and title, the
 * preview area holding the fitted picture and a progress marker, and a footer with the size text.
 * Any of the model's three signals schedules a repaint. previewArea, imageRect and markerRect hold
 * the card's geometry, and paintEvent draws with them.
 */
#include "scroll/ScrollCaptureLivePreviewView.h"

#include "capture/OverlayStyle.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace framelark {

namespace style = ScrollCaptureStyle;

namespace {

QFont footerFont()
{
    // The system's fixed-width font, at 9 px.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(9);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

ScrollCaptureLivePreviewView::ScrollCaptureLivePreviewView(
    ScrollCaptureLivePreviewViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Each change signal triggers a repaint. qOverload picks the argument-free update() slot.
    for (auto signal : {&ScrollCaptureLivePreviewViewModel::previewImageChanged,
             &ScrollCaptureLivePreviewViewModel::scrollProgressChanged,
             &ScrollCaptureLivePreviewViewModel::totalHeightChanged})
        connect(&m_viewModel, signal, this, qOverload<>(&QWidget::update));
}

QSize ScrollCaptureLivePreviewView::sizeHint() const
{
    // 200 x 480: the card's width by its header, area and footer.
    return {cardWidth, headerHeight + areaHeight + footerHeight};
}

QRectF ScrollCaptureLivePreviewView::previewArea() const
{
    // The area starts below the 40 px header: (0, 40, 200, 400).
    return {0, double(headerHeight), double(cardWidth), double(areaHeight)};
}

QRectF ScrollCaptureLivePreviewView::imageRect() const
{
    const QImage image = m_viewModel.previewImage();
    const QRectF area = previewArea();
    // A missing or empty picture gives an empty rectangle.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    // The whole picture always shows: a tall one as a strip of the area's
    // full height in the middle, a wide one across the top.
    const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    // An 800 x 2400 picture scales to about 133.3 x 400, placed 33.3 from the left. An 800 x 200
    // picture scales to 200 x 50 at the area's top, y = 40.
    return {area.left() + (area.width() - fitted.width()) / 2, area.top(), fitted.width(), fitted.height()};
}

QRectF ScrollCaptureLivePreviewView::markerRect() const
{
    const QRectF area = previewArea();
    // The marker travels over the area's height minus its own 60 px. Progress 0 puts it at y = 40,
    // 0.5 at 210 and 1 at 380. It is inset 4 px on each side, so 192 wide. Progress is used as
    // given, with no clamping here.
    return {area.left() + 4, area.top() + (area.height() - markerHeight) * m_viewModel.scrollProgress(),
        area.width() - 8, double(markerHeight)};
}

QString ScrollCaptureLivePreviewView::sizeText() const
{
    return QStringLiteral("%1 \u00D7 %2")
        .arg(std::llround(std::trunc(m_viewModel.captureWidth())))
        .arg(std::llround(std::trunc(m_viewModel.totalHeight())));
}

void ScrollCaptureLivePreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is drawn at its fixed size, not at the widget's rect.
    const QRectF card(0, 0, cardWidth, headerHeight + areaHeight + footerHeight);
    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(outline, style::card());
    painter.save();
    // Clipping keeps the header, area and footer fills inside the rounded corners. It is undone
    // before the outline is drawn.
    painter.setClipPath(outline);

    // Header.
    const QRectF header(12, 0, card.width() - 24, headerHeight);
    style::drawEye(painter, QRectF(header.left(), header.center().y() - 7, 14, 14), style::hex("22D3EE"));
    painter.setFont(OverlayStyle::font(10, QFont::DemiBold));
    painter.setPen(style::lightGrey());
    painter.drawText(header.adjusted(14 + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Live Preview"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::cyan());
    painter.drawEllipse(QPointF(header.right() - 3, header.center().y()), 3, 3);
    // A 1 px divider along the header's bottom edge.
    painter.fillRect(QRectF(0, headerHeight - 1, card.width(), 1), style::hex("1E2028"));

    // Picture and marker.
    const QRectF area = previewArea();
    painter.fillRect(area, style::hex("0A0E14"));
    const QImage image = m_viewModel.previewImage();
    // Until the first picture arrives, a placeholder text shows instead of a picture and marker.
    if (image.isNull()) {
        painter.setFont(OverlayStyle::font(12, QFont::Normal));
        painter.setPen(style::hex("525252"));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Capturing..."));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), image);
        QPainterPath marker;
        marker.addRoundedRect(markerRect(), 3, 3);
        painter.fillPath(marker, style::cyan(0.08));
        painter.setPen(QPen(style::cyan(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(marker);
    }

    // Footer.
    const QRectF footer(12, headerHeight + areaHeight, card.width() - 24, footerHeight);
    // A 1 px divider along the footer's top edge.
    painter.fillRect(QRectF(0, footer.top(), card.width(), 1), style::hex("1E2028"));
    painter.setFont(footerFont());
    painter.setPen(style::hex("525252"));
    painter.drawText(footer, Qt::AlignVCenter | Qt::AlignLeft, sizeText());
    painter.drawText(footer, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("PNG"));
    painter.restore();

    // Drawn after restore() so the clip does not cut the outline.
    painter.setPen(QPen(style::cardOutline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace framelark
