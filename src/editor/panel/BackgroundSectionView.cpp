/*
 * Builds the background block: a None button, a grid of gradient preset tiles, and a row of plain
 * colour swatches ending in a well that opens a colour chooser. Every click emits
 * backgroundChosen, but the marks follow only what setBackground() is given. The gradient tiles
 * are deleted and rebuilt each time the disclosure toggles, and each rebuild restores the tab
 * order and the marks. The chooser's start and finish are passed on as editStarted and
 * editFinished, and a cancelled edit puts the well's old colour back.
 */
#include "editor/panel/BackgroundSectionView.h"

#include "editor/model/BackgroundColorPresets.h"
#include "editor/panel/ColorChooser.h"
#include "editor/panel/PanelStyle.h"
#include "editor/panel/SidebarSectionView.h"
#include "settings/BackgroundTiles.h"
#include "settings/ButtonFocus.h"
#include "settings/ColorCircleButton.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace framelark {

namespace {

// Tiles per grid row: tile n goes to row n / 5 and column n % 5, so the tenth tile (index 9) ends
// the second row.
constexpr int gradientColumns = 5;

} // namespace

const std::vector<Color> &BackgroundSectionView::presetColors()
{
    return backgroundColorPresets();
}

BackgroundSectionView::BackgroundSectionView(QWidget *parent)
    : QWidget(parent)
    , m_none(new NoneBackgroundButton)
    , m_showMore(new DisclosureButton)
    , m_gradientGrid(new QGridLayout)
    , m_colorWell(new ColorWell)
    , m_chooser(new ColorChooser(m_colorWell, tr("Background Color"), false))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_none->setFont(PanelStyle::font(m_none->font(), 12, QFont::Medium));
    column->addWidget(m_none);
    connect(m_none, &QAbstractButton::clicked, this,
        [this] { emit backgroundChosen(BackgroundStyle::transparent()); });

    auto *gradients = new QWidget;
    m_gradientGrid->setContentsMargins(0, 0, 0, 0);
    m_gradientGrid->setSpacing(6);
    gradients->setLayout(m_gradientGrid);
    m_showMore->setFont(PanelStyle::font(m_showMore->font(), 10));
    m_showMore->setInk(Color::selectionAccent().toQColor());
    // Toggles between the first collapsedGradientCount presets and all of them.
    connect(m_showMore, &QAbstractButton::clicked, this, [this] { setShowAllGradients(!m_showAllGradients); });
    column->addWidget(new SidebarSectionView(tr("Gradients"), gradients, m_showMore));

    auto *colors = new SwatchGrid;
    for (const Color &color : presetColors()) {
        auto *swatch = new ColorCircleButton(color);
        connect(swatch, &QAbstractButton::clicked, this,
            [this, color] { emit backgroundChosen(BackgroundStyle::solid(color)); });
        colors->add(swatch);
        m_colorButtons << swatch;
    }
    // The well opens the panel's colour dialog, whose changes are one edit.
    QObject::disconnect(m_colorWell, &QAbstractButton::clicked, m_colorWell, nullptr);
    // The well starts at m_customColor, which is white.
    m_colorWell->setColor(m_customColor.toQColor());
    colors->add(m_colorWell);
    column->addWidget(new SidebarSectionView(tr("Plain color"), colors));

    connect(m_colorWell, &QAbstractButton::clicked, this, [this] { m_chooser->open(m_customColor); });
    connect(m_chooser, &ColorChooser::started, this, [this] {
        // The colour is saved before the edit so a cancel can restore the well.
        m_colorBeforeEdit = m_customColor;
        emit editStarted();
    });
    connect(m_chooser, &ColorChooser::colorEdited, this, [this](const Color &color) {
        // Alpha is dropped, so a solid background from the well is opaque, and an edit that
        // changes only alpha emits nothing.
        const Color opaque = Color::rgb(color.red, color.green, color.blue);
        // An unchanged colour emits no further choice.
        if (opaque == m_customColor)
            return;
        m_customColor = opaque;
        m_colorWell->setColor(opaque.toQColor());
        emit backgroundChosen(BackgroundStyle::solid(opaque));
    });
    connect(m_chooser, &ColorChooser::finished, this, [this](bool accepted) {
        if (!accepted) {
            // On a cancel the well goes back to the colour it had before the edit; the backgrounds
            // emitted during the edit are not taken back here.
            m_customColor = m_colorBeforeEdit;
            m_colorWell->setColor(m_customColor.toQColor());
        }
        emit editFinished(accepted);
    });

    // Called last so the swatches and the well already exist when the tab order is set.
    rebuildGradients();
}

void BackgroundSectionView::setBackground(const BackgroundStyle &background)
{
    m_background = background;
    refreshMarks();
}

void BackgroundSectionView::setShowAllGradients(bool value)
{
    if (m_showAllGradients == value)
        return;
    m_showAllGradients = value;
    m_showMore->setExpanded(value);
    rebuildGradients();
}

std::vector<BackgroundPreset> BackgroundSectionView::visibleGradientPresets() const
{
    std::vector<BackgroundPreset> presets = BackgroundPreset::presets(PresetCategory::gradient, std::nullopt);
    // While collapsed, more than ten presets are cut to the first ten; otherwise all are shown.
    if (!m_showAllGradients && presets.size() > size_t(collapsedGradientCount))
        presets.resize(collapsedGradientCount);
    return presets;
}

void BackgroundSectionView::rebuildGradients()
{
    // Deleting the old tiles also removes them from the grid layout.
    qDeleteAll(m_gradientButtons);
    m_gradientButtons.clear();
    int index = 0;
    for (const BackgroundPreset &preset : visibleGradientPresets()) {
        auto *tile = new GradientPresetButton(preset);
        // The preset's style is copied into the handler, so the handler does not depend on the
        // temporary preset list.
        connect(tile, &QAbstractButton::clicked, this, [this, style = preset.style] { emit backgroundChosen(style); });
        m_gradientGrid->addWidget(tile, index / gradientColumns, index % gradientColumns);
        m_gradientButtons << tile;
        ++index;
    }
    // Equal stretch keeps all five columns the same width, even when the last row is short.
    for (int c = 0; c < gradientColumns; ++c)
        m_gradientGrid->setColumnStretch(c, 1);
    // Tab follows the page down: "None", the gradients' switch and tiles,
    // then the colours, new tiles in their place rather than last.
    QList<QWidget *> order {m_none, m_showMore};
    for (GradientPresetButton *tile : std::as_const(m_gradientButtons))
        order << tile;
    for (ColorCircleButton *swatch : std::as_const(m_colorButtons))
        order << swatch;
    order << m_colorWell;
    ButtonFocus::setTabOrder(order);
    // New tiles start unmarked, so the current background is marked again.
    refreshMarks();
}

void BackgroundSectionView::refreshMarks()
{
    m_none->setSelected(m_background.is<BackgroundStyle::Transparent>());
    for (GradientPresetButton *tile : std::as_const(m_gradientButtons))
        tile->setSelected(tile->preset().style == m_background);
    const auto *solid = m_background.as<BackgroundStyle::Solid>();
    // A swatch is marked only while the background is solid with the same colour, so a well colour
    // equal to a preset also marks that swatch.
    for (ColorCircleButton *swatch : std::as_const(m_colorButtons))
        swatch->setSelected(solid && solid->color == swatch->color());
}

} // namespace framelark
