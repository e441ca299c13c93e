/*
 * Shows the wallpaper choices as a two-column grid of tiles: the system pictures from
 * SystemWallpaperDiscovery, then the pictures copied into the section's folder, then the tile that
 * adds one. Each showing reloads both lists and rebuilds the tiles. Adding, deleting and setting
 * the background update the lists, the tiles and the outline of the selected tile. Picking and
 * logging go through the Options hooks, which fall back to a file dialog and the panel's log
 * category. Clicks are reported only through backgroundChosen; the section keeps the background
 * just to mark its tile.
 */
#include "editor/panel/WallpapersSectionView.h"

#include "editor/model/WallpaperFiles.h"
#include "editor/panel/PanelLogging.h"
#include "editor/panel/SidebarSectionView.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "platform/DataFolder.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "settings/BackgroundTiles.h"
#include "settings/ButtonFocus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>


namespace framelark {

namespace {

// The dialog returns an empty path on cancel. That becomes no path and no error, which
// handleFilePickerResult ignores without logging.
WallpapersSectionView::PickResult pickWithDialog(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QObject::tr("Add Wallpaper"), QString(),
        QObject::tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic *.heif)"));
    if (path.isEmpty())
        return {};
    return {path, {}};
}

} // namespace

WallpapersSectionView::WallpapersSectionView(SystemWallpaperDiscovery &discovery, WallpaperImageCache &pictures,
    TilePictures &tiles, Options options, QWidget *parent)
    : QWidget(parent)
    , m_discovery(discovery)
    , m_pictures(pictures)
    , m_tilePictures(tiles)
    , m_folder(options.folder.isEmpty() ? defaultFolder() : options.folder)
    , m_pickPicture(options.pickPicture ? std::move(options.pickPicture) : pickWithDialog)
    , m_printLine(std::move(options.printLine))
    , m_grid(new QGridLayout)
    , m_addTile(new AddWallpaperThumbnail)
{
    auto *grid = new QWidget;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // Equal stretch on both columns gives the two tiles of a row the same width.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    grid->setLayout(m_grid);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SidebarSectionView(tr("Wallpapers"), grid));
    // The picker gets the section as its parent, and its result goes to handleFilePickerResult.
    connect(m_addTile, &QAbstractButton::clicked, this, [this] { handleFilePickerResult(m_pickPicture(this)); });
    rebuildTiles();
}

QString WallpapersSectionView::defaultFolder()
{
    return QDir(userDataFolder()).filePath(QStringLiteral("CustomWallpapers"));
}

QString WallpapersSectionView::displayName(const QUrl &url)
{
    // completeBaseName drops only the last extension. Example: "blue-ocean-view.heic" becomes
    // "blue ocean view" and then "Blue Ocean View"; "DARK-sky" becomes "Dark Sky", since the rest
    // of each word is lower-cased.
    const QString base = QFileInfo(url.fileName()).completeBaseName();
    QString name = base;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    bool startOfWord = true;
    for (QChar &c : name) {
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        c = startOfWord ? c.toUpper() : c.toLower();
        startOfWord = false;
    }
    return name;
}

void WallpapersSectionView::print(const QString &line, QtMsgType type) const
{
    const QString tagged = QStringLiteral("[Wallpaper] ") + line;
    // A printLine hook takes every line whatever its level; without one, the level chooses debug
    // or warning.
    if (m_printLine)
        m_printLine(tagged);
    else if (type == QtDebugMsg)
        qCDebug(lcEditorPanel, "%s", qUtf8Printable(tagged));
    else
        qCWarning(lcEditorPanel, "%s", qUtf8Printable(tagged));
}

void WallpapersSectionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reloading on each show picks up desktop pictures and folder files that changed while the
    // section was hidden.
    loadWallpapers();
}

void WallpapersSectionView::setBackground(const BackgroundStyle &background)
{
    m_background = background;
    refreshMarks();
}

void WallpapersSectionView::loadWallpapers()
{
    m_systemWallpapers = m_discovery.allWallpapers();
    loadCustomWallpapers();
    rebuildTiles();
}

void WallpapersSectionView::loadCustomWallpapers()
{
    // The folder is made on first use. If it cannot be made or read, the previous custom list is
    // kept and nothing is logged.
    if (!QFileInfo::exists(m_folder))
        QDir().mkpath(m_folder);
    const QDir folder(m_folder);
    if (!folder.exists() || !folder.isReadable())
        return;
    QList<QUrl> pictures;
    // Hidden and system files are listed too, and kept only when isPictureFileName accepts the
    // name. The unsorted listing is sorted by file name below.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (isPictureFileName(entry.fileName()))
            pictures << QUrl::fromLocalFile(entry.absoluteFilePath());
    }
    sortURLsByLastPathComponent(pictures);
    m_customWallpapers = pictures;
    print(QStringLiteral("Loaded %1 custom wallpapers").arg(m_customWallpapers.size()));
}

void WallpapersSectionView::handleFilePickerResult(const PickResult &result)
{
    // No path with an error is logged as a warning; no path without an error is a cancel and does
    // nothing.
    if (!result.path) {
        if (!result.error.isEmpty())
            print(QStringLiteral("File picker error: ") + result.error, QtWarningMsg);
        return;
    }
    const std::optional<QUrl> copy = addCustomWallpaper(*result.path);
    if (!copy)
        return;
    // Last until the next listing sorts it into place.
    m_customWallpapers << *copy;
    rebuildTiles();
    // A successful import makes the new picture the background at once.
    emit backgroundChosen(BackgroundStyle::wallpaper({WallpaperSource::custom(*copy)}));
}

std::optional<QUrl> WallpapersSectionView::addCustomWallpaper(const QString &sourcePath)
{
    const PictureCopy copy = copyPictureIntoFolder(sourcePath, m_folder);
    // Each failure kind is logged with its own prefix. The return after the switch covers a value
    // outside the three cases.
    switch (copy.failure) {
    case PictureCopy::Failure::none:
        print(QStringLiteral("Saved to: ") + copy.url.toLocalFile());
        return copy.url;
    case PictureCopy::Failure::folder:
        print(QStringLiteral("Failed to create directory: ") + copy.error, QtWarningMsg);
        return std::nullopt;
    case PictureCopy::Failure::copy:
        print(QStringLiteral("Failed to copy: ") + copy.error, QtWarningMsg);
        return std::nullopt;
    }
    return std::nullopt;
}

void WallpapersSectionView::deleteCustomWallpaper(const QUrl &url)
{
    QFile file(url.toLocalFile());
    // The tile goes even when the file stays; it is reported, and the
    // picture comes back with the next listing.
    if (file.exists() && !file.remove()) {
        print(QStringLiteral("Failed to delete: ") + file.errorString(), QtWarningMsg);
    }
    m_customWallpapers.removeAll(url);
    m_pictures.removeCustomWallpaper(url);
    // Read before the rebuild, while m_background is unchanged, so it still tells whether the
    // deleted picture was the background.
    const bool wasSelected = isCustomWallpaperSelected(url);
    // A keyboard user who deleted a tile goes on from the tile now in its
    // place (or the one that adds a picture), not from the window's start.
    QWidget *focus = QApplication::focusWidget();
    // Focus counts as inside the section only when it lies within the grid's widget, the parent of
    // the tiles.
    const bool hadFocus = focus && m_grid->parentWidget()->isAncestorOf(focus);
    // The deleted tile's index is found before the rebuild; afterwards the tile that followed it
    // holds that index. Example: deleting the third of five tiles focuses the new third tile;
    // deleting the last one focuses the add tile.
    qsizetype at = 0;
    while (at < m_tiles.size() && m_tiles[at]->url() != url)
        ++at;
    rebuildTiles();
    if (hadFocus)
        (at < m_tiles.size() ? static_cast<QWidget *>(m_tiles[at]) : m_addTile)->setFocus(Qt::TabFocusReason);
    if (wasSelected)
        emit backgroundChosen(BackgroundStyle::solid(Color::white()));
}

bool WallpapersSectionView::isSystemWallpaperSelected(const QUrl &url) const
{
    const auto *wallpaper = m_background.as<BackgroundStyle::Wallpaper>();
    return wallpaper && wallpaper->config.source == WallpaperSource::system(url);
}

bool WallpapersSectionView::isCustomWallpaperSelected(const QUrl &url) const
{
    const auto *wallpaper = m_background.as<BackgroundStyle::Wallpaper>();
    return wallpaper && wallpaper->config.source == WallpaperSource::custom(url);
}

void WallpapersSectionView::rebuildTiles()
{
    // All picture tiles are remade from the lists. The add tile is only taken out of the grid, not
    // deleted, and placed again after the last picture.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_grid->removeWidget(m_addTile);
    int index = 0;
    const auto place = [&](QWidget *tile) {
        // Tiles fill rows from left to right: index 5 goes to row 2, column 1.
        m_grid->addWidget(tile, index / 2, index % 2);
        ++index;
    };
    for (const QUrl &url : std::as_const(m_systemWallpapers)) {
        auto *tile = new WallpaperThumbnail(url, m_tilePictures, false);
        tile->setToolTip(displayName(url));
        connect(tile, &QAbstractButton::clicked, this,
            [this, url] { emit backgroundChosen(BackgroundStyle::wallpaper({WallpaperSource::system(url)})); });
        m_tiles << tile;
        place(tile);
    }
    for (const QUrl &url : std::as_const(m_customWallpapers)) {
        auto *tile = new WallpaperThumbnail(url, m_tilePictures, true);
        tile->setToolTip(tr("Custom wallpaper"));
        connect(tile, &QAbstractButton::clicked, this,
            [this, url] { emit backgroundChosen(BackgroundStyle::wallpaper({WallpaperSource::custom(url)})); });
        // After the badge's click is handled: deleting rebuilds the tiles,
        // the badge's own among them.
        connect(tile, &WallpaperThumbnail::deleteRequested, this, [this, url] { deleteCustomWallpaper(url); },
            Qt::QueuedConnection);
        m_tiles << tile;
        place(tile);
    }
    place(m_addTile);
    // New tiles would come last in the window: they go after the tile that
    // adds one, and then that tile after them, so Tab meets them in place.
    QList<QWidget *> order {m_addTile};
    for (WallpaperThumbnail *tile : std::as_const(m_tiles)) {
        order << tile;
        if (tile->deleteBadge())
            order << tile->deleteBadge();
    }
    order << m_addTile;
    ButtonFocus::setTabOrder(order);
    // New tiles start unmarked, so the marks are set again from the current background.
    refreshMarks();
}

void WallpapersSectionView::refreshMarks()
{
    // Tiles follow the lists' order with system pictures first, so an index below the system count
    // is a system picture. A URL found in both lists is still told apart by its source.
    const int systemCount = int(m_systemWallpapers.size());
    for (int i = 0; i < m_tiles.size(); ++i) {
        const QUrl url = m_tiles[i]->url();
        m_tiles[i]->setSelected(i < systemCount ? isSystemWallpaperSelected(url) : isCustomWallpaperSelected(url));
    }
}

} // namespace framelark
