/*
 * Builds the After Capture form: two switches bound both ways to ExportSettings, and a row with
 * the thumbnail's auto-dismiss slider and its value label. Slider edits go to setAutoDismissDelay.
 * The settings' delay-changed signal drives showDelay(), which moves the slider and rewrites the
 * label, so both also follow changes made elsewhere.
 */
#include "settings/AfterCaptureSettingsView.h"

#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SettingsForm.h"
#include "settings/SteppedSlider.h"
#include "settings/SwitchBinding.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace framelark {

AfterCaptureSettingsView::AfterCaptureSettingsView(ExportSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_autoCopy(new QCheckBox(tr("Auto-copy to clipboard")))
    , m_floatingThumbnail(new QCheckBox(tr("Show floating thumbnail")))
    , m_autoDismiss(new SteppedSlider(0, 30, 1))
    , m_autoDismissValue(PageStyle::label({}))
{
    auto *form = new SettingsForm;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    FormSection *actions = form->addSection(tr("Automatic Actions"));
    actions->addRow(m_autoCopy);
    actions->addRow(m_floatingThumbnail);

    auto *delayRow = new QHBoxLayout;
    auto *delayText = PageStyle::label(tr("Auto-dismiss after:"));
    delayText->setWordWrap(false);
    delayRow->addWidget(delayText);
    delayRow->addWidget(m_autoDismiss, 1);
    // The value label must not wrap, so that its fixed width below holds on one line.
    m_autoDismissValue->setWordWrap(false);
    // At least as wide as its widest value in the page's font: no value is
    // cut, whatever the size of the user's font, and the slider keeps its
    // length as the value changes.
    int widest = 48;
    // Measures the label of each value the slider offers, keeping the widest, with 48 as the
    // floor. The width is then fixed at that plus 2.
    for (double delay : m_autoDismiss->offeredValues())
        widest = std::max(widest, m_autoDismissValue->fontMetrics().horizontalAdvance(autoDismissLabel(delay)));
    m_autoDismissValue->setFixedWidth(widest + 2);
    m_autoDismissValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delayRow->addWidget(m_autoDismissValue);
    // Gives the slider the same name its row's text shows, for assistive tools.
    m_autoDismiss->setAccessibleName(tr("Auto-dismiss after:"));
    form->addSection(tr("Floating Thumbnail"))->addRow(delayRow);
    form->finish();

    // bindSwitch ties each checkbox to its getter, setter and change signal, so the switch and the
    // setting stay in step.
    bindSwitch(m_autoCopy, &settings, &ExportSettings::autoCopyToClipboard, &ExportSettings::setAutoCopyToClipboard,
        &ExportSettings::autoCopyToClipboardChanged);
    bindSwitch(m_floatingThumbnail, &settings, &ExportSettings::showFloatingThumbnail,
        &ExportSettings::setShowFloatingThumbnail, &ExportSettings::showFloatingThumbnailChanged);
    connect(m_autoDismiss, &SteppedSlider::valueEdited, &settings, &ExportSettings::setAutoDismissDelay);
    connect(&settings, &ExportSettings::autoDismissDelayChanged, this, &AfterCaptureSettingsView::showDelay);
    // Called once so that the slider and label show the stored delay before any change arrives.
    showDelay();
}

QString AfterCaptureSettingsView::autoDismissLabel(double delay)
{
    // Only an exact zero reads as "Never". Every other delay is shown through
    // PageStyle::wholeNumber.
    if (delay == 0)
        return tr("Never");
    return QStringLiteral("%1s").arg(PageStyle::wholeNumber(delay));
}

void AfterCaptureSettingsView::showDelay()
{
    const double delay = m_settings.autoDismissDelay();
    // showValue moves the slider to the stored delay, and the label below is rewritten from the
    // same value.
    m_autoDismiss->showValue(delay);
    m_autoDismissValue->setText(autoDismissLabel(delay));
}

} // namespace framelark
