/*
 * Checks how text annotations are measured and laid out. TextAnnotation::textLayoutSize and
 * TextLayout give the size of the text alone. boundingRect adds the style's padding around it,
 * unless a user width, a user height or a stored size overrides a side. The tests pin the minimum
 * box, wrapping inside a container and the scaling of width with font size. They also check that
 * drawn ink stays inside the measured box for every alignment, and the equality of styles,
 * annotations and text interaction modes.
 */
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextInteractionMode.h"
#include "editor/model/TextLayout.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// The string is long enough to pass 800 points at 20 points, so a measure with no width given must
// wrap it.
const QString longLine = QStringLiteral(
    "A long single line of text that keeps going well past the width of any ordinary box, so that it has to be "
    "wrapped onto more than one line when it is laid out in the editor's default container of eight hundred points");

// Builds a default-styled annotation at (30, 40), so every bounding rect built from it starts
// there.
TextAnnotation textBox(const QString &text)
{
    TextAnnotation t;
    t.text = text;
    t.position = {30, 40};
    return t;
}

// Measures with center alignment. With maxWidth left as nullopt, the tests below expect wrapping
// within 800 points.
Size measure(const QString &text, std::optional<double> maxWidth, double fontSize = 20)
{
    return TextAnnotation::textLayoutSize(text, fontSize, TextAlignment::center, maxWidth);
}

} // namespace

TEST(TextAnnotationTest, EmptyTextMeasuresOneMinimumLine)
{
    // The system font's line at 20 points is lower than the 30-point floor.
    EXPECT_EQ(TextLayout::lineHeight(20), 30);
    EXPECT_EQ(measure(QString(), std::nullopt), (Size {100, 30}));
    // The box is the 100 x 30 minimum text size plus the default 8-point padding on each side: 100
    // + 16 = 116 wide and 30 + 16 = 46 high.
    EXPECT_EQ(textBox(QString()).boundingRect(), (Rect {30, 40, 116, 46}));
}

TEST(TextAnnotationTest, MeasuredWidthStaysWithinMinimumAndContainer)
{
    // Short text is widened to the 100-point minimum width, and one line gives the 30-point
    // minimum height.
    EXPECT_EQ(measure(QStringLiteral("Hi"), std::nullopt), (Size {100, 30}));

    const Size wrapped = measure(longLine, std::nullopt);
    EXPECT_LE(wrapped.width, 800);
    EXPECT_GT(wrapped.width, 400);
    EXPECT_GT(wrapped.height, 30);
    // Measured sizes come out rounded up to whole points.
    EXPECT_EQ(wrapped.width, std::ceil(wrapped.width));
    EXPECT_EQ(wrapped.height, std::ceil(wrapped.height));

    // A zero or negative maxWidth does not shrink the width below the 100-point minimum. The text
    // still wraps, so the height grows past one line.
    for (double width : {0.0, -20.0}) {
        const Size narrow = measure(QStringLiteral("narrow text"), width);
        EXPECT_EQ(narrow.width, 100) << width;
        EXPECT_GT(narrow.height, 30) << width; // one glyph per line in a 1-point container
    }
}

TEST(TextAnnotationTest, LinesAndFontSizeAddUp)
{
    const Size one = measure(QStringLiteral("line"), std::nullopt, 40);
    const Size three = measure(QStringLiteral("line\nline\nline"), std::nullopt, 40);
    // Each measured height is rounded up, so three lines may fall short of three single-line
    // heights by up to 3 points.
    EXPECT_GE(three.height, 3 * one.height - 3);
    // All three lines are the same word, so the widest line and the width are unchanged.
    EXPECT_EQ(three.width, one.width);

    // One point is one image pixel: twice the size is twice as wide.
    const QString word = QStringLiteral("MMMMMMMMMMMMMMMMMM");
    const double small = measure(word, std::nullopt, 20).width;
    const double large = measure(word, std::nullopt, 40).width;
    EXPECT_GT(small, 100);
    // Four points of slack allow for the rounding of each width.
    EXPECT_NEAR(large, 2 * small, 4);
}

TEST(TextAnnotationTest, UserWidthWrapsInsideThePadding)
{
    TextAnnotation t = textBox(longLine);
    t.userWidth = 300;
    const Rect box = t.boundingRect();
    // 300 minus 8 points of padding on both sides leaves 284 points for the text itself.
    const Size inner = measure(longLine, 284);
    EXPECT_EQ(box.width, 300);
    // The height is the text's wrapped height at 284 plus 16 for top and bottom padding.
    EXPECT_EQ(box.height, inner.height + 16);
    EXPECT_LE(inner.width, 284);
    EXPECT_GT(inner.height, measure(longLine, std::nullopt).height);

    // With a user width set, even one character keeps the box 300 wide, and the height falls back
    // to one line: 30 + 16 = 46.
    t.text = QStringLiteral("x");
    EXPECT_EQ(t.boundingRect().width, 300);
    EXPECT_EQ(t.boundingRect().height, 46);
}

TEST(TextAnnotationTest, UserHeightAndStoredSizeWin)
{
    TextAnnotation measured = textBox(longLine);
    TextAnnotation stored = textBox(longLine);
    // A stored size is used as it is and is not remeasured when the text changes afterwards.
    stored.size = Size {222, 111};
    TextAnnotation wide = textBox(longLine);
    wide.userWidth = 150;

    EXPECT_EQ(stored.boundingRect(), (Rect {30, 40, 222, 111}));
    stored.text = QStringLiteral("something else entirely");
    EXPECT_EQ(stored.boundingRect(), (Rect {30, 40, 222, 111}));

    // userHeight overrides the height in all three cases, while the width still comes from
    // measurement, the stored size or the user width.
    for (TextAnnotation *t : {&measured, &stored, &wide}) {
        t->userHeight = 50;
        EXPECT_EQ(t->boundingRect().height, 50);
    }
    EXPECT_EQ(stored.boundingRect().width, 222);
    EXPECT_EQ(wide.boundingRect().width, 150);
}

TEST(TextAnnotationTest, DrawnTextStaysInsideTheMeasuredBox)
{
    for (TextAlignment alignment : {TextAlignment::left, TextAlignment::center, TextAlignment::right}) {
        TextAnnotation t = textBox(QStringLiteral("Wrapped words of several sizes\nand a second paragraph"));
        t.position = {0, 0};
        t.style.alignment = alignment;
        t.userWidth = 180;
        const Rect box = t.boundingRect();
        const double p = t.style.padding;

        // Forty spare pixels on each axis let ink that spills past the box still land in the
        // image, where the scan below catches it.
        QImage image(int(box.width) + 40, int(box.height) + 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            // Lays the text out at the box width minus both paddings, as boundingRect does, and
            // draws it offset by the padding.
            const TextLayout layout(t.text, t.style.fontSize, alignment, box.width - 2 * p);
            layout.draw(painter, {p, p});
        }
        // Scans every pixel for the rightmost and lowest one with any alpha; -1 means nothing was
        // drawn.
        int inkRight = -1, inkBottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    inkRight = std::max(inkRight, x);
                    inkBottom = std::max(inkBottom, y);
                }
            }
        }
        ASSERT_GE(inkRight, 0) << "nothing drawn";
        // Ink must end before the right padding begins, with one pixel of slack.
        EXPECT_LT(inkRight, box.width - p + 1) << int(alignment);
        EXPECT_LT(inkBottom, box.height) << int(alignment);
    }
}

TEST(TextAnnotationTest, StyleDefaultsAndEquality)
{
    EXPECT_EQ(TextStyleProperties::defaultStyle(),
        (TextStyleProperties {20.0, Color::plainRed(), TextAlignment::center, 8.0, std::nullopt}));
    TextStyleProperties style = TextStyleProperties::defaultStyle();
    style.textColor = Color::systemRed();
    EXPECT_NE(style, TextStyleProperties::defaultStyle());
    style = TextStyleProperties::defaultStyle();
    style.backgroundColor = Color::white();
    EXPECT_NE(style, TextStyleProperties::defaultStyle());

    const TextAnnotation a = textBox(QStringLiteral("a"));
    TextAnnotation b = a;
    EXPECT_EQ(a, b);
    // A userWidth of 0.0 is not equal to no user width at all.
    b.userWidth = 0.0;
    EXPECT_NE(a, b);
    b = a;
    // The text comparison is case sensitive.
    b.text = QStringLiteral("A");
    EXPECT_NE(a, b);
}

TEST(TextAnnotationTest, InteractionModes)
{
    const TextAnnotation t = textBox(QStringLiteral("a"));
    EXPECT_EQ(TextInteractionMode::idle(), TextInteractionMode::idle());
    EXPECT_EQ(TextInteractionMode::selected(), TextInteractionMode::selected());
    EXPECT_NE(TextInteractionMode::idle(), TextInteractionMode::selected());
    EXPECT_NE(TextInteractionMode::editing(QStringLiteral("a")), TextInteractionMode::editing(QStringLiteral("b")));
    EXPECT_EQ(TextInteractionMode::resizing(TextResizeHandle::left, {1, 2}, t, QStringLiteral("a")),
        TextInteractionMode::resizing(TextResizeHandle::left, {1, 2}, t, QStringLiteral("a")));
    EXPECT_NE(TextInteractionMode::resizing(TextResizeHandle::left, {1, 2}, t, QStringLiteral("a")),
        TextInteractionMode::resizing(TextResizeHandle::right, {1, 2}, t, QStringLiteral("a")));
    EXPECT_NE(TextInteractionMode::moving({1, 2}, t), TextInteractionMode::moving({1, 3}, t));
}

TEST(TextAnnotationTest, FieldsInDeclaredOrder)
{
    const QUuid id = QUuid::createUuid();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Aggregate order is id, position, text, style, createdAt, size, userWidth, userHeight. The
    // checks below pin that order.
    const TextAnnotation t {id, {1, 2}, QStringLiteral("hi"), {}, when, Size {3, 4}, 5.0, 6.0};
    EXPECT_EQ(t.position, (Point {1, 2}));
    EXPECT_EQ(t.createdAt, when);
    EXPECT_EQ(t.size, (Size {3, 4}));
    EXPECT_EQ(t.userWidth, 5.0);
    EXPECT_EQ(t.userHeight, 6.0);
}
