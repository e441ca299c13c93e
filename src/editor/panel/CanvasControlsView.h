#pragma once

#include "core/Color.h"
#include "editor/model/AspectRatio.h"
#include "editor/model/ImageAlignment.h"
#include "editor/panel/BorderColorPopover.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QToolButton;

namespace framelark {

class AlignmentGridView;

class ColorChooser;
class ColorCircleButton;
class CompactSlider;
class PanelSlider;

// The lowest block of the side panel: how the screenshot sits on its
// canvas. Padding, inset with auto-balance, shadow, corners, border width
// and (only while there is a border) its colour, alignment and ratio. It
// shows the values it is given and reports each change; a slider drag and a
// colour dialog report their start and end around their values.
class CanvasControlsView : public QWidget
{
    Q_OBJECT
public:
    struct Values {
        double padding = 0;
        double insetWidth = 0;
        bool autoBalance = false;
        ImageAlignment alignment = ImageAlignment::center;
        AspectRatio aspectRatio = AspectRatio::automatic;
        double shadowBlur = 0;
        double cornerRadius = 0;
        double borderWidth = 0;
        Color borderColor = Color::white();

        bool operator==(const Values &) const = default;
    };

    explicit CanvasControlsView(QWidget *parent = nullptr);

    void setValues(const Values &values);
    const Values &values() const { return m_values; }

    PanelSlider *paddingSlider() const { return m_padding; }
    PanelSlider *insetSlider() const { return m_inset; }
    QCheckBox *autoBalanceBox() const { return m_autoBalance; }
    CompactSlider *shadowSlider() const { return m_shadow; }
    CompactSlider *cornersSlider() const { return m_corners; }
    CompactSlider *borderSlider() const { return m_border; }
    // The "Color" caption and button, shown only while there is a border.
    QWidget *borderColorColumn() const { return m_borderColorColumn; }
    ColorCircleButton *borderColorButton() const { return m_borderColorButton; }
    BorderColorPopover *borderColorPopover() const { return m_popover; }
    ColorChooser *borderColorChooser() const { return m_chooser; }
    AlignmentGridView *alignmentGrid() const { return m_alignmentGrid; }
    QToolButton *ratioButton() const { return m_ratio; }

signals:
    void paddingEdited(double value);
    void insetWidthEdited(double value);
    void autoBalanceToggled(bool on);
    void alignmentChosen(framelark::ImageAlignment alignment);
    void aspectRatioChosen(framelark::AspectRatio ratio);
    void shadowBlurEdited(double value);
    void cornerRadiusEdited(double value);
    void borderWidthEdited(double value);
    void borderColorChosen(const framelark::Color &color);
    // Around a slider drag or a colour dialog: the values between are one
    // edit; a cancelled edit is to be undone.
    void editStarted();
    void editFinished(bool keep);

private:
    void watchGesture(PanelSlider *slider);
    void toggleBorderColorPopover();

    Values m_values;
    PanelSlider *m_padding;
    PanelSlider *m_inset;
    QCheckBox *m_autoBalance;
    CompactSlider *m_shadow;
    CompactSlider *m_corners;
    CompactSlider *m_border;
    QWidget *m_borderColorColumn;
    ColorCircleButton *m_borderColorButton;
    QPointer<BorderColorPopover> m_popover;
    ColorChooser *m_chooser;
    AlignmentGridView *m_alignmentGrid;
    QToolButton *m_ratio;
};

} // namespace framelark
