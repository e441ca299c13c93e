/*
 * Builds the canvas block from sliders, a checkbox, a border colour button with its popup and
 * dialog, an alignment grid and a ratio menu, and forwards each control's signal as this view's
 * own. setValues is the way in: it stores the values and updates every control, the checkbox under
 * a signal blocker. The border colour comes either from a popover preset or, through the popover's
 * well, from the ColorChooser dialog, whose started and finished bracket the colour edits as a
 * drag brackets slider values.
 */
#include "editor/panel/CanvasControlsView.h"

#include "core/CaseList.h"
#include "editor/panel/AlignmentGridView.h"
#include "editor/panel/BorderColorPopover.h"
#include "editor/panel/ColorChooser.h"
#include "editor/panel/CompactSlider.h"
#include "editor/panel/MenuChip.h"
#include "editor/panel/PanelSlider.h"
#include "editor/panel/PanelStyle.h"
#include "editor/panel/SidebarSectionView.h"
#include "settings/ColorCircleButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace framelark {

namespace {

// A caption above a control held at the left edge.
QWidget *captioned(const QString &caption, QWidget *control, int spacing)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(PanelStyle::caption(caption));
    column->addWidget(control, 0, Qt::AlignLeft);
    return box;
}

// Returned without a parent; addLayout gives it one.
QHBoxLayout *row(int spacing)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

} // namespace

CanvasControlsView::CanvasControlsView(QWidget *parent)
    : QWidget(parent)
    , m_padding(new PanelSlider(0, 300))
    , m_inset(new PanelSlider(0, 200))
    , m_autoBalance(new QCheckBox(tr("Auto-balance")))
    , m_shadow(new CompactSlider(tr("Shadow"), 0, 50))
    , m_corners(new CompactSlider(tr("Corners"), 0, 50))
    , m_border(new CompactSlider(tr("Border"), 0, 10))
    , m_borderColorButton(new ColorCircleButton(m_values.borderColor))
    , m_chooser(new ColorChooser(m_borderColorButton, tr("Border Color"), true))
    , m_alignmentGrid(new AlignmentGridView)
    , m_ratio(new MenuChip)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(new SidebarSectionView(tr("Padding"), m_padding));

    auto *insetRow = row(12);
    insetRow->addWidget(new SidebarSectionView(tr("Inset"), m_inset), 1);
    m_autoBalance->setFont(PanelStyle::font(m_autoBalance->font(), 10));
    // The small-size attribute only affects macOS styles.
    m_autoBalance->setAttribute(Qt::WA_MacSmallSize);
    insetRow->addWidget(m_autoBalance, 0, Qt::AlignBottom);
    column->addLayout(insetRow);

    auto *shadowRow = row(12);
    shadowRow->addWidget(m_shadow, 1);
    shadowRow->addWidget(m_corners, 1);
    column->addLayout(shadowRow);

    auto *borderRow = row(12);
    borderRow->addWidget(m_border, 1);
    m_borderColorColumn = captioned(tr("Color"), m_borderColorButton, 4);
    // Hidden until setValues sees a border width above zero.
    m_borderColorColumn->setVisible(false);
    borderRow->addWidget(m_borderColorColumn, 0);
    column->addLayout(borderRow);

    auto *placeRow = row(16);
    placeRow->addWidget(captioned(tr("Alignment"), m_alignmentGrid, 6), 0, Qt::AlignTop);
    placeRow->addStretch(1);
    auto *menu = new QMenu(m_ratio);
    // Each action keeps its ratio as an int in its data, so setValues can tick the matching one.
    for (AspectRatio ratio : allCases<AspectRatio>()) {
        QAction *item = menu->addAction(rawValue(ratio));
        item->setCheckable(true);
        item->setData(int(ratio));
        // The chip's text and tick do not change here; they follow when the caller sends setValues
        // back.
        connect(item, &QAction::triggered, this, [this, ratio] { emit aspectRatioChosen(ratio); });
    }
    m_ratio->setMenu(menu);
    m_ratio->setToolTip(tr("Ratio"));
    placeRow->addWidget(captioned(tr("Ratio"), m_ratio, 6), 0, Qt::AlignTop);
    column->addLayout(placeRow);

    connect(m_padding, &PanelSlider::valueEdited, this, &CanvasControlsView::paddingEdited);
    connect(m_inset, &PanelSlider::valueEdited, this, &CanvasControlsView::insetWidthEdited);
    connect(m_shadow->slider(), &PanelSlider::valueEdited, this, &CanvasControlsView::shadowBlurEdited);
    connect(m_corners->slider(), &PanelSlider::valueEdited, this, &CanvasControlsView::cornerRadiusEdited);
    connect(m_border->slider(), &PanelSlider::valueEdited, this, &CanvasControlsView::borderWidthEdited);
    for (PanelSlider *slider : {m_padding, m_inset, m_shadow->slider(), m_corners->slider(), m_border->slider()})
        watchGesture(slider);
    connect(m_autoBalance, &QCheckBox::toggled, this, &CanvasControlsView::autoBalanceToggled);
    connect(m_alignmentGrid, &AlignmentGridView::alignmentChosen, this, &CanvasControlsView::alignmentChosen);
    connect(m_borderColorButton, &QAbstractButton::clicked, this, &CanvasControlsView::toggleBorderColorPopover);
    connect(m_chooser, &ColorChooser::started, this, &CanvasControlsView::editStarted);
    connect(m_chooser, &ColorChooser::colorEdited, this, &CanvasControlsView::borderColorChosen);
    connect(m_chooser, &ColorChooser::finished, this, &CanvasControlsView::editFinished);

    // Applies the defaults: width 0 hides the colour column and the chip shows the automatic
    // ratio.
    setValues(m_values);
}

void CanvasControlsView::watchGesture(PanelSlider *slider)
{
    connect(slider, &PanelSlider::gestureStarted, this, &CanvasControlsView::editStarted);
    // A drag always ends as kept; only the dialog can report a cancelled edit.
    connect(slider, &PanelSlider::gestureFinished, this, [this] { emit editFinished(true); });
}

void CanvasControlsView::setValues(const Values &values)
{
    m_values = values;
    m_padding->showValue(values.padding);
    m_inset->showValue(values.insetWidth);
    {
        // The blocker stops the programmatic check from emitting autoBalanceToggled, and its scope
        // ends it at once.
        const QSignalBlocker quiet(m_autoBalance);
        m_autoBalance->setChecked(values.autoBalance);
    }
    m_shadow->slider()->showValue(values.shadowBlur);
    m_corners->slider()->showValue(values.cornerRadius);
    m_border->slider()->showValue(values.borderWidth);
    // Any positive width shows the column: 0 hides it, 0.5 shows it.
    m_borderColorColumn->setVisible(values.borderWidth > 0);
    m_borderColorButton->setColor(values.borderColor);
    m_alignmentGrid->setSelectedAlignment(values.alignment);
    m_ratio->setText(rawValue(values.aspectRatio));
    for (QAction *item : m_ratio->menu()->actions())
        item->setChecked(item->data().toInt() == int(values.aspectRatio));
}

void CanvasControlsView::toggleBorderColorPopover()
{
    // A click while the popover is up closes it instead of opening another.
    if (m_popover) {
        m_popover->close();
        return;
    }
    // Made afresh each time from the current colour; it deletes itself on close and the QPointer
    // turns null.
    auto *popover = new BorderColorPopover(m_values.borderColor, m_borderColorButton);
    m_popover = popover;
    connect(popover, &BorderColorPopover::colorChosen, this, [this](const Color &color) {
        emit borderColorChosen(color);
        // The popover may already be gone, so the guard comes first.
        if (m_popover)
            m_popover->close();
    });
    connect(popover, &BorderColorPopover::customColorRequested, this, [this] {
        if (m_popover)
            m_popover->close();
        // The dialog starts from white, as the well does, whatever the border colour is.
        m_chooser->open(Color::white());
    });
    // adjustSize must come first so width() below is the real width.
    popover->adjustSize();
    // The popover hangs 4 px below the button, centred on it in global coordinates.
    const QPoint below = m_borderColorButton->mapToGlobal(QPoint(m_borderColorButton->width() / 2, m_borderColorButton->height() + 4));
    popover->move(below.x() - popover->width() / 2, below.y());
    popover->show();
}

} // namespace framelark
