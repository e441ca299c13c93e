#pragma once

#include "editor/model/BackgroundPreset.h"

#include <QColor>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QGridLayout;

namespace framelark {

class AddWallpaperThumbnail;
class ColorCircleButton;
class ColorWell;
class ExportSettings;
class GradientPresetButton;
class NoneBackgroundButton;
class SwatchGrid;
class SystemWallpaperDiscovery;
class TilePictures;
class WallpaperThumbnail;

// The "Background" page: the background a new editor document starts with
// (none, a gradient preset, a plain colour, a desktop picture or a picture
// the user added). Added pictures are copied into a folder of the page's
// own ("Framelark/Wallpapers" in the user's data folder) under new names.
// A picked file that cannot be read as a picture, or copied, is refused
// with a message; otherwise what cannot be read or deleted leaves things as
// they were.
class BackgroundSettingsView : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        // The page's picture folder; empty means "<data folder>/Wallpapers".
        QString wallpapersFolder;
        // Asks the user for a picture file (PNG, JPEG, HEIC or TIFF); none
        // when cancelled. By default the desktop's file dialog.
        std::function<std::optional<QString>(QWidget *parent)> pickPicture;
    };

    static constexpr int collapsedGradientCount = 10;

    // The picture tiles read their pictures through `tiles`.
    BackgroundSettingsView(ExportSettings &settings, SystemWallpaperDiscovery &discovery, TilePictures &tiles,
        Options options = {}, QWidget *parent = nullptr);

    // Run each time the page is shown: the desktop pictures, the added
    // pictures, and the colour well's colour for a plain-colour choice.
    void loadWallpapers();
    void loadCustomWallpapers();
    // The colour well takes the stored colour when a plain colour is chosen.
    void syncCustomColor();
    // The first ten gradient presets, or all twenty while expanded.
    std::vector<BackgroundPreset> visibleGradientPresets() const;
    // The add tile's action: pick, read, copy, list and choose the copy. A
    // file that cannot be read as a picture is refused, with a message.
    void importCustomWallpaper();
    // The delete badge's action. The chosen picture's deletion falls back to
    // the Sunset gradient.
    void deleteCustomWallpaper(const QUrl &url);

    QString wallpapersFolder() const { return m_folder; }
    bool showAllGradients() const { return m_showAllGradients; }
    void setShowAllGradients(bool value);
    QList<QUrl> systemWallpapers() const { return m_systemWallpapers; }
    QList<QUrl> customWallpapers() const { return m_customWallpapers; }
    QColor customColor() const;

    NoneBackgroundButton *noneButton() const { return m_none; }
    QAbstractButton *showMoreButton() const { return m_showMore; }
    QList<GradientPresetButton *> gradientButtons() const { return m_gradientButtons; }
    QList<ColorCircleButton *> colorButtons() const { return m_colorButtons; }
    ColorWell *colorWell() const { return m_colorWell; }
    QList<WallpaperThumbnail *> wallpaperTiles() const { return m_wallpaperTiles; }
    AddWallpaperThumbnail *addTile() const { return m_addTile; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refusePicture(const QString &path, const QString &reason);
    void rebuildGradients();
    void rebuildWallpaperTiles();
    void refreshMarks();
    void chooseType(const QString &type);

    ExportSettings &m_settings;
    SystemWallpaperDiscovery &m_discovery;
    TilePictures &m_tiles;
    QString m_folder;
    std::function<std::optional<QString>(QWidget *)> m_pickPicture;

    bool m_showAllGradients = false;
    QList<QUrl> m_systemWallpapers;
    QList<QUrl> m_customWallpapers;

    NoneBackgroundButton *m_none;
    QAbstractButton *m_showMore;
    QGridLayout *m_gradientGrid;
    QList<GradientPresetButton *> m_gradientButtons;
    SwatchGrid *m_colorGrid;
    QList<ColorCircleButton *> m_colorButtons;
    ColorWell *m_colorWell;
    QGridLayout *m_wallpaperGrid;
    QList<WallpaperThumbnail *> m_wallpaperTiles;
    AddWallpaperThumbnail *m_addTile;
};

} // namespace framelark
