#pragma once

#include <QWidget>

class QCheckBox;

namespace framelark {

class ExportSettings;
class SliderGroup;

// The "Editor" page: the padding, auto-balance, corner radius and shadow
// that every new editor document starts with.
class EditorDefaultsSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit EditorDefaultsSettingsView(ExportSettings &settings, QWidget *parent = nullptr);

    // "40px": the value cut toward zero.
    static QString pixelText(double value);
    // "35%": the opacity times 100 in single precision, cut toward zero.
    static QString opacityText(float opacity);

    SliderGroup *paddingGroup() const { return m_padding; }
    QCheckBox *autoBalanceSwitch() const { return m_autoBalance; }
    SliderGroup *cornerRadiusGroup() const { return m_cornerRadius; }
    QCheckBox *shadowSwitch() const { return m_shadow; }
    SliderGroup *shadowBlurGroup() const { return m_shadowBlur; }
    SliderGroup *shadowOpacityGroup() const { return m_shadowOpacity; }

private:
    void refresh();

    ExportSettings &m_settings;
    SliderGroup *m_padding;
    QCheckBox *m_autoBalance;
    SliderGroup *m_cornerRadius;
    QCheckBox *m_shadow;
    SliderGroup *m_shadowBlur;
    SliderGroup *m_shadowOpacity;
};

} // namespace framelark
