#pragma once

#include "settings/BackgroundSettingsView.h"
#include "settings/ExportSettingsView.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace framelark {

class CaptureShortcuts;
class ExportSettings;
class SystemWallpaperDiscovery;
class TilePictures;
class Updater;

// The Preferences window: eight tabs, "General", "After Capture",
// "Background", "Editor", "OCR", "Export", "History" and "About", chosen from
// a row of buttons (a picture over a name) at the top. Every control writes
// its setting at once; there is nothing to apply. Opens on "General", large
// enough to show each page whole (at least 500 x 460, at most what the
// screen offers), and may be made larger; the chosen tab is not remembered.
// Escape and Ctrl+W close it.
class PreferencesView : public QWidget
{
    Q_OBJECT
public:
    // What the window needs from outside its own folder, and the file
    // dialogs tests replace.
    struct Pages {
        // The "OCR" and "History" pages; a tab whose page is not given is
        // left out.
        std::function<QWidget *()> ocr;
        std::function<QWidget *()> history;
        ExportSettingsView::FolderChooser chooseFolder;
        BackgroundSettingsView::Options background;
    };

    static constexpr QSize smallestSize {500, 460};

    PreferencesView(ExportSettings &settings, Updater &updater, SystemWallpaperDiscovery &discovery,
        TilePictures &tiles, const CaptureShortcuts &held, Pages pages, QWidget *parent = nullptr);

    int count() const;
    QString tabText(int index) const;
    QToolButton *tabButton(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget *currentPage() const;
    // The page of a tab by its label; null when the tab is left out.
    QWidget *page(const QString &label) const;

    // Room for the tab row and the tallest and widest page shown whole.
    QSize sizeHint() const override;

private:
    // The tab row and frame around the pages.
    QSize aroundPages() const;
    // `wanted` within what the screen offers, no smaller than the least.
    QSize fittingSize(QSize wanted) const;

    QButtonGroup *m_buttons;
    QList<QToolButton *> m_tabButtons;
    QStackedWidget *m_pages;
};

} // namespace framelark
