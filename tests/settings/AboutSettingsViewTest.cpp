/*
 * Checks the About page: the version line, which falls back to "Version 1.0" when the application
 * has no version, the three texts it shows, and its picture, which is the themed program icon when
 * the icon theme has one and the viewfinder symbol otherwise.
 */
#include "settings/AboutSettingsView.h"

#include "settings/SymbolView.h"
#include "support/IconTheme.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace framelark;

TEST(AboutSettingsView, ShowsNameVersionAndTagline)
{
    // The application version is process-wide, so it is saved first and put back at the end for
    // the tests that follow.
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion({});
    EXPECT_EQ(AboutSettingsView::versionText(), "Version 1.0");
    QCoreApplication::setApplicationVersion("2.3.4");

    AboutSettingsView page;
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    EXPECT_EQ(texts, QStringList({"Framelark", "Version 2.3.4", "Fast, lightweight screenshot tool for Linux"}));
    QCoreApplication::setApplicationVersion(saved);
}

// The page shows the program's icon where the icon theme has it (installed
// with the program), and the viewfinder symbol where it has not.
TEST(AboutSettingsView, ShowsTheInstalledIconWhereTheThemeHasIt)
{
    {
        // The inner block ends this theme before the next one is made, so the second page sees
        // only the second theme.
        test::IconTheme theme(QStringLiteral("Desk"), {{QStringLiteral("framelark"), Qt::blue}});
        AboutSettingsView page;
        const auto *icon = page.findChild<QLabel *>(QStringLiteral("applicationIcon"));
        ASSERT_TRUE(icon);
        const QImage shown = icon->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
        EXPECT_FALSE(page.findChild<SymbolView *>());
    }
    test::IconTheme theme(QStringLiteral("Bare"), {{QStringLiteral("accessories-screenshot"), Qt::magenta}});
    AboutSettingsView page;
    EXPECT_FALSE(page.findChild<QLabel *>(QStringLiteral("applicationIcon")));
    const auto *symbol = page.findChild<SymbolView *>();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->symbol(), Symbol::viewfinder);
}
