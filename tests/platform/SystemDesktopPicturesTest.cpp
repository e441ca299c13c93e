#include "platform/SystemDesktopPictures.h"

#include "FakeTools.h"
#include "QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using namespace framelark;
using test::FakeTools;
using test::shellQuoted;

namespace {

// A typed empty optional, so table entries and EXPECT_EQ compare against the same
// std::optional<QString> type that the code returns.
std::optional<QString> none()
{
    return std::nullopt;
}

TEST(GVariantStringTest, ReadsWhatGsettingsPrints)
{
    const struct {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("'file:///usr/share/backgrounds/a.png'\n"),
            QStringLiteral("file:///usr/share/backgrounds/a.png")},
        {QStringLiteral("\"it's here.png\""), QStringLiteral("it's here.png")},
        {QStringLiteral("'a\\'b\\\\c'"), QStringLiteral("a'b\\c")},
        {QStringLiteral("'caf\\u00e9 \\U0001F600'"), QStringLiteral("café 😀")},
        {QStringLiteral("'Thư mục/ảnh.png'"), QStringLiteral("Thư mục/ảnh.png")},
        {QStringLiteral("@s 'typed'"), QStringLiteral("typed")},
        {QStringLiteral("''"), QString()},
        {QStringLiteral("@ms nothing"), none()},
        {QStringLiteral("'unterminated"), none()},
        {QStringLiteral("'a' 'b'"), none()},
        {QStringLiteral("plain"), none()},
        {QStringLiteral("'bad \\u12'"), none()},
        {QString(), none()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemDesktopPictures::parseGVariantString(c.text), c.expected) << c.text.toStdString();
}

TEST(GVariantStringTest, LocalPathsFromSettingLocations)
{
    // file: URIs are percent-decoded, localhost is accepted, and absolute paths are normalised
    // ("/home/me/../you" becomes "/home/you"). Other schemes, other hosts, relative paths and
    // empty text give none.
    const struct {
        QString location;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("file:///usr/share/a%20b.png"), QStringLiteral("/usr/share/a b.png")},
        {QStringLiteral("file://localhost/srv/x.jpg"), QStringLiteral("/srv/x.jpg")},
        {QStringLiteral("/home/me/../you/y.png"), QStringLiteral("/home/you/y.png")},
        {QStringLiteral("https://example.com/a.png"), none()},
        {QStringLiteral("file://otherhost/a.png"), none()},
        {QStringLiteral("relative/a.png"), none()},
        {QString(), none()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemDesktopPictures::localPath(c.location), c.expected) << c.location.toStdString();
}

class SystemDesktopPicturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = QDir(test::testTempDir()).filePath(QStringLiteral("pictures"));
        QDir().mkpath(dir);
        callLog = QDir(tools.folder()).filePath(QStringLiteral("calls.log"));
    }
    // The environment belongs to the whole process, so it must be cleared after each test.
    void TearDown() override { qunsetenv("XDG_CURRENT_DESKTOP"); }

    QString picture(const QString &name) const
    {
        const QString path = QDir(dir).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The contents do not matter; only the file's existence does, since a missing file reads
        // as no picture.
        file.write("picture");
        return path;
    }

    // A gsettings that answers the given "schema key" pairs with the given
    // texts, fails for everything else, and notes every call.
    void fakeGsettings(const QList<QPair<QString, QString>> &answers) const
    {
        // The script logs all of its arguments, then matches the second and third, the schema and
        // key, against the known pairs.
        QString body = QStringLiteral("echo \"$*\" >> %1\ncase \"$2 $3\" in\n").arg(shellQuoted(callLog));
        for (const auto &[key, answer] : answers)
            body += QStringLiteral("%1) printf '%s\\n' %2 ;;\n").arg(shellQuoted(key), shellQuoted(answer));
        // An unlisted key fails the way the tool does for a key it does not know.
        body += QStringLiteral("*) echo 'No such key' >&2; exit 1 ;;\nesac");
        tools.add(QStringLiteral("gsettings"), body);
    }

    QStringList calls() const
    {
        QFile log(callLog);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // No log file or an empty one both give an empty list, meaning no call was made.
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // FullyEncoded turns the space in "light day.png" into %20, which is how gsettings would hold
    // it.
    static QString uri(const QString &path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }
    // As gsettings prints a text: in single quotes, with quotes escaped.
    static QString quoted(QString text)
    {
        // Only single quotes are escaped; the paths used here contain no backslashes.
        text.replace(QStringLiteral("'"), QStringLiteral("\\'"));
        return QStringLiteral("'") + text + QStringLiteral("'");
    }

    // Only the stand-ins are on PATH: the machine's own tools stay out.
    FakeTools tools {FakeTools::Path::Only};
    // The number is the tool timeout in milliseconds, as the hanging-tool test's 200 and its "0.2
    // s" show.
    SystemDesktopPictures pictures {2000};
    QString dir;
    QString callLog;
};

TEST_F(SystemDesktopPicturesTest, GnomeShowsTheLightOrDarkPicture)
{
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const QString light = picture(QStringLiteral("light day.png"));
    const QString dark = picture(QStringLiteral("dark.png"));
    const QString scheme = QStringLiteral("org.gnome.desktop.interface color-scheme");
    const QString uriKey = QStringLiteral("org.gnome.desktop.background picture-uri");
    const QString darkKey = QStringLiteral("org.gnome.desktop.background picture-uri-dark");

    fakeGsettings(
        {{scheme, quoted(QStringLiteral("default"))}, {uriKey, quoted(uri(light))}, {darkKey, quoted(uri(dark))}});
    // color-scheme "default" picks picture-uri.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), light);

    fakeGsettings(
        {{scheme, quoted(QStringLiteral("prefer-dark"))}, {uriKey, quoted(uri(light))}, {darkKey, quoted(uri(dark))}});
    // prefer-dark picks picture-uri-dark.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), dark);

    // A dark picture that is gone, or an older GNOME without the key: the
    // light one.
    fakeGsettings({{scheme, quoted(QStringLiteral("prefer-dark"))}, {uriKey, quoted(uri(light))},
        {darkKey, quoted(uri(QDir(dir).filePath(QStringLiteral("gone.png"))))}});
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), light);
    fakeGsettings({{uriKey, quoted(uri(light))}});
    // With neither color-scheme nor the dark key answered, the light key alone is used.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), light);

    // A picture file that does not exist is no picture.
    fakeGsettings({{uriKey, quoted(uri(QDir(dir).filePath(QStringLiteral("gone.png"))))}});
    // An existing key that names a missing file counts as no picture.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), none());
}

TEST_F(SystemDesktopPicturesTest, CinnamonAndMateKeys)
{
    // The apostrophe in the name exercises the escaped quote in quoted().
    const QString picturePath = picture(QStringLiteral("it's mine.jpg"));
    const struct {
        const char *desktop;
        QString key;
        QString answer;
    } cases[] = {
        {"X-Cinnamon", QStringLiteral("org.cinnamon.desktop.background picture-uri"), quoted(uri(picturePath))},
        {"MATE", QStringLiteral("org.mate.background picture-filename"), QStringLiteral("\"%1\"").arg(picturePath)},
    };
    // Cinnamon is answered with a quoted file URI; MATE is answered with a plain path in double
    // quotes.
    for (const auto &c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        fakeGsettings({{c.key, c.answer}});
        EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("DP-1")), picturePath) << c.desktop;
    }
}

TEST_F(SystemDesktopPicturesTest, XfcePicturePerMonitor)
{
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    const QString picturePath = picture(QStringLiteral("xfce blue.png"));
    tools.add(QStringLiteral("xfconf-query"),
        QStringLiteral("echo \"$*\" >> %1\n"
                       "[ \"$1|$2|$3|$4|$#\" = '-c|xfce4-desktop|-p|/backdrop/screen0/monitorHDMI-1/"
                       "workspace0/last-image|4' ] || exit 1\n"
                       "printf '%s\\n' %2")
            .arg(shellQuoted(callLog), shellQuoted(picturePath)));

    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), picturePath);
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("DP-2")), none());
    // A name that would change the property path is not asked about.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("../HDMI-1")), none());
    // Only HDMI-1 and DP-2 reached the tool; the name containing ../ was refused before any call.
    EXPECT_EQ(calls().size(), 2);
}

class KdePicturesTest : public SystemDesktopPicturesTest
{
protected:
    void writeConfig(const QString &text) const
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(folder);
        QFile config(QDir(folder).filePath(QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(text.toUtf8());
    }
};

TEST_F(KdePicturesTest, PictureOfTheScreensContainment)
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString first = picture(QStringLiteral("first.png"));
    const QString second = picture(QStringLiteral("second.png"));
    // Containment 2 is a panel on screen 0 with no wallpaper. Containment 7 is on screen 1, with
    // its picture given as a file URI. Containment 8 is on screen 0, with its picture given as a
    // plain path. So screen 0 resolves to first, through containment 8.
    writeConfig(QStringLiteral("[ActionPlugins][0]\nRightButton;NoModifier=org.kde.contextmenu\n\n"
                               "[Containments][2]\nformfactor=2\nlastScreen=0\nplugin=org.kde.panel\n\n"
                               "[Containments][7]\nlastScreen=1\nplugin=org.kde.plasma.folder\n"
                               "wallpaperplugin=org.kde.image\n\n"
                               "[Containments][7][Wallpaper][org.kde.image][General]\nImage=%1\n\n"
                               "[Containments][8]\nlastScreen=0\nplugin=org.kde.plasma.folder\n"
                               "wallpaperplugin=org.kde.image\n\n"
                               "[Containments][8][Wallpaper][org.kde.image][General]\nImage=%2\nSlidePaths=/x\n")
                    .arg(uri(second), first));

    // prepare is called here before asking, while the other KDE tests ask without calling it.
    pictures.prepare();
    const QString primary = QGuiApplication::primaryScreen()->name();
    // The primary screen is expected to map to lastScreen 0.
    EXPECT_EQ(pictures.pictureForScreen(primary), first);
    // A screen Qt does not know: the picture of the first screen.
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("no-such-output")), first);
}

TEST_F(KdePicturesTest, PackageFolderGivesItsLargestPicture)
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString package = QDir(dir).filePath(QStringLiteral("Next"));
    QDir().mkpath(package + QStringLiteral("/contents/images"));
    // The files are empty; only their width×height names matter, and 5120×2880 has the largest
    // area.
    for (const char *name : {"1920x1080.png", "5120x2880.png", "3840x2160.png"})
        QFile(package + QStringLiteral("/contents/images/") + QLatin1String(name)).open(QIODevice::WriteOnly);
    // Image names the package folder as a URI with a trailing slash, not a picture file.
    writeConfig(QStringLiteral("[Containments][1]\nlastScreen=0\n\n"
                               "[Containments][1][Wallpaper][org.kde.image][General]\nImage=%1/\n")
                    .arg(uri(package)));
    EXPECT_EQ(pictures.pictureForScreen(QGuiApplication::primaryScreen()->name()),
        package + QStringLiteral("/contents/images/5120x2880.png"));
}

TEST_F(KdePicturesTest, PlainColourDesktopHasNoPicture)
{
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // With the colour plugin in use, the image group is ignored even though its file exists.
    writeConfig(QStringLiteral("[Containments][1]\nlastScreen=0\nwallpaperplugin=org.kde.color\n\n"
                               "[Containments][1][Wallpaper][org.kde.image][General]\nImage=%1\n")
                    .arg(picture(QStringLiteral("old.png"))));
    EXPECT_EQ(pictures.pictureForScreen(QGuiApplication::primaryScreen()->name()), none());
}

TEST_F(SystemDesktopPicturesTest, NothingWithoutAKnownDesktopOrTool)
{
    fakeGsettings(
        {{QStringLiteral("org.gnome.desktop.background picture-uri"), quoted(uri(picture(QStringLiteral("a.png"))))}});
    // None of these desktops is one the code asks gsettings about, so the answered key goes unread
    // and the log stays empty.
    for (const char *desktop : {"", "LXQt", "sway"}) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), none()) << desktop;
    }
    EXPECT_TRUE(calls().isEmpty());

    // XFCE without xfconf-query on PATH.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_EQ(pictures.pictureForScreen(QStringLiteral("HDMI-1")), none());
}

TEST_F(SystemDesktopPicturesTest, ToolThatHangsIsCutShort)
{
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    tools.add(QStringLiteral("gsettings"), QStringLiteral("exec /bin/sleep 30"));
    SystemDesktopPictures impatient(200);
    QElapsedTimer timer;
    timer.start();
    // The result must be none rather than a wait for the tool.
    EXPECT_EQ(impatient.pictureForScreen(QStringLiteral("HDMI-1")), none());
    // Two questions (colour scheme, picture), each cut after 0.2 s.
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
