#pragma once

#include "editor/model/BackgroundPreset.h"
#include "editor/model/BackgroundStyle.h"

#include <QList>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace framelark {

class ColorChooser;
class ColorCircleButton;
class ColorWell;
class DisclosureButton;
class GradientPresetButton;
class NoneBackgroundButton;

// The top block of the side panel: no background, a gradient preset (the
// first ten until "Show more"), one of fourteen plain colours or any colour
// from the colour dialog. It marks the background it is given ("None"
// filled, a preset or a swatch ringed) and reports each choice; the colour
// dialog reports its start and end around the colours it passes through.
class BackgroundSectionView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int collapsedGradientCount = 10;

    explicit BackgroundSectionView(QWidget *parent = nullptr);

    // The fourteen plain colours: black, white, then twelve.
    static const std::vector<Color> &presetColors();

    void setBackground(const BackgroundStyle &background);
    bool showAllGradients() const { return m_showAllGradients; }
    void setShowAllGradients(bool value);
    std::vector<BackgroundPreset> visibleGradientPresets() const;
    // The colour the well shows: white at first, then the last one chosen
    // with it; never taken from the document.
    Color customColor() const { return m_customColor; }

    NoneBackgroundButton *noneButton() const { return m_none; }
    DisclosureButton *showMoreButton() const { return m_showMore; }
    const QList<GradientPresetButton *> &gradientButtons() const { return m_gradientButtons; }
    const QList<ColorCircleButton *> &colorButtons() const { return m_colorButtons; }
    ColorWell *colorWell() const { return m_colorWell; }
    ColorChooser *colorChooser() const { return m_chooser; }

signals:
    void backgroundChosen(const framelark::BackgroundStyle &background);
    void editStarted();
    void editFinished(bool keep);

private:
    void rebuildGradients();
    void refreshMarks();

    BackgroundStyle m_background;
    bool m_showAllGradients = false;
    Color m_customColor = Color::white();
    Color m_colorBeforeEdit = Color::white();
    NoneBackgroundButton *m_none;
    DisclosureButton *m_showMore;
    QGridLayout *m_gradientGrid;
    QList<GradientPresetButton *> m_gradientButtons;
    QList<ColorCircleButton *> m_colorButtons;
    ColorWell *m_colorWell;
    ColorChooser *m_chooser;
};

} // namespace framelark
