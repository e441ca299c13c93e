#pragma once

#include "editor/model/BackgroundStyle.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace framelark {

class AddWallpaperThumbnail;
class SystemWallpaperDiscovery;
class TilePictures;
class WallpaperImageCache;
class WallpaperThumbnail;

// The "Wallpapers" section: the desktop pictures of the screens, the
// pictures the user added, and a tile that adds one, two to a row. Added
// pictures are byte copies under new names in the panel's own folder
// ("Framelark/CustomWallpapers" in the user's data folder); the section
// lists, imports and deletes them itself and logs what it does
// ("[Wallpaper] ...": routine lines at debug level, failures as warnings). A click reports the wallpaper as the
// background; the current one is outlined.
class WallpapersSectionView : public QWidget
{
    Q_OBJECT
public:
    // What the file picker gave: a file, nothing (cancelled), or an error.
    struct PickResult {
        std::optional<QString> path;
        QString error;
    };
    struct Options {
        // The folder of added pictures; empty means the user's one.
        QString folder;
        // Asks the user for one picture file; by default the desktop's
        // file dialog.
        std::function<PickResult(QWidget *parent)> pickPicture;
        // Where the "[Wallpaper] " lines go; by default the editor panel's
        // log.
        std::function<void(const QString &line)> printLine;
    };

    // A deleted picture is forgotten by `pictures`, the documents' decoded
    // wallpapers; the tiles read theirs through `tiles`.
    WallpapersSectionView(SystemWallpaperDiscovery &discovery, WallpaperImageCache &pictures, TilePictures &tiles,
        Options options = {}, QWidget *parent = nullptr);

    // "Framelark/CustomWallpapers" in the user's data folder.
    static QString defaultFolder();
    // A desktop picture's name: its file name without extension, dashes as
    // spaces, each word capitalised.
    static QString displayName(const QUrl &url);

    void setBackground(const BackgroundStyle &background);

    // Each time the section is shown: the desktop pictures, then the folder.
    void loadWallpapers();
    void loadCustomWallpapers();
    void handleFilePickerResult(const PickResult &result);
    // The copy's URL, or none (reported).
    std::optional<QUrl> addCustomWallpaper(const QString &sourcePath);
    void deleteCustomWallpaper(const QUrl &url);
    bool isSystemWallpaperSelected(const QUrl &url) const;
    bool isCustomWallpaperSelected(const QUrl &url) const;

    QString folder() const { return m_folder; }
    const QList<QUrl> &systemWallpapers() const { return m_systemWallpapers; }
    const QList<QUrl> &customWallpapers() const { return m_customWallpapers; }
    const QList<WallpaperThumbnail *> &tiles() const { return m_tiles; }
    AddWallpaperThumbnail *addTile() const { return m_addTile; }

signals:
    void backgroundChosen(const framelark::BackgroundStyle &background);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void print(const QString &line, QtMsgType type = QtDebugMsg) const;
    void rebuildTiles();
    void refreshMarks();

    SystemWallpaperDiscovery &m_discovery;
    WallpaperImageCache &m_pictures;
    TilePictures &m_tilePictures;
    QString m_folder;
    std::function<PickResult(QWidget *)> m_pickPicture;
    std::function<void(const QString &)> m_printLine;
    BackgroundStyle m_background;
    QList<QUrl> m_systemWallpapers;
    QList<QUrl> m_customWallpapers;
    QGridLayout *m_grid;
    QList<WallpaperThumbnail *> m_tiles;
    AddWallpaperThumbnail *m_addTile;
};

} // namespace framelark
