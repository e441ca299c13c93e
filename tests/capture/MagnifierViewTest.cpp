#include "capture/MagnifierView.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(MagnifierViewTest, SitsAboveRightOfThePointerAndSwitchesSidesAtTheEdges)
{
    const QRectF bounds(0, 0, 1440, 900);
    const QSizeF size(120, 160);
    const struct {
        QPointF pointer;
        QPointF expected;
    } cases[] = {
        {{500, 500}, {530, 310}},
        // Near the bottom-left corner: above and to the right.
        {{10, 890}, {40, 700}},
        // Near the top-right corner: left of and below the pointer.
        {{1400, 50}, {1250, 80}},
        // Near the bottom-right corner: left of and above it.
        {{1400, 880}, {1250, 690}},
        // Near the top: below the pointer.
        {{700, 150}, {730, 180}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MagnifierView::placement(c.pointer, bounds, size), c.expected)
            << c.pointer.x() << "," << c.pointer.y();

    // Too close to the top for above and to the bottom for below: kept 10
    // inside the bottom edge.
    EXPECT_EQ(MagnifierView::placement({700, 150}, QRectF(0, 0, 1440, 300), size), QPointF(730, 130));

    // Both switches in a bounds too small to hold it anywhere: the left edge
    // wins, 10 inside.
    EXPECT_EQ(MagnifierView::placement({50, 50}, QRectF(0, 0, 160, 900), size).x(), 10);
}

TEST(MagnifierViewTest, SampleWindowStaysOnThePicture)
{
    const QSize picture(100, 80);
    const struct {
        QPoint pixel;
        QRect expected;
    } cases[] = {
        {{50, 40}, {47, 37, 6, 6}},
        {{0, 0}, {0, 0, 6, 6}},
        {{98, 40}, {95, 37, 5, 6}},
        {{99, 79}, {96, 76, 4, 4}},
        {{100, 40}, {97, 37, 3, 6}},
        {{103, 40}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MagnifierView::sampleWindow(c.pixel, picture, 6.0), c.expected) << c.pixel.x() << "," << c.pixel.y();
}

TEST(MagnifierViewTest, ReadsTheRealColourOfTheNativePixel)
{
    // A 2x picture: logical (10, 5) is native (20, 10).
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixelColor(20, 10, QColor(30, 144, 255));
    picture.setPixelColor(21, 10, QColor(255, 0, 0));
    picture.setDevicePixelRatio(2);

    MagnifierView view;
    EXPECT_FALSE(view.colorHexAtCursor());
    view.setSourceImage(picture);
    view.setCursorPosition({10.2, 5.4});
    EXPECT_EQ(view.samplePixel(), QPoint(20, 10));
    EXPECT_EQ(view.colorHexAtCursor(), QStringLiteral("#1E90FF"));
    view.setCursorPosition({10.5, 5});
    EXPECT_EQ(view.colorHexAtCursor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(view.coordinateText(), QStringLiteral("(10, 5)"));
    view.setCursorPosition({100, 20});
    EXPECT_FALSE(view.colorHexAtCursor());
    view.setCursorPosition({-0.5, 3});
    EXPECT_FALSE(view.colorHexAtCursor());
}

TEST(MagnifierViewTest, SwatchColourFromHexText)
{
    EXPECT_EQ(MagnifierView::swatchColor(QStringLiteral("#1E90FF")), QColor(30, 144, 255));
    EXPECT_EQ(MagnifierView::swatchColor(QStringLiteral("##1e90ff#")), QColor(30, 144, 255));
    EXPECT_EQ(MagnifierView::swatchColor(QStringLiteral("1E90FF")), QColor(30, 144, 255));
    EXPECT_FALSE(MagnifierView::swatchColor(QStringLiteral("#1E90F")));
    EXPECT_FALSE(MagnifierView::swatchColor(QStringLiteral("#1E90FF0")));
    // Reading stops at the first non-digit; what came before counts.
    EXPECT_EQ(MagnifierView::swatchColor(QStringLiteral("#12G456")), QColor(0, 0, 0x12));
}

TEST(MagnifierViewTest, WithoutPictureTheReadoutIsBlack)
{
    MagnifierView view;
    view.setCursorPosition({512.9, 384.2});
    EXPECT_EQ(view.coordinateText(), QStringLiteral("(512, 384)"));
    EXPECT_TRUE(view.sampleWindow().isEmpty());
    const QImage drawn = view.grab().toImage();
    // Swatch middle: black "#000000" swatch drawn over the dark strip.
    EXPECT_EQ(drawn.pixelColor(20, 140), QColor(0, 0, 0));
}
