// The program as a user installs it: `cmake --install` of this build into a
// prefix of the test's own, then the installed copy started from there, far
// from the build folder, and driven through the X server.

#include "app/FramelarkProgram.h"
#include "app/TrayHost.h"

#include "support/NotificationServer.h"
#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark::test;

namespace {

const QString buildFolder = QStringLiteral(FRAMELARK_BUILD_DIR);

struct CommandResult {
    int exitCode = -1;
    QString output;
};

// A command's exit code and everything it printed.
CommandResult run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment
    = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromUtf8(process.readAll())};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Every file under a folder, by its full path.
QSet<QString> filesUnder(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

// A file's bytes, or nothing when there is no such file.
std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The manifest of the user's own install, which the test's installs leave
// alone, and the test's own, named after the one component installed.
const QString usersManifest = buildFolder + QStringLiteral("/install_manifest.txt");
const QString testsManifest = buildFolder + QStringLiteral("/install_manifest_framelark.txt");

// What the test's last install wrote and made, by its manifest.
QStringList manifest()
{
    return QString::fromUtf8(contents(testsManifest).value_or(QByteArray()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every folder under a folder, by its full path.
QSet<QString> foldersUnder(const QString &folder)
{
    QSet<QString> folders;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.insert(it.next());
    return folders;
}

// Whether an ELF file still holds debugging information.
bool hasDebugInformation(const QString &path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), path});
    return !readelf.waitForFinished(60000) || readelf.exitCode() != 0
        || readelf.readAllStandardOutput().contains(".debug_info");
}

// A value of the desktop entry's main group.
QString entryValue(const QString &entryPath, const QString &key)
{
    QFile entry(entryPath);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return {};
}

// The share of an area's pixels that are the icon's blue.
double blueShare(const QRect &area)
{
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            blue += c.blue() > 150 && c.blue() > c.red() + 80;
        }
    return double(blue) / (area.width() * area.height());
}

const QStringList documentLines = {
    QStringLiteral("Installed programs read text too"), QStringLiteral("Order 5521 ships on Monday")};

class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefixFolder.isValid());
        ASSERT_TRUE(homeFolder.isValid());
        QSettings settings;
        settings.clear();
        // Past the first run; recognised text straight to the clipboard.
        settings.setValue(QStringLiteral("onboarding.shown"), true);
        // Past the word on how to reach the program without a tray: the
        // notifications these tests watch are the captures'.
        settings.setValue(QStringLiteral("shell.toldWithoutTray"), true);
        settings.setValue(QStringLiteral("ocrShowResultAlert"), false);
        settings.sync();
        ASSERT_TRUE(notifications.start());
        textWindow.show();
        ASSERT_TRUE(waitUntil([&] {
            return QGuiApplication::primaryScreen()
                       ->grabWindow(0, textGeometry.x(), textGeometry.y(), textGeometry.width(), textGeometry.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32)
                == textWindow.picture();
        }));
    }

    // The README's install command for this build into the prefix, with a
    // home of its own to show that nothing lands outside the prefix, and of
    // the program's one component, so that the manifest written is the
    // test's own.
    void install()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), homeFolder.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), homeFolder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homeFolder.filePath(QStringLiteral("config")));
        const CommandResult installing = run(QStringLiteral(FRAMELARK_CMAKE),
            {QStringLiteral("--install"), buildFolder, QStringLiteral("--strip"), QStringLiteral("--component"),
                QStringLiteral("framelark"), QStringLiteral("--prefix"), prefix()},
            environment);
        ASSERT_EQ(installing.exitCode, 0) << installing.output.toStdString();
    }

    // A folder the install makes.
    QString prefix() const { return prefixFolder.filePath(QStringLiteral("local")); }
    QString installed(const QString &path) const { return prefix() + QLatin1Char('/') + path; }

    // Starts the program the desktop entry names, as a launcher would, in a
    // session whose data folders include the prefix (so its icon theme has
    // the program's icon), from a folder outside the build.
    void startInstalledProgram()
    {
        QString exec = entryValue(installed(QStringLiteral("share/applications/framelark.desktop")), QStringLiteral("Exec"));
        ASSERT_TRUE(exec.startsWith(QLatin1Char('"')) && exec.endsWith(QLatin1Char('"'))) << exec.toStdString();
        exec = exec.mid(1, exec.size() - 2);
        ASSERT_EQ(exec.toStdString(), installed(QStringLiteral("bin/framelark")).toStdString());
        program.emplace(exec);
        program->setWorkingDirectory(prefix());
        program->setEnvironmentValue(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")) + ":/usr/share");
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(program->waitUntilHotKeysHeld()) << program->output().toStdString();
    }

    // The text hot key, and a drag over the window with text.
    void captureText()
    {
        input.chord({SyntheticInput::controlL, SyntheticInput::superL, quint32('8')});
        // The selection overlay covers the screen: the window's text is
        // dimmed under it.
        const QPoint blank = textGeometry.topLeft() + QPoint(2, 2);
        ASSERT_TRUE(waitUntil([&] {
            const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, blank.x(), blank.y(), 1, 1).toImage();
            return shown.pixelColor(0, 0) != QColor(Qt::white);
        }, 10000)) << "no selection overlay" << program->output().toStdString();
        input.drag(textGeometry.topLeft() + QPoint(5, 5), textGeometry.bottomRight() - QPoint(5, 5));
    }

    QTemporaryDir prefixFolder {testTempDir() + QStringLiteral("/prefix-XXXXXX")};
    QTemporaryDir homeFolder {testTempDir() + QStringLiteral("/install-home-XXXXXX")};
    NotificationServer notifications;
    const QRect textGeometry {150, 160, 520, 110};
    PatternWindow textWindow {textGeometry, textPicture(documentLines, textGeometry.size())};
    SyntheticInput input;
    std::optional<FramelarkProgram> program;
};

} // namespace

// One install command puts every file in its freedesktop place under the
// prefix and nowhere else, stripped of debugging information; the manifest
// lists exactly those files and the folders made for them, so removing what
// it lists, each folder after what it holds, uninstalls the program whole.
TEST_F(InstallTest, putsEachFileInItsPlaceUnderThePrefixAndListsThemAll)
{
    const std::optional<QByteArray> usersManifestBefore = contents(usersManifest);
    ASSERT_NO_FATAL_FAILURE(install());
    EXPECT_EQ(contents(usersManifest), usersManifestBefore) << "the user's install manifest changed";

    const QString program = installed(QStringLiteral("bin/framelark"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_FALSE(hasDebugInformation(program));
    EXPECT_FALSE(hasDebugInformation(installed(QStringLiteral("lib/framelark/framelark_text_engines.so"))));
    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("lib/framelark/framelark_text_engines.so"))));
    EXPECT_TRUE(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/framelark.svg"))));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        QImageReader png(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/framelark.png").arg(size)));
        EXPECT_EQ(png.format(), "png");
        EXPECT_EQ(png.size(), QSize(size, size));
    }

    // The entry passes the freedesktop validator without a remark, and
    // names the program, its icon and where menus list it.
    const QString entry = installed(QStringLiteral("share/applications/framelark.desktop"));
    const CommandResult validation = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(validation.exitCode, 0);
    EXPECT_EQ(validation.output.toStdString(), "");
    EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")).toStdString(), '"' + program.toStdString() + '"');
    EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")).toStdString(), "framelark");
    EXPECT_EQ(entryValue(entry, QStringLiteral("Name")).toStdString(), "Framelark");
    EXPECT_TRUE(entryValue(entry, QStringLiteral("Categories")).startsWith(QStringLiteral("Graphics;")));
    // The launcher's actions: each starts the program with the option that
    // hands its command to the running one, and the program knows each.
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    QStringList options;
    static const QRegularExpression actionExec(QStringLiteral("^Exec=\"(.*)\" (--[a-z-]+)$"));
    for (const QString &line : QString::fromUtf8(entryFile.readAll()).split(QLatin1Char('\n'))) {
        const auto match = actionExec.match(line);
        if (!match.hasMatch())
            continue;
        EXPECT_EQ(match.captured(1), program);
        options << match.captured(2);
    }
    EXPECT_EQ(options,
        QStringList({"--capture-region", "--capture-window", "--capture-fullscreen", "--capture-scroll",
            "--capture-text", "--history", "--preferences"}));
    const CommandResult help = run(program, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const QString &option : options)
        EXPECT_TRUE(help.output.contains(option)) << option.toStdString();

    const QStringList listed = manifest();
    const QSet<QString> listedSet(listed.begin(), listed.end());
    const QSet<QString> present = filesUnder(prefixFolder.path()) | foldersUnder(prefixFolder.path());
    EXPECT_TRUE(QSet<QString>(listedSet).subtract(present).isEmpty())
        << "listed but not there: " << QStringList(QSet<QString>(listedSet).subtract(present).values()).join(u' ').toStdString();
    EXPECT_TRUE(QSet<QString>(present).subtract(listedSet).isEmpty())
        << "there but not listed: " << QStringList(QSet<QString>(present).subtract(listedSet).values()).join(u' ').toStdString();
    EXPECT_TRUE(filesUnder(homeFolder.path()).isEmpty()) << QStringList(filesUnder(homeFolder.path()).values())
                                                                 .join(QLatin1Char(' '))
                                                                 .toStdString();

    // The README's uninstall command, on the test's manifest.
    const CommandResult removing = run(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("LC_ALL=C sort -r \"$0\" | xargs -d '\\n' rm -d"), testsManifest});
    EXPECT_EQ(removing.exitCode, 0) << removing.output.toStdString();
    EXPECT_TRUE(QDir(prefixFolder.path()).isEmpty())
        << QStringList(foldersUnder(prefixFolder.path()).values()).join(QLatin1Char(' ')).toStdString();
}

// The installed copy, started from its prefix: the tray shows the installed
// icon, a capture hot key answers, and the text is read by the module
// installed beside it.
TEST_F(InstallTest, theInstalledProgramAnswersTheTextHotKeyWithItsOwnModule)
{
    ASSERT_NO_FATAL_FAILURE(install());
    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    ASSERT_NO_FATAL_FAILURE(startInstalledProgram());
    // The icon comes once the started program has made it and the host has
    // docked it: seconds on a busy machine.
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }, 20000));
    // The tray host docks icons from its top-left corner, 24 pixels each.
    EXPECT_TRUE(waitUntil([&] { return blueShare(QRect(0, 0, 24, 24)) > 0.4; }))
        << "not the installed icon: " << blueShare(QRect(0, 0, 24, 24));

    ASSERT_NO_FATAL_FAILURE(captureText());
    ASSERT_TRUE(waitUntil([&] { return !notifications.received().isEmpty(); }, 30000))
        << program->output().toStdString();
    EXPECT_EQ(notifications.received().first().summary.toStdString(), "Text Copied")
        << notifications.received().first().body.toStdString();
    EXPECT_EQ(clipboardText().toStdString(), documentLines.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(program->mapsFile(installed(QStringLiteral("lib/framelark/framelark_text_engines.so"))));
    EXPECT_FALSE(program->mapsFile(buildFolder));
    EXPECT_TRUE(program->terminate()) << program->output().toStdString();
}

// An installed copy whose module went missing says so at the text capture,
// naming the module and where it was looked for, and copies nothing.
TEST_F(InstallTest, withoutItsModuleTheTextCaptureSaysWhatIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(install());
    ASSERT_TRUE(QFile::remove(installed(QStringLiteral("lib/framelark/framelark_text_engines.so"))));
    const QString clipboardBefore = clipboardText();
    ASSERT_NO_FATAL_FAILURE(startInstalledProgram());

    ASSERT_NO_FATAL_FAILURE(captureText());
    ASSERT_TRUE(waitUntil([&] { return !notifications.received().isEmpty(); }, 30000))
        << program->output().toStdString();
    const NotificationServer::Notification told = notifications.received().first();
    EXPECT_EQ(told.summary.toStdString(), "OCR Failed");
    EXPECT_TRUE(told.body.contains(QStringLiteral("framelark_text_engines.so"))) << told.body.toStdString();
    EXPECT_TRUE(told.body.contains(installed(QStringLiteral("lib/framelark")))) << told.body.toStdString();
    EXPECT_EQ(clipboardText().toStdString(), clipboardBefore.toStdString());

    // A second try says it again, once.
    ASSERT_NO_FATAL_FAILURE(captureText());
    ASSERT_TRUE(waitUntil([&] { return notifications.received().size() == 2; }, 30000))
        << program->output().toStdString();
    EXPECT_EQ(notifications.received().last(), told);
    EXPECT_EQ(program->output().count(QStringLiteral("OCR capture failed")), 2) << program->output().toStdString();
    EXPECT_TRUE(program->terminate()) << program->output().toStdString();
}
