/*
 * Checks how ExportSettings starts, how every assignment writes the whole set of keys to an INI
 * file, which change signals fire, and that values come back in a new object and in another
 * process. Damaged stored values are read through fallback rules, numbers are clamped to their
 * ranges both when read and when set, and file names are built from a sanitized prefix and a
 * timestamp. SettingsFile gives each test a temporary INI path and opens ExportSettings on it; its
 * stored and storedKeys read the file back. changedValues supplies one non-initial value per
 * property and is shared by the signal, round-trip and cross-process tests.
 */
#include "settings/ExportSettings.h"
#include "settings/SettingsTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace framelark;
using framelark::test::SettingsFile;

namespace {

// Every key ExportSettings writes; the two wallpaper path keys appear only while their optional
// URL is set. Key names differ from property names, for example exportShowNotification stores
// showNotificationOnSave.
const QStringList allKeys = {
    "exportSaveFolder",
    "exportDefaultFormat",
    "exportJpegQuality",
    "exportShowNotification",
    "exportOpenAfterSave",
    "exportFilenamePrefix",
    "exportShowFloatingThumbnail",
    "exportAutoDismissDelay",
    "exportAutoCopyToClipboard",
    "exportShowEditorAfterCapture",
    "defaultBackgroundType",
    "defaultBackgroundPresetId",
    "defaultBackgroundColorHex",
    "systemWallpaperPath",
    "customWallpaperPath",
    "defaultPadding",
    "defaultAutoBalance",
    "defaultCornerRadius",
    "defaultShadowEnabled",
    "defaultShadowBlur",
    "defaultShadowOpacity",
    "historyEnabled",
    "historyRetentionDays",
};

// Takes the list by value so the caller's order is untouched; used for comparisons that ignore
// order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The initial save folder, also used when a stored folder is empty or relative.
QUrl desktop()
{
    return QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Desktop"));
}

// Every property with a value other than its initial one.
QList<std::pair<const char *, QVariant>> changedValues()
{
    // Values test the INI storage: a comma and space in the folder, quotes, an equals sign, a
    // semicolon, a hash and a non-ASCII letter in the prefix, a space in a wallpaper path. Each
    // value carries the property's own type (qint64 days, float opacity, optional URLs).
    return {
        {"saveFolder", QUrl::fromLocalFile(QStringLiteral("/srv/shots, and more"))},
        {"defaultFormat", QVariant::fromValue(ImageFormat(ImageFormat::jpeg))},
        {"jpegQuality", 0.7},
        {"showNotificationOnSave", false},
        {"openAfterSave", true},
        {"filenamePrefix", QStringLiteral("Shot = \"ä\"; #1")},
        {"showFloatingThumbnail", false},
        {"autoDismissDelay", 7.5},
        {"autoCopyToClipboard", true},
        {"showEditorAfterCapture", true},
        {"historyEnabled", false},
        {"historyRetentionDays", QVariant::fromValue(qint64(7))},
        {"defaultBackgroundType", QStringLiteral("solidColor")},
        {"defaultBackgroundPresetId", QStringLiteral("gradient_ocean")},
        {"defaultBackgroundColorHex", QStringLiteral("#1A2B3C")},
        {"systemWallpaperURL",
            QVariant::fromValue(std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/usr/share/bg/a b.png"))))},
        {"customWallpaperURL",
            QVariant::fromValue(std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/home/u/w.jpg"))))},
        {"defaultPadding", 40.25},
        {"defaultAutoBalance", true},
        {"defaultCornerRadius", 12.0},
        {"defaultShadowEnabled", true},
        {"defaultShadowBlur", 20.5},
        {"defaultShadowOpacity", QVariant::fromValue(0.3f)},
    };
}

// Fails once per property whose current value differs from the one in changedValues.
void expectHoldsChangedValues(const ExportSettings &settings)
{
    for (const auto &[name, value] : changedValues())
        EXPECT_EQ(settings.property(name), value) << name;
}

} // namespace

TEST(ExportSettingsTest, StartsWithInitialValuesAndWritesNothing)
{
    SettingsFile file;
    auto settings = file.open();
    EXPECT_EQ(settings->saveFolder(), desktop());
    EXPECT_EQ(settings->defaultFormat(), ImageFormat::png);
    EXPECT_EQ(settings->jpegQuality(), 0.9);
    EXPECT_TRUE(settings->showNotificationOnSave());
    EXPECT_FALSE(settings->openAfterSave());
    EXPECT_EQ(settings->filenamePrefix(), u"Corvalink");
    EXPECT_TRUE(settings->showFloatingThumbnail());
    EXPECT_EQ(settings->autoDismissDelay(), 0);
    EXPECT_FALSE(settings->autoCopyToClipboard());
    EXPECT_FALSE(settings->showEditorAfterCapture());
    EXPECT_TRUE(settings->historyEnabled());
    EXPECT_EQ(settings->historyRetentionDays(), 30);
    EXPECT_EQ(settings->defaultBackgroundType(), u"none");
    EXPECT_EQ(settings->defaultBackgroundPresetId(), u"gradient_sunset");
    EXPECT_EQ(settings->defaultBackgroundColorHex(), u"FFFFFF");
    EXPECT_EQ(settings->systemWallpaperURL(), std::nullopt);
    EXPECT_EQ(settings->customWallpaperURL(), std::nullopt);
    EXPECT_EQ(settings->defaultPadding(), 0);
    EXPECT_FALSE(settings->defaultAutoBalance());
    EXPECT_EQ(settings->defaultCornerRadius(), 0);
    EXPECT_FALSE(settings->defaultShadowEnabled());
    EXPECT_EQ(settings->defaultShadowBlur(), 0);
    EXPECT_EQ(settings->defaultShadowOpacity(), 0.35f);
    // Reading the initial values alone does not create the file.
    EXPECT_FALSE(QFile::exists(file.path));
}

TEST(ExportSettingsTest, EveryAssignmentWritesAllKeys)
{
    SettingsFile file;
    auto settings = file.open();
    // A single setter writes every key, not just its own.
    settings->setOpenAfterSave(true);

    // The wallpaper keys are absent because their URLs are still unset.
    auto withoutWallpapers = allKeys;
    withoutWallpapers.removeAll(QStringLiteral("systemWallpaperPath"));
    withoutWallpapers.removeAll(QStringLiteral("customWallpaperPath"));
    EXPECT_EQ(sorted(file.storedKeys()), sorted(withoutWallpapers));
    // The folder is stored as a local path rather than a URL, and the format as its upper-case
    // name.
    EXPECT_EQ(file.stored("exportSaveFolder").toString(), desktop().toLocalFile());
    EXPECT_EQ(file.stored("exportDefaultFormat").toString(), u"PNG");
    EXPECT_EQ(file.stored("exportFilenamePrefix").toString(), u"Corvalink");
    EXPECT_EQ(file.stored("historyRetentionDays").toLongLong(), 30);

    settings->setCustomWallpaperURL(QUrl::fromLocalFile(QStringLiteral("/pics/w.png")));
    settings->setSystemWallpaperURL(QUrl::fromLocalFile(QStringLiteral("/pics/s.png")));
    EXPECT_EQ(sorted(file.storedKeys()), sorted(allKeys));
    EXPECT_EQ(file.stored("customWallpaperPath").toString(), u"/pics/w.png");

    // Clearing an optional path removes its key.
    settings->setCustomWallpaperURL(std::nullopt);
    EXPECT_FALSE(file.storedKeys().contains(QStringLiteral("customWallpaperPath")));

    // Repeating the current value still writes everything, over whatever
    // another writer left in the file.
    QSettings(file.path, QSettings::IniFormat).setValue("exportJpegQuality", 0.1);
    settings->setOpenAfterSave(true);
    EXPECT_EQ(file.stored("exportJpegQuality").toDouble(), 0.9);
}

TEST(ExportSettingsTest, ObserversHearOnlyRealChangesOfTheirProperty)
{
    SettingsFile file;
    auto settings = file.open();
    const QMetaObject *meta = settings->metaObject();
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    // Starting at propertyOffset skips QObject's own properties, leaving only those of
    // ExportSettings.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        ASSERT_TRUE(p.hasNotifySignal()) << p.name();
        spies[QString::fromLatin1(p.name())] = std::make_unique<QSignalSpy>(settings.get(), p.notifySignal());
    }
    // 23 properties, one for each entry in changedValues.
    ASSERT_EQ(spies.size(), 23u);

    for (const auto &[name, value] : changedValues()) {
        const QVariant before = settings->property(name);
        // Setting the current value must be accepted yet emit nothing.
        ASSERT_TRUE(settings->setProperty(name, before)) << name;
        // The change emits once and the repeat emits nothing, so each spy for this property ends
        // at one.
        ASSERT_TRUE(settings->setProperty(name, value)) << name;
        ASSERT_TRUE(settings->setProperty(name, value)) << name;
        for (const auto &[other, spy] : spies)
            EXPECT_EQ(spy->count(), other == QLatin1String(name) ? 1 : 0) << name << " / " << other.toStdString();
        // The signal's first argument carries the new value.
        EXPECT_EQ(spies[QLatin1String(name)]->at(0).at(0), value) << name;
        for (auto &entry : spies)
            entry.second->clear();
    }
}

TEST(ExportSettingsTest, ACompleteSetComesBackInANewObject)
{
    SettingsFile file;
    {
        auto settings = file.open();
        for (const auto &[name, value] : changedValues())
            settings->setProperty(name, value);
        expectHoldsChangedValues(*settings);
    }
    auto reopened = file.open();
    expectHoldsChangedValues(*reopened);
}

// Run by ACompleteSetComesBackInAnotherProcess in a child process.
TEST(ExportSettingsTest, ChildProcessReadsSettings)
{
    const QString path = qEnvironmentVariable("FRAMELARK_SETTINGS_CHILD");
    // Run normally, with no path in the environment, this test is skipped.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of another test";
    SettingsWriter settingsFile {path, QSettings::IniFormat};
    ExportSettings settings(&settingsFile);
    expectHoldsChangedValues(settings);
}

TEST(ExportSettingsTest, ACompleteSetComesBackInAnotherProcess)
{
    SettingsFile file;
    auto settings = file.open();
    for (const auto &[name, value] : changedValues())
        settings->setProperty(name, value);
    // The values reach the file on the writer's thread; the other process
    // reads the file.
    ASSERT_TRUE(settings->flush());

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FRAMELARK_SETTINGS_CHILD"), file.path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary again, with a filter that selects only the child test; the
    // environment variable passes the file path.
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ExportSettingsTest.ChildProcessReadsSettings")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test or a filter that matched nothing would also exit with 0, so the output must
    // show that exactly one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(ExportSettingsTest, DamagedStoredValuesReadAsTheirRuleSays)
{
    // Rules in the table: only upper-case format names match, and anything else gives PNG. Quality
    // accepts a quoted number with spaces, but a word, nan, an unquoted comma list or a byte array
    // gives 0.9. Booleans accept true, 1, 0 and NO, and unknown words give the initial value. Days
    // are cut toward zero (7.9 gives 7), a negative count gives 0, and a word gives 30. An empty
    // prefix or an unquoted comma gives the default prefix, and an empty or relative folder gives
    // the Desktop.
    const struct {
        const char *line; // as found in the file
        const char *property;
        QVariant expected;
    } cases[] = {
        {"exportDefaultFormat=jpeg", "defaultFormat", QVariant::fromValue(ImageFormat(ImageFormat::png))},
        {"exportDefaultFormat=JPEG", "defaultFormat", QVariant::fromValue(ImageFormat(ImageFormat::jpeg))},
        {"exportDefaultFormat=GIF", "defaultFormat", QVariant::fromValue(ImageFormat(ImageFormat::png))},
        {"exportJpegQuality=0.7", "jpegQuality", 0.7},
        {"exportJpegQuality=\" 0.25 \"", "jpegQuality", 0.25},
        {"exportJpegQuality=high", "jpegQuality", 0.9},
        {"exportJpegQuality=nan", "jpegQuality", 0.9},
        {"exportJpegQuality=0.5, 0.6", "jpegQuality", 0.9},
        {"exportJpegQuality=@ByteArray(\\0\\x1)", "jpegQuality", 0.9},
        {"exportOpenAfterSave=true", "openAfterSave", true},
        {"exportOpenAfterSave=1", "openAfterSave", true},
        {"exportShowNotification=0", "showNotificationOnSave", false},
        {"exportShowNotification=NO", "showNotificationOnSave", false},
        {"exportShowNotification=maybe", "showNotificationOnSave", true},
        {"historyRetentionDays=7", "historyRetentionDays", QVariant::fromValue(qint64(7))},
        {"historyRetentionDays=7.9", "historyRetentionDays", QVariant::fromValue(qint64(7))},
        {"historyRetentionDays=-3", "historyRetentionDays", QVariant::fromValue(qint64(0))},
        {"historyRetentionDays=week", "historyRetentionDays", QVariant::fromValue(qint64(30))},
        {"defaultShadowOpacity=0.5", "defaultShadowOpacity", QVariant::fromValue(0.5f)},
        {"exportFilenamePrefix=", "filenamePrefix", QStringLiteral("Corvalink")},
        {"exportFilenamePrefix=Shot", "filenamePrefix", QStringLiteral("Shot")},
        {"exportFilenamePrefix=\"a,b\"", "filenamePrefix", QStringLiteral("a,b")},
        {"exportFilenamePrefix=a, b", "filenamePrefix", QStringLiteral("Corvalink")},
        {"defaultBackgroundType=", "defaultBackgroundType", QStringLiteral("none")},
        {"exportSaveFolder=/tmp/shots", "saveFolder", QUrl::fromLocalFile(QStringLiteral("/tmp/shots"))},
        {"exportSaveFolder=", "saveFolder", desktop()},
        {"exportSaveFolder=shots", "saveFolder", desktop()},
        {"systemWallpaperPath=", "systemWallpaperURL", QVariant::fromValue(std::optional<QUrl>())},
        {"customWallpaperPath=/w/a.png", "customWallpaperURL",
            QVariant::fromValue(std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/w/a.png"))))},
    };
    // Each case writes a fresh file by hand with a General section, so the line is read exactly as
    // given, without QSettings' own quoting.
    for (const auto &c : cases) {
        SettingsFile file;
        QFile raw(file.path);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("[General]\n");
        raw.write(c.line);
        raw.write("\n");
        raw.close();

        auto settings = file.open();
        EXPECT_EQ(settings->property(c.property), c.expected) << c.line;
    }
}

TEST(ExportSettingsTest, NumbersStayInTheirRangesWhenReadAndWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Ranges: the dismiss delay is 0 to 30, quality and shadow opacity 0 to 1, padding 0 to 300,
    // and corner radius and shadow blur at most 50.
    const struct {
        const char *key;
        const char *property;
        const char *stored; // as found in the file
        double set;
        double expected; // for both
    } cases[] = {
        {"exportAutoDismissDelay", "autoDismissDelay", "1e308", 1e308, 30},
        {"exportAutoDismissDelay", "autoDismissDelay", "inf", inf, 30},
        {"exportAutoDismissDelay", "autoDismissDelay", "-2", -2, 0},
        {"exportAutoDismissDelay", "autoDismissDelay", "12.5", 12.5, 12.5},
        {"exportJpegQuality", "jpegQuality", "3", 3, 1},
        {"exportJpegQuality", "jpegQuality", "-inf", -inf, 0},
        {"exportJpegQuality", "jpegQuality", "0.25", 0.25, 0.25},
        {"defaultPadding", "defaultPadding", "1e308", 1e308, 300},
        {"defaultPadding", "defaultPadding", "-1", -1, 0},
        {"defaultCornerRadius", "defaultCornerRadius", "inf", inf, 50},
        {"defaultShadowBlur", "defaultShadowBlur", "51", 51, 50},
        {"defaultShadowOpacity", "defaultShadowOpacity", "inf", inf, 1},
        {"defaultShadowOpacity", "defaultShadowOpacity", "-0.5", -0.5, 0},
        // Never shortened: 0 or less keeps every capture, and a longer
        // period than the page offers stays.
        {"historyRetentionDays", "historyRetentionDays", "-5", -5, 0},
        {"historyRetentionDays", "historyRetentionDays", "0", 0, 0},
        {"historyRetentionDays", "historyRetentionDays", "3", 3, 7},
        {"historyRetentionDays", "historyRetentionDays", "365", 365, 365},
    };
    for (const auto &c : cases) {
        // Every property is read as a double so one expected value serves them all.
        const auto value = [&](const ExportSettings &settings) { return settings.property(c.property).toDouble(); };
        SettingsFile file;
        // The value is stored as a string, as it would look after hand editing.
        QSettings(file.path, QSettings::IniFormat).setValue(c.key, QString::fromLatin1(c.stored));
        EXPECT_EQ(value(*file.open()), c.expected) << "read " << c.key << "=" << c.stored;
        // Loading writes the clamped value back to the file.
        EXPECT_EQ(file.stored(c.key).toDouble(), c.expected) << "read " << c.key << "=" << c.stored;

        SettingsFile other;
        auto settings = other.open();
        settings->setProperty(c.property, c.set);
        EXPECT_EQ(value(*settings), c.expected) << "set " << c.property << " to " << c.set;
        // The clamped value, not the one set, is what reaches the file.
        ASSERT_TRUE(settings->flush());
        EXPECT_EQ(value(*other.open()), c.expected) << "set " << c.property << " to " << c.set;
    }

    // Not a number at all: the setting keeps the value it had.
    SettingsFile file;
    auto settings = file.open();
    settings->setAutoDismissDelay(5);
    settings->setAutoDismissDelay(std::nan(""));
    // Opacity was never set, so NaN leaves it at its initial 0.35.
    settings->setDefaultShadowOpacity(std::nanf(""));
    EXPECT_EQ(settings->autoDismissDelay(), 5);
    EXPECT_EQ(settings->defaultShadowOpacity(), 0.35f);
    ASSERT_TRUE(settings->flush());
    // The NaN was not written either.
    EXPECT_EQ(file.open()->autoDismissDelay(), 5);
}

TEST(ExportSettingsTest, LoadWritesBackOnlyWhenItFoundAValue)
{
    SettingsFile file;
    // A key from another component, which loading must leave alone.
    QSettings(file.path, QSettings::IniFormat).setValue("playSoundOnCapture", false);
    QSettings(file.path, QSettings::IniFormat).setValue("exportDefaultFormat", "gif");
    // gif is not a usable format, so this load finds no value and writes nothing; the object is
    // dropped at once.
    file.open();
    EXPECT_EQ(file.storedKeys(), (QStringList {"exportDefaultFormat", "playSoundOnCapture"}));

    // A valid quality is a value found, so the next load writes every key back.
    QSettings(file.path, QSettings::IniFormat).setValue("exportJpegQuality", "0.5");
    auto settings = file.open();
    EXPECT_EQ(settings->jpegQuality(), 0.5);
    // Every key is now stored; keys of other components stay as they were.
    for (const QString &key : allKeys) {
        if (!key.endsWith(QLatin1String("WallpaperPath"))) {
            EXPECT_TRUE(file.storedKeys().contains(key)) << key.toStdString();
        }
    }
    // The unusable format was replaced with the one it read as.
    EXPECT_EQ(file.stored("exportDefaultFormat").toString(), u"PNG");
    EXPECT_EQ(file.stored("playSoundOnCapture").toBool(), false);
}

TEST(ExportSettingsTest, FileNamesFollowTheNamingRule)
{
    SettingsFile file;
    auto settings = file.open();
    // Day, month, four-digit year, then hour, minute and second, each padded to two digits.
    const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(settings->generateFilename(std::nullopt, at), u"Corvalink_05_03_2025_14_07_09.png");
    EXPECT_EQ(settings->generateFilename(ImageFormat::jpeg, at), u"Corvalink_05_03_2025_14_07_09.jpg");

    settings->setDefaultFormat(ImageFormat::jpeg);
    // With no format given, the default format chooses the extension.
    EXPECT_EQ(settings->generateFilename(std::nullopt, at), u"Corvalink_05_03_2025_14_07_09.jpg");
    EXPECT_EQ(settings->generateFilename(ImageFormat::png, at), u"Corvalink_05_03_2025_14_07_09.png");
    EXPECT_EQ(settings->generateFilename(std::nullopt, QDateTime(QDate(2025, 12, 31), QTime(0, 0, 0))),
        u"Corvalink_31_12_2025_00_00_00.jpg");

    // An empty prefix still keeps the underscore before the date.
    settings->setFilenamePrefix(QString());
    EXPECT_EQ(settings->generateFilename(std::nullopt, at), u"_05_03_2025_14_07_09.jpg");

    // The current time, to the second.
    const QString now = settings->generateFilename(ImageFormat::png);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.png$")).match(now).hasMatch())
        << now.toStdString();
}

TEST(ExportSettingsTest, PrefixesBecomeOneSafeFileName)
{
    // Rules in the table: path separators and control characters, including NUL, DEL and U+0085,
    // become underscores. Dots are stripped from the start only after that, so "../../outside"
    // becomes ".._.._outside" and then "_.._outside", and ".." becomes empty, while inner dots
    // stay. The result keeps at most 200 UTF-8 bytes, cut at whole characters: 300 x's give 200,
    // 150 ä's of two bytes give 100, and a four-byte emoji after 199 x's is dropped.
    const struct {
        QString prefix;
        QString safe;
    } cases[] = {
        {QStringLiteral("Corvalink"), QStringLiteral("Corvalink")},
        {QStringLiteral("Team shots (ä) #1"), QStringLiteral("Team shots (ä) #1")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral("../../outside"), QStringLiteral("_.._outside")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("a..b"), QStringLiteral("a..b")},
        {QStringLiteral("line\nbreak\ttab\x7f"), QStringLiteral("line_break_tab_")},
        {QString(QChar(0)) + QStringLiteral("x") + QChar(0x85), QStringLiteral("_x_")},
        {QString(300, u'x'), QString(200, u'x')},
        {QString(150, u'ä'), QString(100, u'ä')},
        {QString(199, u'x') + QString::fromUtf8("😀"), QString(199, u'x')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportSettings::safeFilenamePrefix(c.prefix), c.safe) << c.prefix.toStdString();

    SettingsFile file;
    auto settings = file.open();
    // "../x/" becomes ".._x_" and then "_x_", followed by the underscore before the date.
    settings->setFilenamePrefix(QStringLiteral("../x/"));
    const QString name = settings->generateFilename(ImageFormat::png);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_TRUE(name.startsWith(QLatin1String("_x__"))) << name.toStdString();
    // The stored prefix stays as the user typed it.
    EXPECT_EQ(settings->filenamePrefix(), u"../x/");
}
