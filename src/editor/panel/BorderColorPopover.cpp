/*
 * Lays ten preset swatches and a colour well in a five-column grid inside a popup frame that
 * deletes itself on close. A preset click emits its colour; the well's own click handling is
 * dropped and replaced by a request for the caller's dialog.
 */
#include "editor/panel/BorderColorPopover.h"

#include "settings/BackgroundTiles.h"
#include "settings/ColorCircleButton.h"

#include <QGridLayout>

namespace framelark {

namespace {

// Ten presets fill rows 0 and 1; the well, at index 10, starts row 2.
constexpr int columns = 5;

} // namespace

const std::vector<Color> &BorderColorPopover::presetColors()
{
    // Built once, on the first call.
    static const std::vector<Color> colors = [] {
        std::vector<Color> list {Color::white(), Color::black()};
        for (const char *hex : {"EF4444", "F97316", "EAB308", "22C55E", "3B82F6", "A855F7", "6B7280", "F472B6"})
            list.push_back(Color::fromHex(QString::fromLatin1(hex)));
        return list;
    }();
    return colors;
}

BorderColorPopover::BorderColorPopover(const Color &selectedColor, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_well(new ColorWell)
{
    // Closing destroys the popover, so holders keep it in a guarded pointer (CanvasControlsView
    // uses QPointer).
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(180);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (const Color &color : presetColors()) {
        auto *swatch = new ColorCircleButton(color);
        // Exact equality: a colour one step off rings no preset.
        swatch->setSelected(color == selectedColor);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { emit colorChosen(color); });
        grid->addWidget(swatch, index / columns, index % columns, Qt::AlignCenter);
        m_presets << swatch;
        ++index;
    }
    // The well opens the editor's own colour dialog rather than its own.
    QObject::disconnect(m_well, &QAbstractButton::clicked, m_well, nullptr);
    m_well->setColor(Qt::white);
    // Only connections from the well's clicked to the well itself were removed; this one goes to
    // the popover.
    connect(m_well, &QAbstractButton::clicked, this, &BorderColorPopover::customColorRequested);
    grid->addWidget(m_well, index / columns, index % columns, Qt::AlignCenter);
}

} // namespace framelark
