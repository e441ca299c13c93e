/*
 * Finds the file of the desktop picture for a named screen by reading the running desktop's own
 * settings. pictureForScreen picks a branch from currentDesktop. gsettings answers go through
 * runTool and parseGVariantString, xfconf output is read raw, and Plasma's applet configuration is
 * parsed line by line in kdePicture. Each branch passes its location through localPath and
 * existingFile, so a setting that names no regular file yields none. kdePicture uses the screen
 * list filled by prepare(), which must run first for Plasma's numbering to match.
 */
#include "platform/SystemDesktopPictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <map>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcDesktopPictures, "framelark.desktoppictures")

// The file itself when it exists (symbolic links followed), or none.
std::optional<QString> existingFile(const std::optional<QString> &path)
{
    // An empty setting counts as an absent one, so QFileInfo is never given an empty path.
    if (!path || path->isEmpty())
        return std::nullopt;
    const QFileInfo file(*path);
    if (!file.isFile())
        return std::nullopt;
    return file.absoluteFilePath();
}

// Plasma keeps its default pictures as packages: a folder with the same
// picture in several sizes under contents/images, named "<w>x<h>.<ext>".
// The largest one stands for the package.
std::optional<QString> pictureOfPackage(const QString &folder)
{
    const QDir images(QDir(folder).filePath(QStringLiteral("contents/images")));
    static const QRegularExpression sizeName(QStringLiteral("^(\\d+)x(\\d+)\\."));
    std::optional<QString> best;
    // Starts below zero so that even a file whose name carries no size (area 0) can stand for the
    // package; only a strictly larger area replaces the best, so among equal areas the first in
    // name order is kept.
    qint64 bestArea = -1;
    for (const QFileInfo &file : images.entryInfoList(QDir::Files, QDir::Name)) {
        const auto match = sizeName.match(file.fileName());
        // For example "1920x1080.png" gives 2073600 and wins over "1280x800.jpg" with 1024000,
        // while a name such as "screenshot.png" counts as 0.
        const qint64 area = match.hasMatch() ? match.captured(1).toLongLong() * match.captured(2).toLongLong() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = file.absoluteFilePath();
        }
    }
    return best;
}

// A value of a KDE configuration file with its escapes undone.
QString unescapeKdeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        // Any other escaped character stands for itself, so a doubled backslash gives one
        // backslash; for example "a\sb" becomes "a b".
        default:
            out += value[i];
        }
    }
    return out;
}


} // namespace

SystemDesktopPictures::SystemDesktopPictures(int toolTimeoutMs)
    : m_toolTimeoutMs(toolTimeoutMs)
{ }

void SystemDesktopPictures::prepare()
{
    // Plasma numbers its screens from 0 for the primary one; the others
    // follow in the order Qt lists them.
    m_plasmaScreens.clear();
    // Without a primary screen, the first screen Qt lists takes Plasma's number 0.
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        m_plasmaScreens << primary->name();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            m_plasmaScreens << screen->name();
}

std::optional<QString> SystemDesktopPictures::pictureForScreen(const QString &screenName)
{
    // The GNOME, Cinnamon and MATE branches ignore the screen name, so every screen gets the same
    // picture there.
    switch (currentDesktop()) {
    case Desktop::Gnome:
        return gnomePicture();
    case Desktop::Cinnamon:
        return existingFile(localPathOf(
            gsettingsString(QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"))));
    case Desktop::Mate:
        return existingFile(
            localPathOf(gsettingsString(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"))));
    case Desktop::Xfce:
        return xfcePicture(screenName);
    case Desktop::Kde:
        return kdePicture(screenName);
    case Desktop::Unknown:
        break;
    }
    return std::nullopt;
}

SystemDesktopPictures::Desktop SystemDesktopPictures::currentDesktop()
{
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        // Entries are compared without case or surrounding spaces, and the first recognised one
        // wins; "ubuntu:GNOME" is read as GNOME once the unknown "ubuntu" is passed over.
        const QString desktop = name.trimmed().toUpper();
        if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("GNOME-CLASSIC")
            || desktop == QLatin1String("GNOME-FLASHBACK") || desktop == QLatin1String("UNITY")
            || desktop == QLatin1String("BUDGIE"))
            return Desktop::Gnome;
        if (desktop == QLatin1String("X-CINNAMON") || desktop == QLatin1String("CINNAMON"))
            return Desktop::Cinnamon;
        if (desktop == QLatin1String("MATE"))
            return Desktop::Mate;
        if (desktop == QLatin1String("XFCE"))
            return Desktop::Xfce;
        if (desktop == QLatin1String("KDE"))
            return Desktop::Kde;
    }
    return Desktop::Unknown;
}

std::optional<QString> SystemDesktopPictures::localPathOf(const std::optional<QString> &location)
{
    if (!location)
        return std::nullopt;
    return localPath(*location);
}

std::optional<QString> SystemDesktopPictures::gnomePicture()
{
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // With a dark style GNOME shows its dark picture, when one is set.
    const auto scheme = gsettingsString(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"));
    if (scheme == QStringLiteral("prefer-dark")) {
        // If the dark key is unset or names no existing file, the light picture is used instead.
        if (auto dark = existingFile(localPathOf(gsettingsString(schema, QStringLiteral("picture-uri-dark")))))
            return dark;
    }
    return existingFile(localPathOf(gsettingsString(schema, QStringLiteral("picture-uri"))));
}

std::optional<QString> SystemDesktopPictures::gsettingsString(const QString &schema, const QString &key)
{
    // gsettings prints the value in GVariant text form, a quoted string.
    const auto output = runTool(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!output)
        return std::nullopt;
    const auto value = parseGVariantString(QString::fromUtf8(*output));
    // A value that cannot be parsed is logged and treated as no setting.
    if (!value)
        qCWarning(lcDesktopPictures, "Unexpected answer for %s %s", qUtf8Printable(schema), qUtf8Printable(key));
    return value;
}

std::optional<QString> SystemDesktopPictures::xfcePicture(const QString &screenName)
{
    // The screen's name becomes part of a property path: only plain output
    // names may go there.
    static const QRegularExpression outputName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // A name with a slash or a space, or an empty name, would change or break the property path,
    // so such a screen gets none.
    if (!outputName.match(screenName).hasMatch())
        return std::nullopt;
    // For an output named HDMI-1 this asks for
    // /backdrop/screen0/monitorHDMI-1/workspace0/last-image; only the first workspace is looked
    // at.
    const QString property = QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(screenName);
    const auto output = runTool(QStringLiteral("xfconf-query"),
        {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property});
    if (!output)
        return std::nullopt;
    QString value = QString::fromUtf8(*output);
    // Only one trailing newline is removed, so spaces that belong to the path survive.
    if (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    return existingFile(localPath(value));
}

std::optional<QString> SystemDesktopPictures::kdePicture(const QString &screenName)
{
    const QString configPath = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc"));
    QFile config(configPath);
    // Without this file there is no Plasma picture, and nothing else is tried.
    if (!config.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;

    // Desktop containments: [Containments][<id>] tells the screen and the
    // wallpaper plug-in, [Containments][<id>][Wallpaper][org.kde.image][General]
    // the picture.
    struct Containment {
        int screen = -1;
        QString plugin;
        QString image;
    };
    // Keyed by containment id, so a containment's main group and its image group fill the same
    // entry whichever comes first; pointers into a std::map stay valid while later groups are
    // inserted.
    std::map<QString, Containment> containments;
    static const QRegularExpression groupPart(QStringLiteral("\\[([^\\]]*)\\]"));
    Containment *current = nullptr;
    bool inImageGroup = false;
    while (!config.atEnd()) {
        const QString line = QString::fromUtf8(config.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            QStringList parts;
            for (auto it = groupPart.globalMatch(line); it.hasNext();)
                parts << it.next().captured(1);
            // Any other group header ends the current containment, so its keys are skipped until a
            // wanted header comes.
            current = nullptr;
            inImageGroup = false;
            if (parts.size() >= 2 && parts[0] == QLatin1String("Containments")) {
                if (parts.size() == 2) {
                    current = &containments[parts[1]];
                } else if (parts.size() == 5 && parts[2] == QLatin1String("Wallpaper")
                    && parts[3] == QLatin1String("org.kde.image") && parts[4] == QLatin1String("General")) {
                    current = &containments[parts[1]];
                    inImageGroup = true;
                }
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" or with an empty key is skipped.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeKdeValue(line.mid(equals + 1));
        if (inImageGroup && key == QLatin1String("Image")) {
            current->image = value;
        } else if (!inImageGroup && key == QLatin1String("lastScreen")) {
            bool ok = false;
            const int screen = value.toInt(&ok);
            current->screen = ok ? screen : -1;
        } else if (!inImageGroup && key == QLatin1String("wallpaperplugin")) {
            current->plugin = value;
        }
    }

    // The containment of this screen; failing that, the one on the lowest
    // screen number.
    const int wanted = int(m_plasmaScreens.indexOf(screenName));
    const Containment *chosen = nullptr;
    for (const auto &[id, containment] : containments) {
        if (containment.image.isEmpty())
            continue;
        // A containment that names no plug-in is kept; one naming another plug-in is dropped even
        // when it has an Image key.
        if (!containment.plugin.isEmpty() && containment.plugin != QLatin1String("org.kde.image"))
            continue;
        if (wanted >= 0 && containment.screen == wanted) {
            chosen = &containment;
            break;
        }
        // Otherwise a containment with a screen number replaces one without or one with a higher
        // number: with screens 2 and 1 and no match, the one on 1 is chosen. Ties keep the first
        // in id order.
        if (!chosen || (containment.screen >= 0 && (chosen->screen < 0 || containment.screen < chosen->screen)))
            chosen = &containment;
    }
    if (!chosen)
        return std::nullopt;
    const auto path = localPath(chosen->image);
    // An Image that names a folder is a picture package, whose largest size is returned.
    if (path && QFileInfo(*path).isDir())
        return existingFile(pictureOfPackage(*path));
    return existingFile(path);
}

std::optional<QByteArray> SystemDesktopPictures::runTool(const QString &program, const QStringList &arguments)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        qCDebug(lcDesktopPictures, "%s is not installed", qUtf8Printable(program));
        return std::nullopt;
    }
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    // A tool that reads its standard input gets end of file at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    // Starting and running share this one limit.
    const QDeadlineTimer deadline(m_toolTimeoutMs);
    process.start(QIODevice::ReadOnly);
    // The wait is at least 1 ms: a spent deadline gives 0, and a negative wait would mean waiting
    // without end.
    if (!process.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime())))) {
        qCWarning(
            lcDesktopPictures, "Could not run %s: %s", qUtf8Printable(program), qUtf8Printable(process.errorString()));
        return std::nullopt;
    }
    if (!process.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())))) {
        // After the kill the process is waited on for up to a second, so it is not left running.
        process.kill();
        process.waitForFinished(1000);
        qCWarning(lcDesktopPictures, "%s did not answer within %d ms", qUtf8Printable(program), m_toolTimeoutMs);
        return std::nullopt;
    }
    // A crash or a non-zero exit code gives none.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCDebug(lcDesktopPictures, "%s %s failed with %d", qUtf8Printable(program),
            qUtf8Printable(arguments.join(QLatin1Char(' '))), process.exitCode());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QString> SystemDesktopPictures::parseGVariantString(const QString &text)
{
    // For "@s 'x'" the type is dropped and 'x' is left to parse.
    QString value = text.trimmed();
    // A typed form such as "@s 'x'" carries its type first.
    if (value.startsWith(QLatin1Char('@'))) {
        const qsizetype space = value.indexOf(QLatin1Char(' '));
        if (space < 0)
            return std::nullopt;
        value = value.mid(space + 1).trimmed();
    }
    // A string needs at least its two quotes; "''" gives the empty string.
    if (value.size() < 2)
        return std::nullopt;
    const QChar quote = value[0];
    if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == quote)
            return i + 1 == value.size() ? std::optional<QString>(out) : std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the final character has nothing to escape.
        if (++i == value.size())
            return std::nullopt;
        const QChar escaped = value[i];
        switch (escaped.unicode()) {
        case 'a':
            out += QChar(7);
            break;
        case 'b':
            out += QChar(8);
            break;
        case 'f':
            out += QChar(12);
            break;
        case 'n':
            out += QChar(10);
            break;
        case 'r':
            out += QChar(13);
            break;
        case 't':
            out += QChar(9);
            break;
        case 'v':
            out += QChar(11);
            break;
        case 'u':
        case 'U': {
            const int digits = escaped == QLatin1Char('u') ? 4 : 8;
            bool ok = false;
            const uint code = value.mid(i + 1, digits).toUInt(&ok, 16);
            if (!ok || i + digits >= value.size() || code > 0x10ffff)
                return std::nullopt;
            const char32_t character = code;
            out += QString::fromUcs4(&character, 1);
            i += digits;
            break;
        }
        default:
            // Any other escaped character, such as a quote or a backslash, stands for itself.
            out += escaped;
        }
    }
    return std::nullopt; // no closing quote
}

std::optional<QString> SystemDesktopPictures::localPath(const QString &location)
{
    if (location.isEmpty())
        return std::nullopt;
    // An absolute path is taken as it is, only tidied: "/a/./b/../c.png" becomes "/a/c.png".
    if (location.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(location);
    // Strict parsing refuses malformed URIs, and only the file scheme is accepted.
    QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    if (url.host() == QLatin1String("localhost"))
        url.setHost(QString());
    if (!url.host().isEmpty())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace framelark
