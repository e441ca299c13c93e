#pragma once

#include "core/Color.h"
#include "editor/model/BackgroundPreset.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>

namespace framelark {

class TilePictures;

// The tiles of the Background page: a gradient preset, a picture, the tile
// that adds a picture, the "None" button, and the colour well.

// A square swatch of a gradient preset, named in its tooltip; ringed and
// ticked while chosen.
class GradientPresetButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GradientPresetButton(const BackgroundPreset &preset, QWidget *parent = nullptr);

    const BackgroundPreset &preset() const { return m_preset; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {56, 56}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BackgroundPreset m_preset;
    bool m_selected = false;
};

// A picture tile, 44 px high and as wide as its cell: the picture filling
// it (cropped), read through `pictures`, or a grey tile when the file is no
// picture. Ringed while
// chosen; an added picture shows a delete badge while the pointer is over it
// or the focus is on it or its badge (Tab goes from the tile to the badge).
class WallpaperThumbnail : public QAbstractButton
{
    Q_OBJECT
public:
    WallpaperThumbnail(const QUrl &url, TilePictures &pictures, bool showDelete, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool hasPicture() const { return !m_picture.isNull(); }
    bool isHovering() const { return m_hovering; }
    // The badge that deletes an added picture; none on desktop pictures.
    QAbstractButton *deleteBadge() const { return m_deleteBadge; }

    QSize sizeHint() const override { return {120, 44}; }

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);
    void showBadgeLater();
    void showBadge();

    QUrl m_url;
    QImage m_picture;
    bool m_selected = false;
    bool m_hovering = false;
    QAbstractButton *m_deleteBadge = nullptr;
};

// The last picture tile: a dashed outline with a plus, "Add custom
// wallpaper" in its tooltip.
class AddWallpaperThumbnail : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AddWallpaperThumbnail(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {120, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The full-width "None" button, filled with the accent colour while chosen.
class NoneBackgroundButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit NoneBackgroundButton(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

// A round colour well, 28 px across, showing its colour inside a ring of
// hues. Clicking it opens the desktop's colour chooser (without opacity);
// every colour the user passes through there is reported.
class ColorWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Shows a colour without reporting it.
    void setColor(const QColor &color);
    // The chooser while it is open.
    QColorDialog *dialog() const { return m_dialog; }

    QSize sizeHint() const override { return {28, 28}; }

signals:
    void colorEdited(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QColor m_color = Qt::white;
    // The chooser is the well's child, so it goes while the well is being
    // destroyed: a guarded pointer, not a handler on the half-destroyed well.
    QPointer<QColorDialog> m_dialog;
};

// "Show more" or "Show less" with a chevron, in the accent colour: the
// switch of a collapsed grid.
class DisclosureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DisclosureButton(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The colour of the text and chevron; the palette's accent by default.
    void setInk(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int chevron = 9;
    // Room at each end for the focus ring, clear of the text.
    static constexpr int ringRoom = 4;
    bool m_expanded = false;
    QColor m_ink;
};

// Fixed-size swatches in as many columns as fit (each column 26 to 36 px
// wide, 6 px apart), each swatch centred in its cell.
class SwatchGrid : public QWidget
{
    Q_OBJECT
public:
    explicit SwatchGrid(QWidget *parent = nullptr);

    void add(QWidget *item);
    int columnCount() const { return columnCount(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {minColumn, rowHeight}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int minColumn = 26;
    static constexpr int maxColumn = 36;
    static constexpr int spacing = 6;
    static constexpr int rowHeight = 28;

    static int columnCount(int width) { return std::max(1, (width + spacing) / (minColumn + spacing)); }

    QList<QWidget *> m_items;
};

} // namespace framelark
