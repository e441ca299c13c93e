#pragma once

#include "editor/panel/StyleDropdownButton.h"

#include <QList>
#include <QPointer>

#include <vector>

#include <QFrame>

namespace framelark {

class ColorChooser;

// A style dropdown for a colour: the chip shows a swatch of the bound
// colour; its popover holds the preset swatches in one column (the one
// matching the bound colour outlined in the accent colour), a divider and a
// palette button that opens the colour dialog. A swatch writes its colour
// and closes the popover; the dialog writes every colour the user passes
// through, and the colour it started from again when cancelled, all of it
// one edit of the palette, kept or dropped as a whole. The dialog and its
// connections go with the dropdown.
class ColorDropdownButton : public StyleDropdownButton
{
    Q_OBJECT
public:
    ColorDropdownButton(const QString &helpTag, std::vector<Color> presets, StyleBinding<Color> binding,
        QWidget *parent = nullptr);
    ~ColorDropdownButton() override;

    void refresh() override;
    const std::vector<Color> &presets() const { return m_presets; }
    // The popover's swatches, in preset order, and its palette button.
    QList<QAbstractButton *> swatchButtons() const;
    QAbstractButton *paletteButton() const { return m_paletteButton; }
    ColorChooser *chooser() const { return m_chooser; }
    // The swatch outlined for the bound colour, or -1.
    int matchingPreset() const;

private:
    void togglePopover();

    std::vector<Color> m_presets;
    StyleBinding<Color> m_binding;
    ColorChooser *m_chooser;
    Color m_colorBeforeDialog;
    bool m_dialogEditOpen = false;
    QPointer<QAbstractButton> m_paletteButton;
};

} // namespace framelark
