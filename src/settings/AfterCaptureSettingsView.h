#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace framelark {

class ExportSettings;
class SteppedSlider;

// The "After Capture" page: automatic copy, the floating thumbnail, and how
// long a thumbnail waits before it saves itself.
class AfterCaptureSettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit AfterCaptureSettingsView(ExportSettings &settings, QWidget *parent = nullptr);

    // "Never" for no delay, otherwise the whole seconds and "s" ("5s").
    static QString autoDismissLabel(double delay);

    QCheckBox *autoCopySwitch() const { return m_autoCopy; }
    QCheckBox *floatingThumbnailSwitch() const { return m_floatingThumbnail; }
    SteppedSlider *autoDismissSlider() const { return m_autoDismiss; }
    QLabel *autoDismissValue() const { return m_autoDismissValue; }

private:
    void showDelay();

    ExportSettings &m_settings;
    QCheckBox *m_autoCopy;
    QCheckBox *m_floatingThumbnail;
    SteppedSlider *m_autoDismiss;
    QLabel *m_autoDismissValue;
};

} // namespace framelark
