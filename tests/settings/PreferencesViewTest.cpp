#include "PreferencesFixture.h"

#include "support/TestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

QStringList tabLabels(const PreferencesView &window)
{
    QStringList labels;
    for (int i = 0; i < window.count(); ++i)
        labels << window.tabText(i);
    return labels;
}

} // namespace

TEST(PreferencesView, EightTabsInOrderInAFixedWindow)
{
    PreferencesFixture f;
    auto window = f.window({[] { return new QLabel("ocr"); }, [] { return new QLabel("history"); }});
    EXPECT_EQ(tabLabels(*window),
        QStringList({"General", "After Capture", "Background", "Editor", "OCR", "Export", "History", "About"}));
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->size(), QSize(500, 460));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->currentIndex(), 0);
    EXPECT_EQ(window->page("OCR")->property("text").toString(), "ocr");

    // Without the pages from outside their tabs are left out.
    auto bare = f.window();
    EXPECT_EQ(tabLabels(*bare),
        QStringList({"General", "After Capture", "Background", "Editor", "Export", "About"}));
}

TEST(PreferencesView, PicturesOfEveryTabOnALightAndADarkDesktop)
{
    PreferencesFixture f;
    f.pictures.pictures = {{"DP-1", shotPath("missing-wallpaper.png")}};
    f.settings->setDefaultBackgroundType("gradient");
    f.settings->setDefaultFormat(ImageFormat::jpeg);
    f.settings->setDefaultShadowEnabled(true);
    f.settings->setDefaultShadowOpacity(0.35f);
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        auto window = f.window({{}, [] { return new QLabel("history"); }});
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        for (int i = 0; i < window->count(); ++i) {
            window->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QString name = window->tabText(i).toLower().replace(' ', '-');
            EXPECT_TRUE(window->grab().save(shotPath(QStringLiteral("preferences-%1-%2.png")
                                                         .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")))));
        }
    }
    Theme::light();
}
