/*
 * Builds the Export settings page over one ExportSettings object. Widget edits go straight to the
 * settings through signal connections. The settings' change signals for the save folder, format,
 * quality and prefix call refresh, which rereads every shown value, so an edit made here or
 * elsewhere reaches the screen the same way. Showing the page refreshes too, because the preview
 * name carries the current time. The folder is picked through a replaceable chooser, which is the
 * desktop folder dialog when none is given.
 */
#include "settings/ExportSettingsView.h"

#include "settings/ElidedLabel.h"
#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsForm.h"
#include "settings/SteppedSlider.h"
#include "settings/SwitchBinding.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace framelark {

namespace {

std::optional<QUrl> chooseWithDialog(QWidget *parent, const QUrl &current)
{
    // The dialog opens in the current save folder. It returns an empty string when cancelled,
    // which becomes no folder.
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), current.toLocalFile());
    if (folder.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(folder);
}

// The labels follow allCases order, so a segment's index is the format's position in that list;
// both the format connection and refresh rely on this.
QStringList formatLabels()
{
    QStringList labels;
    for (ImageFormat format : allCases<ImageFormat>())
        labels << rawValue(format);
    return labels;
}

} // namespace

ExportSettingsView::ExportSettingsView(ExportSettings &settings, FolderChooser chooseFolder, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_chooseFolder(chooseFolder ? std::move(chooseFolder) : FolderChooser(chooseWithDialog))
    , m_folder(new ElidedLabel)
    , m_choose(new QPushButton(tr("Choose...")))
    , m_format(new SegmentedControl(formatLabels()))
    , m_quality(PageStyle::label({}))
    , m_qualitySlider(new SteppedSlider(0.5, 1.0, 0.1))
    , m_prefix(new QLineEdit)
    , m_preview(PageStyle::label({}, PageStyle::TextStyle::caption, PageStyle::Tone::secondary))
    , m_openAfterSave(new QCheckBox(tr("Open file after save")))
{
    auto *form = new SettingsForm;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    auto *folderRow = new QHBoxLayout;
    QPalette secondary = m_folder->palette();
    secondary.setColor(QPalette::WindowText, PageStyle::textColor(secondary, PageStyle::Tone::secondary));
    m_folder->setPalette(secondary);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_choose);
    form->addSection(tr("Save Location"))->addRow(folderRow);

    FormSection *format = form->addSection(tr("Format"));
    format->addRow(tr("Default format:"), m_format);
    auto *qualityRow = new QHBoxLayout;
    m_quality->setWordWrap(false);
    // Sized for qualityText(1.0), "Quality: 100%", plus 4 pixels, so the label keeps its width as
    // the slider value changes.
    m_quality->setMinimumWidth(QFontMetrics(m_quality->font()).horizontalAdvance(qualityText(1.0)) + 4);
    qualityRow->addWidget(m_quality);
    qualityRow->addWidget(m_qualitySlider, 1);
    m_qualitySlider->setAccessibleName(tr("Quality"));
    // Kept so refresh can hide the whole row when the default format isn't JPEG.
    m_qualityRow = format->addRow(qualityRow);

    FormSection *filename = form->addSection(tr("Filename"));
    auto *prefixRow = new QHBoxLayout;
    auto *prefixLabel = PageStyle::label(tr("Prefix:"));
    prefixLabel->setWordWrap(false);
    prefixLabel->setBuddy(m_prefix);
    prefixRow->addWidget(prefixLabel);
    prefixRow->addWidget(m_prefix, 1);
    filename->addRow(prefixRow);
    m_preview->setWordWrap(false);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filename->addRow(m_preview);

    form->addSection(tr("Behavior"))->addRow(m_openAfterSave);
    form->finish();

    connect(m_choose, &QPushButton::clicked, this, &ExportSettingsView::chooseSaveFolder);
    connect(m_format, &SegmentedControl::activated, &settings,
        [&settings](int index) {
            const auto &formats = allCases<ImageFormat>();
            // Indices outside the format list, such as -1, are ignored.
            if (index >= 0 && size_t(index) < formats.size())
                settings.setDefaultFormat(formats[size_t(index)]);
        });
    connect(m_qualitySlider, &SteppedSlider::valueEdited, &settings, &ExportSettings::setJpegQuality);
    // Every edit is stored as it is typed; the text is taken as it stands.
    connect(m_prefix, &QLineEdit::textEdited, &settings, &ExportSettings::setFilenamePrefix);
    bindSwitch(m_openAfterSave, &settings, &ExportSettings::openAfterSave, &ExportSettings::setOpenAfterSave,
        &ExportSettings::openAfterSaveChanged);

    // Each change, whichever widget or code made it, rereads all shown values and rebuilds the
    // preview.
    connect(&settings, &ExportSettings::saveFolderChanged, this, &ExportSettingsView::refresh);
    connect(&settings, &ExportSettings::defaultFormatChanged, this, &ExportSettingsView::refresh);
    connect(&settings, &ExportSettings::jpegQualityChanged, this, &ExportSettingsView::refresh);
    connect(&settings, &ExportSettings::filenamePrefixChanged, this, &ExportSettingsView::refresh);
    // Fills the widgets before any change arrives.
    refresh();
}

QString ExportSettingsView::qualityText(double quality)
{
    // For example, 0.5 gives 50, shown as "Quality: 50%".
    return tr("Quality: %1%").arg(PageStyle::wholeNumber(quality * 100));
}

void ExportSettingsView::chooseSaveFolder()
{
    // A cancelled choice leaves the setting alone. A chosen folder goes through setSaveFolder,
    // whose change signal then refreshes the label.
    if (const auto folder = m_chooseFolder(this, m_settings.saveFolder()))
        m_settings.setSaveFolder(*folder);
}

void ExportSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The preview names a file saved now.
    refresh();
}

void ExportSettingsView::refresh()
{
    m_folder->setText(m_settings.saveFolder().toLocalFile());
    const auto &formats = allCases<ImageFormat>();
    m_format->setCurrentIndex(
        int(std::find(formats.begin(), formats.end(), m_settings.defaultFormat()) - formats.begin()));
    // Quality applies only to JPEG, so the row hides for any other format.
    m_qualityRow->setVisible(m_settings.defaultFormat() == ImageFormat::jpeg);
    m_quality->setText(qualityText(m_settings.jpegQuality()));
    m_qualitySlider->showValue(m_settings.jpegQuality());
    // Rewriting the text while the user types would move the cursor.
    if (m_prefix->text() != m_settings.filenamePrefix())
        m_prefix->setText(m_settings.filenamePrefix());
    // With no format, the name uses the default format and the current time, so the preview ages
    // until the next refresh.
    m_preview->setText(tr("Preview: %1").arg(m_settings.generateFilename()));
}

} // namespace framelark
