/*
 * Lays text out on a fixed 72-dpi device so that point sizes equal pixels. The constructor builds
 * a QTextLayout in the system font, wraps lines at the container width and records the size, and
 * draw later paints that layout at an origin. font, lineHeight and the constructor share one font
 * and device, so measuring and drawing agree.
 */
#include "editor/model/TextLayout.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace framelark {

namespace {

// A device of 72 dots per inch and nothing else: laying out for it makes a
// font of n points exactly n pixels high, independent of the screens.
class PointDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(10000 * 25.4 / 72);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        default:
            return 0;
        }
    }
};

constexpr double defaultContainerWidth = 800;
constexpr double minimumWidth = 100;
constexpr double minimumLineHeight = 30;

} // namespace

QFont TextLayout::font(double fontSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A zero or negative size becomes 1 point.
    font.setPointSizeF(fontSize > 0 ? fontSize : 1);
    return font;
}

const QPaintDevice *TextLayout::metricsDevice()
{
    // One device serves every layout and is created on first use.
    static const PointDevice device;
    return &device;
}

double TextLayout::lineHeight(double fontSize)
{
    const QFontMetricsF metrics(font(fontSize), metricsDevice());
    // The height is never below 30, so a tiny font still gives a usable line.
    return std::max(metrics.ascent() + metrics.descent(), minimumLineHeight);
}

TextLayout::TextLayout(const QString &text, double fontSize, TextAlignment alignment, std::optional<double> maxWidth)
{
    const double lineHeight = TextLayout::lineHeight(fontSize);
    // Text without a maximum width wraps at 800; a maximum below 1 is raised to 1.
    m_containerWidth = std::max(maxWidth.value_or(defaultContainerWidth), 1.0);

    // Line breaks inside a layout are line separators, not newlines.
    QString content = text;
    content.replace(u'\n', QChar::LineSeparator);
    content.replace(u'\r', QChar::LineSeparator);

    // The layout is kept as a member because draw paints this same layout later.
    m_layout = std::make_unique<QTextLayout>(content, font(fontSize), metricsDevice());
    QTextOption option(toQtAlignment(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);

    double y = 0;
    double widest = 0;
    m_layout->beginLayout();
    // Each line gets the full container width and is stacked below the previous one; widest tracks
    // the largest natural width, rounded up.
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(m_containerWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, std::ceil(line.naturalTextWidth()));
    }
    m_layout->endLayout();

    // Empty text still takes the minimum width and one line height.
    if (text.isEmpty()) {
        m_size = {minimumWidth, lineHeight};
        return;
    }
    // The widest line is capped at the container width and then raised to at least 100, so a
    // 40-wide word gives 100. The height is at least one line.
    m_size = {std::max(std::min(m_containerWidth, widest), minimumWidth), std::max(std::ceil(y), lineHeight)};
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout &&) noexcept = default;
TextLayout &TextLayout::operator=(TextLayout &&) noexcept = default;

void TextLayout::draw(QPainter &painter, Point origin) const
{
    m_layout->draw(&painter, origin.toQPointF());
}

} // namespace framelark
