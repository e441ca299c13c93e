#pragma once

#include "core/Geometry.h"
#include "editor/model/TextAlignment.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace framelark {

// Text laid out the one way the editor measures and draws it: the system font
// at the given size, where one point is one image pixel whatever the screen,
// word wrapping inside a container of the maximum width (800 when there is
// none, at least 1), no padding at the line ends.
//
// The box of a text annotation is measured with this layout and the text is
// drawn from it, so the drawn glyphs always fit the measured box. To draw a
// box, lay out its text with the box's inner width (its width less twice the
// padding) and draw it at the inner top-left corner.
class TextLayout
{
public:
    TextLayout(const QString &text, double fontSize, TextAlignment alignment, std::optional<double> maxWidth);
    ~TextLayout();
    TextLayout(TextLayout &&) noexcept;
    TextLayout &operator=(TextLayout &&) noexcept;

    // The measured size: the widest line (whole points) within the container
    // width but at least 100, and the height of all lines (whole points) but at
    // least one line of at least 30. Empty text measures 100 wide, one line high.
    Size size() const { return m_size; }
    double containerWidth() const { return m_containerWidth; }

    // Draws the lines with their top-left corner at `origin`, in the painter's
    // pen colour.
    void draw(QPainter &painter, Point origin) const;

    // The system font at `fontSize` points, and the 72 dpi device its metrics
    // are taken for (one point per pixel).
    static QFont font(double fontSize);
    static const QPaintDevice *metricsDevice();

    // The height of one line: the font's ascent plus descent, at least 30.
    static double lineHeight(double fontSize);

private:
    std::unique_ptr<QTextLayout> m_layout;
    double m_containerWidth = 0;
    Size m_size;
};

} // namespace framelark
