/*
 * Builds the Default Background page. It has a None button, a gradient grid that can expand,
 * plain-color swatches with a custom color well, and a two-column grid of system and imported
 * wallpapers that ends with an add tile. Every click sets the background type first, then the
 * value that goes with it. Each related ExportSettings change signal leads to refreshMarks(),
 * which marks the control whose type and value match the stored ones. The wallpaper lists are
 * reloaded when the program shows the page, and the gradient and wallpaper grids are rebuilt from
 * scratch whenever their contents change.
 */
#include "settings/BackgroundSettingsView.h"

#include "editor/model/BackgroundColorPresets.h"
#include "editor/model/WallpaperFiles.h"
#include "platform/DataFolder.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "settings/BackgroundTiles.h"
#include "settings/ColorCircleButton.h"
#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace framelark {

namespace {

// The stored type strings. refreshMarks() compares the settings' type against them to decide which
// control is marked.
const QString typeNone = QStringLiteral("none");
const QString typeGradient = QStringLiteral("gradient");
const QString typeSolidColor = QStringLiteral("solidColor");
const QString typeSystemWallpaper = QStringLiteral("systemWallpaper");
const QString typeCustomWallpaper = QStringLiteral("customWallpaper");

// The default picker. A cancelled dialog gives an empty path, which becomes no choice.
std::optional<QString> pickWithDialog(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
        QObject::tr("Pictures (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

BackgroundSettingsView::BackgroundSettingsView(ExportSettings &settings, SystemWallpaperDiscovery &discovery,
    TilePictures &tiles, Options options, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_discovery(discovery)
    , m_tiles(tiles)
    , m_folder(options.wallpapersFolder.isEmpty() ? userDataFolder() + QStringLiteral("/Wallpapers")
                                                  : options.wallpapersFolder)
    , m_pickPicture(options.pickPicture ? std::move(options.pickPicture) : pickWithDialog)
    , m_none(new NoneBackgroundButton)
    , m_showMore(new DisclosureButton)
    , m_gradientGrid(new QGridLayout)
    , m_colorGrid(new SwatchGrid)
    , m_colorWell(new ColorWell)
    , m_wallpaperGrid(new QGridLayout)
    , m_addTile(new AddWallpaperThumbnail)
{
    QVBoxLayout *column = PageStyle::scrollingColumn(this, 16);
    column->addWidget(PageStyle::label(tr("Default Background"), PageStyle::TextStyle::headline));
    column->addWidget(PageStyle::label(tr("Choose the background that will be applied when opening the editor."),
        PageStyle::TextStyle::caption, PageStyle::Tone::secondary));
    column->addWidget(m_none);

    // Section titles are subheadline labels raised to medium weight.
    const auto sectionTitle = [](const QString &text) {
        QLabel *title = PageStyle::label(text, PageStyle::TextStyle::subheadline);
        QFont f = title->font();
        f.setWeight(QFont::Medium);
        title->setFont(f);
        return title;
    };

    auto *gradients = new QVBoxLayout;
    gradients->setSpacing(8);
    auto *gradientHeader = new QHBoxLayout;
    gradientHeader->addWidget(sectionTitle(tr("Gradients")));
    gradientHeader->addStretch();
    gradientHeader->addWidget(m_showMore);
    gradients->addLayout(gradientHeader);
    m_gradientGrid->setSpacing(6);
    gradients->addLayout(m_gradientGrid);
    column->addLayout(gradients);

    auto *colors = new QVBoxLayout;
    colors->setSpacing(8);
    colors->addWidget(sectionTitle(tr("Plain color")));
    for (const Color &color : backgroundColorPresets()) {
        auto *swatch = new ColorCircleButton(color);
        // Sets the type first, then the color. Each change refreshes the marks, so the last
        // refresh sees both.
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            chooseType(typeSolidColor);
            m_settings.setDefaultBackgroundColorHex(color.hexStringWithoutHash());
        });
        m_colorButtons << swatch;
        m_colorGrid->add(swatch);
    }
    m_colorGrid->add(m_colorWell);
    colors->addWidget(m_colorGrid);
    column->addLayout(colors);

    auto *wallpapers = new QVBoxLayout;
    wallpapers->setSpacing(8);
    wallpapers->addWidget(sectionTitle(tr("Wallpapers")));
    m_wallpaperGrid->setHorizontalSpacing(8);
    m_wallpaperGrid->setVerticalSpacing(8);
    m_wallpaperGrid->setColumnStretch(0, 1);
    m_wallpaperGrid->setColumnStretch(1, 1);
    wallpapers->addLayout(m_wallpaperGrid);
    column->addLayout(wallpapers);
    column->addStretch();

    connect(m_none, &QAbstractButton::clicked, this, [this] { chooseType(typeNone); });
    connect(m_showMore, &QAbstractButton::clicked, this, [this] { setShowAllGradients(!m_showAllGradients); });
    // An edited color is stored as hex without the hash, the same form the swatches compare
    // against, so a custom color equal to a preset marks that swatch.
    connect(m_colorWell, &ColorWell::colorEdited, this, [this](const QColor &color) {
        chooseType(typeSolidColor);
        m_settings.setDefaultBackgroundColorHex(Color::fromQColor(color).hexStringWithoutHash());
    });
    connect(m_addTile, &QAbstractButton::clicked, this, &BackgroundSettingsView::importCustomWallpaper);

    // Any of these five settings can move the mark, so all of them lead to the same refresh.
    connect(&settings, &ExportSettings::defaultBackgroundTypeChanged, this, &BackgroundSettingsView::refreshMarks);
    connect(&settings, &ExportSettings::defaultBackgroundPresetIdChanged, this, &BackgroundSettingsView::refreshMarks);
    connect(&settings, &ExportSettings::defaultBackgroundColorHexChanged, this, &BackgroundSettingsView::refreshMarks);
    connect(&settings, &ExportSettings::systemWallpaperURLChanged, this, &BackgroundSettingsView::refreshMarks);
    connect(&settings, &ExportSettings::customWallpaperURLChanged, this, &BackgroundSettingsView::refreshMarks);

    // The wallpaper tiles are built here from the lists as they stand. loadWallpapers() fills the
    // lists and rebuilds the tiles when the page is shown.
    rebuildGradients();
    rebuildWallpaperTiles();
}

void BackgroundSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Only shows the program asks for rescan the wallpapers.
    if (!event->spontaneous())
        loadWallpapers();
}

void BackgroundSettingsView::loadWallpapers()
{
    // Reloads both lists and the well's color, then rebuilds the tiles once for all of them.
    m_systemWallpapers = m_discovery.allWallpapers();
    loadCustomWallpapers();
    syncCustomColor();
    rebuildWallpaperTiles();
}

void BackgroundSettingsView::loadCustomWallpapers()
{
    // Creates the folder on first use. If it still does not exist, the custom list is left as it
    // was.
    if (!QFileInfo::exists(m_folder))
        QDir().mkpath(m_folder);
    QDir folder(m_folder);
    if (!folder.exists())
        return;
    QList<QUrl> pictures;
    // Hidden and system files are listed too. Only names that isPictureFileName accepts become
    // wallpapers.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPictureFileName(entry.fileName()))
            pictures << QUrl::fromLocalFile(entry.absoluteFilePath());
    }
    // Sorted by file name, so the tiles come in the same order each time the page is shown.
    sortURLsByLastPathComponent(pictures);
    m_customWallpapers = pictures;
}

void BackgroundSettingsView::syncCustomColor()
{
    // Only a solid color type updates the well. Otherwise the well keeps the color it last showed.
    if (m_settings.defaultBackgroundType() == typeSolidColor)
        m_colorWell->setColor(Color::fromHex(m_settings.defaultBackgroundColorHex()).toQColor());
}

QColor BackgroundSettingsView::customColor() const
{
    return m_colorWell->color();
}

std::vector<BackgroundPreset> BackgroundSettingsView::visibleGradientPresets() const
{
    // The gradient presets never include the desktop picture, so none is
    // asked for.
    std::vector<BackgroundPreset> presets = BackgroundPreset::presets(PresetCategory::gradient, std::nullopt);
    // When collapsed, only the first collapsedGradientCount presets are shown. A list no longer
    // than that is left whole.
    if (!m_showAllGradients && presets.size() > size_t(collapsedGradientCount))
        presets.resize(collapsedGradientCount);
    return presets;
}

void BackgroundSettingsView::setShowAllGradients(bool value)
{
    // Returns early when nothing changes, so the grid is not rebuilt for nothing.
    if (m_showAllGradients == value)
        return;
    m_showAllGradients = value;
    static_cast<DisclosureButton *>(m_showMore)->setExpanded(value);
    rebuildGradients();
}

void BackgroundSettingsView::importCustomWallpaper()
{
    const auto picked = m_pickPicture(this);
    if (!picked)
        return;
    // Read whole before it is kept: a damaged file, or one whose header
    // claims a size no reader takes, would otherwise become a blank tile and
    // leave new documents without a background.
    QImageReader reader(*picked);
    if (reader.read().isNull()) {
        // The reader's own error text becomes the reason shown to the user.
        refusePicture(*picked, reader.errorString());
        return;
    }
    // The tile and the setting point at the copy in the page's folder, not at the file that was
    // picked.
    const PictureCopy copy = copyPictureIntoFolder(*picked, m_folder);
    if (!copy.succeeded()) {
        refusePicture(*picked, copy.error);
        return;
    }
    // Appended at the end; the list is sorted again when the page is next
    // shown.
    m_customWallpapers << copy.url;
    rebuildWallpaperTiles();
    // The imported picture becomes the default at once: type first, then its URL.
    chooseType(typeCustomWallpaper);
    m_settings.setCustomWallpaperURL(copy.url);
}

void BackgroundSettingsView::refusePicture(const QString &path, const QString &reason)
{
    // open() shows the box window-modal without blocking, and WA_DeleteOnClose frees it when it
    // closes, so the import returns at once.
    auto *message = new QMessageBox(QMessageBox::Warning, tr("Picture Not Added"),
        tr("\"%1\" cannot be used as a background: %2").arg(QFileInfo(path).fileName(), reason), QMessageBox::Ok,
        this);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->open();
}

void BackgroundSettingsView::deleteCustomWallpaper(const QUrl &url)
{
    // The tile goes even when the file cannot be removed; the file then
    // comes back with the next listing.
    QFile::remove(url.toLocalFile());
    // removeAll drops every entry with this URL, duplicates included.
    m_customWallpapers.removeAll(url);
    rebuildWallpaperTiles();
    // If the deleted picture was the chosen background, the default falls back to the
    // gradient_sunset preset, so it no longer names the removed file.
    if (m_settings.defaultBackgroundType() == typeCustomWallpaper && m_settings.customWallpaperURL() == url) {
        chooseType(typeGradient);
        m_settings.setDefaultBackgroundPresetId(QStringLiteral("gradient_sunset"));
    }
}

void BackgroundSettingsView::chooseType(const QString &type)
{
    m_settings.setDefaultBackgroundType(type);
}

void BackgroundSettingsView::rebuildGradients()
{
    // Deleting the old buttons also takes them out of the grid before the current set is added.
    qDeleteAll(m_gradientButtons);
    m_gradientButtons.clear();
    constexpr int columns = 5;
    int index = 0;
    for (const BackgroundPreset &preset : visibleGradientPresets()) {
        auto *button = new GradientPresetButton(preset);
        const QString id = preset.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            chooseType(typeGradient);
            m_settings.setDefaultBackgroundPresetId(id);
        });
        // Row-major, five to a row: index 6 lands at row 1, column 1.
        m_gradientGrid->addWidget(button, index / columns, index % columns);
        m_gradientButtons << button;
        ++index;
    }
    // Equal stretch keeps all five columns the same width, even in a short last row.
    for (int c = 0; c < columns; ++c)
        m_gradientGrid->setColumnStretch(c, 1);
    // The new buttons get their marks from the current settings.
    refreshMarks();
}

void BackgroundSettingsView::rebuildWallpaperTiles()
{
    qDeleteAll(m_wallpaperTiles);
    m_wallpaperTiles.clear();
    // The add tile is taken out rather than deleted, and is placed again after the last wallpaper.
    m_wallpaperGrid->removeWidget(m_addTile);
    int index = 0;
    // Fills two columns row by row: index 3 goes to row 1, column 1.
    const auto place = [&](QWidget *tile) {
        m_wallpaperGrid->addWidget(tile, index / 2, index % 2);
        ++index;
    };
    for (const QUrl &url : std::as_const(m_systemWallpapers)) {
        auto *tile = new WallpaperThumbnail(url, m_tiles, false);
        connect(tile, &QAbstractButton::clicked, this, [this, url] {
            chooseType(typeSystemWallpaper);
            m_settings.setSystemWallpaperURL(url);
        });
        m_wallpaperTiles << tile;
        place(tile);
    }
    for (const QUrl &url : std::as_const(m_customWallpapers)) {
        auto *tile = new WallpaperThumbnail(url, m_tiles, true);
        connect(tile, &QAbstractButton::clicked, this, [this, url] {
            chooseType(typeCustomWallpaper);
            m_settings.setCustomWallpaperURL(url);
        });
        // After the badge's click is handled, not inside it: deleting
        // rebuilds the tiles, the badge's own tile among them.
        connect(tile, &WallpaperThumbnail::deleteRequested, this,
            [this, url] { deleteCustomWallpaper(url); }, Qt::QueuedConnection);
        m_wallpaperTiles << tile;
        place(tile);
    }
    // The add tile always comes after every wallpaper tile.
    place(m_addTile);
    refreshMarks();
}

void BackgroundSettingsView::refreshMarks()
{
    const QString type = m_settings.defaultBackgroundType();
    m_none->setSelected(type == typeNone);
    for (GradientPresetButton *button : std::as_const(m_gradientButtons))
        button->setSelected(type == typeGradient && button->preset().id == m_settings.defaultBackgroundPresetId());
    for (ColorCircleButton *swatch : std::as_const(m_colorButtons))
        swatch->setSelected(type == typeSolidColor
            && swatch->color().hexStringWithoutHash() == m_settings.defaultBackgroundColorHex());
    const auto system = m_settings.systemWallpaperURL();
    const auto custom = m_settings.customWallpaperURL();
    for (WallpaperThumbnail *tile : std::as_const(m_wallpaperTiles)) {
        // Only custom tiles carry a delete badge here, so the badge decides which stored URL and
        // type the tile is compared with.
        const bool isCustom = tile->deleteBadge() != nullptr;
        if (isCustom)
            tile->setSelected(type == typeCustomWallpaper && custom == tile->url());
        else
            tile->setSelected(type == typeSystemWallpaper && system == tile->url());
    }
}

} // namespace framelark
