/*
 * Builds the page of editor defaults and keeps it in step with ExportSettings in both directions.
 * Slider edits and switches write to the settings. Every change signal from the settings runs
 * refresh(), which shows the stored values and hides the shadow rows while the shadow is off.
 * Cards group the controls, and the Shadow card animates its height when those rows appear or
 * disappear.
 */
#include "settings/EditorDefaultsSettingsView.h"

#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SliderGroup.h"
#include "settings/SwitchBinding.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace framelark {

namespace {

// A card of the page: a heading and its controls on a faint rounded panel.
class Card : public QWidget
{
public:
    // The heading sits on top, with the controls stacked 12 px apart below it.
    Card(const QString &heading, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(14, 12, 14, 14);
        m_layout->setSpacing(12);
        auto *title = PageStyle::label(heading, PageStyle::TextStyle::subheadline);
        QFont font = title->font();
        font.setWeight(QFont::Medium);
        title->setFont(font);
        m_layout->addWidget(title);
    }

    // Callers add their controls to this layout, below the heading.
    QVBoxLayout *rows() const { return m_layout; }

    // Grows or shrinks to its new content over 0.2 s instead of jumping.
    void animateHeightFrom(int startHeight)
    {
        // The target is the height the new content asks for. With nothing to change, or with the
        // card not shown, the height simply jumps.
        const int endHeight = sizeHint().height();
        if (startHeight == endHeight || !isVisible())
            return;
        // Animating maximumHeight clips the card while the layout settles. The animation is owned
        // by the card and deletes itself when it stops.
        auto *animation = new QPropertyAnimation(this, "maximumHeight", this);
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setStartValue(startHeight);
        animation->setEndValue(endHeight);
        // When the animation finishes, the cap is lifted so later content and resizing are not
        // held to the final height.
        connect(animation, &QPropertyAnimation::finished, this, [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PageStyle::secondaryFill(palette(), 0.06));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QVBoxLayout *m_layout;
};

} // namespace

QString EditorDefaultsSettingsView::pixelText(double value)
{
    return QStringLiteral("%1px").arg(PageStyle::wholeNumber(value));
}

QString EditorDefaultsSettingsView::opacityText(float opacity)
{
    // The product is taken in single precision, the opacity's own type, before it is widened for
    // formatting.
    const float percent = opacity * 100.0f;
    return QStringLiteral("%1%").arg(PageStyle::wholeNumber(double(percent)));
}

// The slider ranges match the ranges ExportSettings clamps to: padding 0 to 300 in steps of 10,
// radius and blur 0 to 50 in steps of 2, and opacity 0 to 1 in steps of 0.05, shown as a percent.
EditorDefaultsSettingsView::EditorDefaultsSettingsView(ExportSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_padding(new SliderGroup(tr("Padding"), 0, 300, 10, pixelText))
    , m_autoBalance(new QCheckBox(tr("Auto Balance")))
    , m_cornerRadius(new SliderGroup(tr("Corner Radius"), 0, 50, 2, pixelText))
    , m_shadow(new QCheckBox(tr("Enable Shadow")))
    , m_shadowBlur(new SliderGroup(tr("Blur"), 0, 50, 2, pixelText))
    , m_shadowOpacity(
          new SliderGroup(tr("Opacity"), 0, 1, 0.05, [](double value) { return opacityText(float(value)); }))
{
    QVBoxLayout *column = PageStyle::scrollingColumn(this, 20);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(PageStyle::label(tr("Editor Defaults"), PageStyle::TextStyle::headline));
    heading->addWidget(PageStyle::label(tr("Configure default values applied when opening the editor."),
        PageStyle::TextStyle::caption, PageStyle::Tone::secondary));
    column->addLayout(heading);

    auto *canvas = new Card(tr("Canvas"));
    canvas->rows()->addWidget(m_padding);
    auto *balance = new QVBoxLayout;
    balance->setSpacing(2);
    balance->addWidget(m_autoBalance);
    balance->addWidget(PageStyle::label(tr("Automatically trim transparent edges for balanced positioning."),
        PageStyle::TextStyle::caption, PageStyle::Tone::tertiary));
    canvas->rows()->addLayout(balance);
    column->addWidget(canvas);

    auto *image = new Card(tr("Image"));
    image->rows()->addWidget(m_cornerRadius);
    column->addWidget(image);

    auto *shadow = new Card(tr("Shadow"));
    shadow->rows()->addWidget(m_shadow);
    shadow->rows()->addWidget(m_shadowBlur);
    shadow->rows()->addWidget(m_shadowOpacity);
    column->addWidget(shadow);
    column->addStretch();

    // The two switches are bound both ways through bindSwitch. The sliders below write only on
    // edits and are updated back through refresh.
    bindSwitch(m_autoBalance, &settings, &ExportSettings::defaultAutoBalance, &ExportSettings::setDefaultAutoBalance,
        &ExportSettings::defaultAutoBalanceChanged);
    bindSwitch(m_shadow, &settings, &ExportSettings::defaultShadowEnabled, &ExportSettings::setDefaultShadowEnabled,
        &ExportSettings::defaultShadowEnabledChanged);
    connect(m_padding, &SliderGroup::valueEdited, &settings, &ExportSettings::setDefaultPadding);
    connect(m_cornerRadius, &SliderGroup::valueEdited, &settings, &ExportSettings::setDefaultCornerRadius);
    connect(m_shadowBlur, &SliderGroup::valueEdited, &settings, &ExportSettings::setDefaultShadowBlur);
    // Opacity is stored as a float, so the slider's double is narrowed here.
    connect(m_shadowOpacity, &SliderGroup::valueEdited, &settings,
        [&settings](double value) { settings.setDefaultShadowOpacity(float(value)); });

    connect(&settings, &ExportSettings::defaultPaddingChanged, this, &EditorDefaultsSettingsView::refresh);
    connect(&settings, &ExportSettings::defaultCornerRadiusChanged, this, &EditorDefaultsSettingsView::refresh);
    connect(&settings, &ExportSettings::defaultShadowBlurChanged, this, &EditorDefaultsSettingsView::refresh);
    connect(&settings, &ExportSettings::defaultShadowOpacityChanged, this, &EditorDefaultsSettingsView::refresh);
    // Toggling the shadow measures the card before refresh() shows or hides its rows, then
    // animates from that height. With the shadow card as context, the connection ends when the
    // card is destroyed.
    connect(&settings, &ExportSettings::defaultShadowEnabledChanged, shadow, [this, shadow] {
        const int before = shadow->height();
        refresh();
        shadow->animateHeightFrom(before);
    });
    // Fills the controls with the loaded values before the page is first shown.
    refresh();
}

void EditorDefaultsSettingsView::refresh()
{
    m_padding->showValue(m_settings.defaultPadding());
    m_cornerRadius->showValue(m_settings.defaultCornerRadius());
    m_shadowBlur->showValue(m_settings.defaultShadowBlur());
    m_shadowOpacity->showValue(double(m_settings.defaultShadowOpacity()));
    // Hidden rows keep their values; turning the shadow on shows them again.
    m_shadowBlur->setVisible(m_settings.defaultShadowEnabled());
    m_shadowOpacity->setVisible(m_settings.defaultShadowEnabled());
}

} // namespace framelark
