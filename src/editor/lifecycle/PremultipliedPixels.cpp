/*
 * Chooses from the picture's format whether its pixels are read in place, premultiplied on each
 * read, or read from one converted copy. It then keeps the row pointer and size that at() uses.
 */
#include "editor/lifecycle/PremultipliedPixels.h"

namespace framelark {

PremultipliedPixels::PremultipliedPixels(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32: // alpha stored as 0xff
    case QImage::Format_ARGB32_Premultiplied:
        m_image = image;
        break;
    case QImage::Format_ARGB32:
        m_image = image;
        // ARGB32 is read in place; at() premultiplies each pixel as it reads it.
        m_premultiply = true;
        break;
    default:
        m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    }
    if (m_image.isNull())
        return;
    // m_bits points into m_image, which this object keeps, so the pointer stays valid as long as
    // the object does.
    m_bits = m_image.constBits();
    m_bytesPerLine = m_image.bytesPerLine();
    m_width = m_image.width();
    m_height = m_image.height();
}

} // namespace framelark
