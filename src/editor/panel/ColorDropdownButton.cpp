/*
 * A dropdown chip bound to one colour style value. A click opens a popover column of preset
 * swatches and a palette button; a swatch writes its colour at once, and the palette button opens
 * a ColorChooser dialog. A dialog session is wrapped in beginEdit and endEdit on the binding,
 * every colour passed through is written live, and the colour read at the start is written back on
 * cancel. m_dialogEditOpen makes endEdit run once per session, whether the dialog finishes first
 * or the button is destroyed first.
 */
#include "editor/panel/ColorDropdownButton.h"

#include "editor/panel/ColorChooser.h"
#include "settings/ButtonFocus.h"

#include <QFrame>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace framelark {

namespace {

// A 20 px round preset, outlined in the accent colour while it matches.
class PresetSwatch : public QAbstractButton
{
public:
    PresetSwatch(const Color &color, bool matches, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_color(color)
        , m_matches(matches)
    {
        // 22 px leaves room around the 20 px circle at (1, 1) for the 2 px outline.
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(color.hexString());
        setCheckable(false);
        ButtonFocus::makeReachable(this);
    }

    bool matches() const { return m_matches; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(1, 1, 20, 20);
        p.setBrush(m_color.toQColor());
        if (m_matches) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        } else {
            QColor gray(Qt::gray);
            gray.setAlphaF(0.3f);
            p.setPen(QPen(gray, 1));
        }
        p.drawEllipse(circle);
        // Radius 11 is half the widget, so the ring follows the circle.
        ButtonFocus::paintRing(p, *this, QRectF(rect()), 11);
    }

private:
    Color m_color;
    bool m_matches;
};

} // namespace

ColorDropdownButton::ColorDropdownButton(
    const QString &helpTag, std::vector<Color> presets, StyleBinding<Color> binding, QWidget *parent)
    : StyleDropdownButton(parent)
    , m_presets(std::move(presets))
    , m_binding(std::move(binding))
    , m_chooser(new ColorChooser(this, helpTag, true))
{
    setToolTip(helpTag);
    connect(this, &QAbstractButton::clicked, this, &ColorDropdownButton::togglePopover);
    connect(m_chooser, &ColorChooser::started, this, [this] {
        // Saved before the first dialog edit, so a cancel can restore it.
        m_colorBeforeDialog = m_binding.read();
        m_binding.beginEdit();
        m_dialogEditOpen = true;
    });
    connect(m_chooser, &ColorChooser::colorEdited, this, [this](const Color &color) {
        m_binding.write(color);
        refresh();
    });
    connect(m_chooser, &ColorChooser::finished, this, [this](bool accepted) {
        if (!accepted) {
            // On cancel the saved colour goes back before the edit is ended as not kept.
            m_binding.write(m_colorBeforeDialog);
            refresh();
        }
        // exchange reads and clears the flag together, so the destructor cannot end the same edit
        // again.
        if (std::exchange(m_dialogEditOpen, false))
            m_binding.endEdit(accepted);
    });
    refresh();
}

// A second open() only raises the running dialog, so one started is matched by at most one endEdit
// here or in finished.
ColorDropdownButton::~ColorDropdownButton()
{
    // A dialog going with its dropdown keeps what it showed.
    if (m_dialogEditOpen)
        m_binding.endEdit(true);
}

void ColorDropdownButton::refresh()
{
    setChip({std::nullopt, {}, true, m_binding.read(), true});
}

int ColorDropdownButton::matchingPreset() const
{
    const Color bound = m_binding.read();
    for (size_t i = 0; i < m_presets.size(); ++i) {
        // The first matching preset wins; -1 when none matches.
        if (colorsMatch(bound, m_presets[i]))
            return int(i);
    }
    return -1;
}

QList<QAbstractButton *> ColorDropdownButton::swatchButtons() const
{
    QList<QAbstractButton *> swatches;
    if (!popover())
        return swatches;
    // findChildren searches the whole popover, so every button but the palette is a swatch.
    for (QAbstractButton *button : popover()->findChildren<QAbstractButton *>()) {
        if (button != m_paletteButton)
            swatches << button;
    }
    return swatches;
}

void ColorDropdownButton::togglePopover()
{
    if (isPopoverOpen()) {
        closePopover();
        return;
    }
    QVBoxLayout *column = makePopover(8, 6);
    QWidget *popover = this->popover();
    const Color bound = m_binding.read();
    for (const Color &color : m_presets) {
        // Whether a swatch matches is fixed when the popover opens.
        auto *swatch = new PresetSwatch(color, colorsMatch(bound, color), popover);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            // A preset is one write, with no beginEdit or endEdit around it.
            m_binding.write(color);
            refresh();
            closePopover();
        });
        column->addWidget(swatch, 0, Qt::AlignHCenter);
    }
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addSpacing(2);
    column->addWidget(divider);
    column->addSpacing(2);
    auto *palette = new QToolButton;
    palette->setAutoRaise(true);
    palette->setIcon(PaletteGlyphs::icon(PaletteGlyph::paintPalette, popover->palette().color(QPalette::WindowText)));
    palette->setIconSize(QSize(14, 14));
    palette->setAccessibleName(tr("Colors"));
    palette->setCursor(Qt::PointingHandCursor);
    connect(palette, &QAbstractButton::clicked, this, [this] {
        // The popover closes before the dialog opens, and the dialog starts at the bound colour.
        closePopover();
        m_chooser->open(m_binding.read());
    });
    column->addWidget(palette, 0, Qt::AlignHCenter);
    // Kept so swatchButtons can leave it out.
    m_paletteButton = palette;
    showPopover();
}

} // namespace framelark
