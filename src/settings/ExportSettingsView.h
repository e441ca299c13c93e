#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace framelark {

class ElidedLabel;
class ExportSettings;
class SegmentedControl;
class SteppedSlider;

// The "Export" page: the save folder, the default format with the JPEG
// quality, the file-name prefix with a preview of the next name, and
// whether a saved file is opened.
class ExportSettingsView : public QWidget
{
    Q_OBJECT
public:
    // Asks the user for a folder, starting in `current`; none when
    // cancelled.
    using FolderChooser = std::function<std::optional<QUrl>(QWidget *parent, const QUrl &current)>;

    // By default the desktop's folder dialog chooses the folder.
    explicit ExportSettingsView(ExportSettings &settings, FolderChooser chooseFolder = {}, QWidget *parent = nullptr);

    // The "Choose..." button's action: a chosen folder becomes the save
    // folder; a cancelled choice changes nothing.
    void chooseSaveFolder();

    // "Quality: 90%": the quality times 100, cut toward zero.
    static QString qualityText(double quality);

    ElidedLabel *folderLabel() const { return m_folder; }
    QPushButton *chooseButton() const { return m_choose; }
    SegmentedControl *formatPicker() const { return m_format; }
    QWidget *qualityRow() const { return m_qualityRow; }
    QLabel *qualityLabel() const { return m_quality; }
    SteppedSlider *qualitySlider() const { return m_qualitySlider; }
    QLineEdit *prefixField() const { return m_prefix; }
    QLabel *previewLabel() const { return m_preview; }
    QCheckBox *openAfterSaveSwitch() const { return m_openAfterSave; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ExportSettings &m_settings;
    FolderChooser m_chooseFolder;
    ElidedLabel *m_folder;
    QPushButton *m_choose;
    SegmentedControl *m_format;
    QWidget *m_qualityRow = nullptr;
    QLabel *m_quality;
    SteppedSlider *m_qualitySlider;
    QLineEdit *m_prefix;
    QLabel *m_preview;
    QCheckBox *m_openAfterSave;
};

} // namespace framelark
