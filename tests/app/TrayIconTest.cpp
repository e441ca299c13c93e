#include "app/TrayIcon.h"

#include "support/IconTheme.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// The share of the icon's pixels that stand out from the panel behind it.
double visibleShare(const QIcon &icon, int size, QColor panel)
{
    QImage shown(size, size, QImage::Format_RGB32);
    shown.fill(panel);
    {
        QPainter painter(&shown);
        icon.paint(&painter, shown.rect());
    }
    int standing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::abs(shown.pixelColor(x, y).lightness() - panel.lightness()) > 80)
                ++standing;
    return double(standing) / (size * size);
}

} // namespace

// Drawn by the program, the icon stands out on a light panel as on a dark
// one, at every tray size.
TEST(TrayIcon, theDrawnIconShowsOnLightAndDarkPanels)
{
    const QIcon icon = TrayIcon::drawnIcon();
    QImage sheet(2 * 4 * 40, 40, QImage::Format_RGB32);
    QPainter sheetPainter(&sheet);
    int column = 0;
    for (const QColor panel :
        {QColor(0xdc, 0xda, 0xd5), QColor(0xff, 0xff, 0xff), QColor(0x2b, 0x2b, 0x2b), QColor(0x00, 0x00, 0x00)}) {
        for (int size : {16, 22, 24, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 px on %2").arg(size).arg(panel.name()).toStdString());
            EXPECT_GT(visibleShare(icon, size, panel), 0.12);
        }
        for (int size : {22, 32}) {
            sheetPainter.fillRect(QRect(column * 40, 0, 40, 40), panel);
            icon.paint(&sheetPainter, QRect(column * 40 + (40 - size) / 2, (40 - size) / 2, size, size));
            ++column;
        }
    }
    sheetPainter.end();
    const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", test::testTempDir());
    sheet.scaled(sheet.size() * 4).save(QDir(dir).filePath(QStringLiteral("tray-icons.png")));
}

// The program's own icon where the desktop's icon theme has it (installed
// with the program), else the theme's screenshot icon, else the program's
// own drawing.
TEST(TrayIcon, comesFromTheIconThemeWhereItHasOne)
{
    const struct {
        QList<std::pair<QString, QColor>> icons;
        QString expected; // empty: drawn
        QColor colour;
    } cases[] = {
        {{{"framelark", Qt::blue}, {"accessories-screenshot", Qt::magenta}}, "framelark", Qt::blue},
        {{{"accessories-screenshot", Qt::magenta}, {"camera-photo", Qt::green}}, "accessories-screenshot", Qt::magenta},
        {{}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        test::IconTheme theme(QStringLiteral("Desk"), c.icons);
        const QIcon icon = TrayIcon::icon();
        EXPECT_EQ(icon.name().toStdString(), c.expected.toStdString());
        ASSERT_FALSE(icon.pixmap(22).isNull());
        if (c.colour.isValid()) {
            EXPECT_EQ(icon.pixmap(22).toImage().pixelColor(11, 11), c.colour);
        }
    }
}
