#include "settings/AboutSettingsView.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace framelark;

TEST(AboutSettingsView, ShowsNameVersionAndTagline)
{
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
