/*
 * Lays out the About page from top to bottom: a 48-pixel picture, then the name over the version,
 * then the tagline, with a stretch taking the spare height below. The static helpers supply the
 * version text, the icon and the tagline. The constructor only places what they return, using
 * PageStyle labels for the text.
 */
#include "settings/AboutSettingsView.h"

#include "core/Color.h"
#include "settings/PageStyle.h"
#include "settings/SymbolView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace framelark {

QString AboutSettingsView::applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // A program with no version set shows "1.0".
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

QIcon AboutSettingsView::installedIcon()
{
    const QString name = QStringLiteral("framelark");
    return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
}

QString AboutSettingsView::tagline()
{
    return tr("Fast, lightweight screenshot tool for Linux");
}

QString AboutSettingsView::versionText()
{
    return tr("Version %1").arg(applicationVersion());
}

AboutSettingsView::AboutSettingsView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 28, 20, 20);
    layout->setSpacing(16);

    constexpr int pictureSize = 48;
    // A null icon means the theme lacks it. The viewfinder symbol in system blue then stands in at
    // the same size, centered like the icon.
    if (const QIcon icon = installedIcon(); !icon.isNull()) {
        auto *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("applicationIcon"));
        picture->setPixmap(icon.pixmap(pictureSize, pictureSize));
        layout->addWidget(picture, 0, Qt::AlignHCenter);
    } else {
        layout->addWidget(
            new SymbolView(Symbol::viewfinder, Color::systemBlue().toQColor(), pictureSize), 0, Qt::AlignHCenter);
    }

    // The name and version sit in their own tighter layout, 4 pixels apart rather than the page's
    // 16.
    auto *nameAndVersion = new QVBoxLayout;
    nameAndVersion->setSpacing(4);
    auto *name = PageStyle::label(QStringLiteral("Framelark"), PageStyle::TextStyle::title2);
    name->setAlignment(Qt::AlignCenter);
    nameAndVersion->addWidget(name);
    auto *version = PageStyle::label(versionText(), PageStyle::TextStyle::body, PageStyle::Tone::secondary);
    version->setAlignment(Qt::AlignCenter);
    // The version can be selected, so it can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nameAndVersion->addWidget(version);
    layout->addLayout(nameAndVersion);

    auto *line = PageStyle::label(tagline(), PageStyle::TextStyle::body, PageStyle::Tone::secondary);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    // The stretch keeps the content at the top however tall the page is.
    layout->addStretch();
}

} // namespace framelark
