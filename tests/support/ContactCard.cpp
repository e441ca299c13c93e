/*
 * Draws a fixed contact-table card in a light or dark palette and records where each drawn cell's
 * ink lies and whether it holds personal details, so tests can check what covers which pixels. The
 * photo is built from seeded noise plus a few ellipses, so every run produces the same pixels.
 */
#include "support/ContactCard.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace framelark::test {

namespace {

// A portrait as a photo shows one: a face and shoulders on a background of
// fine, soft detail (foliage, a wall), the same on every run.
void drawPhoto(QPainter &painter, const QRect &area)
{
    // Two octaves of value noise, as a browser draws a turbulence filter.
    QImage coarse(area.width() / 4, area.height() / 4, QImage::Format_RGB32);
    QImage fine(area.width() / 2, area.height() / 2, QImage::Format_ARGB32);
    // The fixed seed keeps the noise, and so the photo, identical on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < coarse.height(); ++y) {
        for (int x = 0; x < coarse.width(); ++x) {
            const int grey = 40 + int(random.bounded(170));
            // Green is raised by 12 and capped at 255, so even the brightest grey stays in range.
            coarse.setPixel(x, y, qRgb(grey, std::min(255, grey + 12), grey));
        }
    }
    for (int y = 0; y < fine.height(); ++y) {
        for (int x = 0; x < fine.width(); ++x) {
            const int grey = int(random.bounded(256));
            // The fine layer is translucent, so it softens the coarse one drawn beneath it rather
            // than hiding it.
            fine.setPixel(x, y, qRgba(grey, grey, grey, 110));
        }
    }
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both layers are scaled up to fill the area, the coarse one by four and the fine one by two,
    // and smooth scaling blurs their cells.
    painter.drawImage(area, coarse);
    painter.drawImage(area, fine);
    const QPointF centre = QRectF(area).center();
    // Shapes are laid out in hundredths of the photo's width: for the 100 px photo one unit is 1
    // px, so the head is a 20 px circle 40 px below the top.
    const double unit = area.width() / 100.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x35, 0x5e, 0x3b));
    // The shoulders' circle is centred 30 units below the bottom edge, so only its top shows
    // inside the clip.
    painter.drawEllipse(QPointF(centre.x(), area.bottom() + 30 * unit), 40 * unit, 40 * unit);
    painter.setBrush(QColor(0xe0, 0xb4, 0x8f));
    painter.drawEllipse(QPointF(centre.x(), area.top() + 40 * unit), 20 * unit, 20 * unit);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.drawEllipse(QPointF(centre.x() - 7 * unit, area.top() + 40 * unit), 2 * unit, 2 * unit);
    painter.drawEllipse(QPointF(centre.x() + 7 * unit, area.top() + 40 * unit), 2 * unit, 2 * unit);
    painter.restore();
}

} // namespace

ContactCard ContactCard::render(TextFixture::Theme theme)
{
    const bool dark = theme == TextFixture::Theme::dark;
    const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(0xf3, 0xf4, 0xf6);
    const QColor card = dark ? QColor(0x2b, 0x2d, 0x31) : Qt::white;
    const QColor border = dark ? QColor(0x44, 0x47, 0x4d) : QColor(0xd8, 0xdb, 0xe0);
    const QColor text = dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x21, 0x24);
    const QColor muted = dark ? QColor(0xa0, 0xa4, 0xaa) : QColor(0x5f, 0x63, 0x68);

    ContactCard made;
    made.image = QImage(760, 200, QImage::Format_RGB32);
    made.image.fill(page);
    made.photo = QRect(41, 41, 100, 100);
    QPainter painter(&made.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border);
    painter.setBrush(card);
    // The half-pixel offset puts the 1 px border on pixel centres, so antialiasing leaves it
    // sharp.
    painter.drawRoundedRect(QRectF(24.5, 24.5, 650, 150), 8, 8);
    drawPhoto(painter, made.photo);

    const auto draw = [&](const QString &cell, int x, int baseline, int pixelSize, bool bold, const QColor &colour,
                          bool personal) {
        QFont font(TextFixture::fontFamily());
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(x, baseline, cell);
        // Measuring against the image keeps the metrics the same as the drawing's, and the box is
        // moved from the baseline origin to where the cell was drawn.
        const QRect ink = QFontMetrics(font, &made.image).tightBoundingRect(cell).translated(x, baseline);
        made.cells.append({cell, ink, personal});
    };
    draw(QStringLiteral("Team contacts"), 157, 54, 14, true, text, false);
    const int columns[] = {158, 241, 399};
    const char *const header[] = {"Name", "E-mail", "Phone"};
    for (int c = 0; c < 3; ++c)
        draw(QString::fromLatin1(header[c]), columns[c], 77, 11, true, muted, false);
    const char *const rows[][3] = {
        {"Jane Doe", "jane.doe@example.com", "+1 201-555-0123"},
        {"Marc Dubois", "marc.dubois@mailbox.org", "+33 1 42 68 53 00"},
        {"Anna Keller", "anna.keller@firma.de", "+49 30 12345678"},
        {"Luca Bianchi", "luca.bianchi@azienda.it", "+39 06 1234 5678"},
    };
    // Rows sit 17 px apart from baseline 94, so the fourth row lands on baseline 145; only columns
    // after the first hold personal details.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            draw(QString::fromLatin1(rows[r][c]), columns[c], 94 + 17 * r, 11, false, text, c > 0);
    }
    return made;
}

} // namespace framelark::test
