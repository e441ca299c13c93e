/*
 * Builds the tool palette and keeps it current: tool buttons split by separators into their
 * palette groups, the delete and auto-redact buttons, and a row of style dropdowns for the active
 * tool. The constructor wires each button to the AnnotationStyleManager and subscribes to its
 * change signals. Tool changes run refreshTools and rebuildStyleGroup, and style changes run
 * refreshStyles. Each path ends in fitRoom, which moves the dropdown row under the tools when the
 * one-row width exceeds the room given through setAvailableWidth. The strip's body and shadow are
 * painted into a cached pixmap.
 */
#include "editor/panel/ToolbarGridView.h"

#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/panel/PaletteGlyphs.h"
#include "editor/panel/StyleDropdownButton.h"
#include "editor/panel/StyleDropdowns.h"
#include "editor/panel/ToolButton.h"
#include "settings/ButtonFocus.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace framelark {

namespace {

// Room around the strip for its shadow.
constexpr int shadowMargin = 14;

// A button of the strip drawn as a glyph: delete (red on a red tint) or
// automatic redaction (white, a turning arc while it runs).
class StripButton : public QAbstractButton
{
public:
    // The spin timer is set up here but runs only while busy; each 50 ms tick turns the arc by 30
    // degrees, a full turn every 600 ms.
    StripButton(PaletteGlyph glyph, QColor ink, QColor fill, int size, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_glyph(glyph)
        , m_ink(ink)
        , m_fill(fill)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        ButtonFocus::makeReachable(this);
        m_spin.setInterval(50);
        connect(&m_spin, &QTimer::timeout, this, [this] {
            // The modulo keeps the angle within 0 to 359.
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

    void setBusy(bool busy)
    {
        m_busy = busy;
        // A busy button is disabled, so clicks emit nothing until setBusy(false).
        setEnabled(!busy);
        if (busy)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A fully transparent fill, as the auto-redact button has, skips the background path.
        if (m_fill.alpha() > 0) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(shape, m_fill);
        }
        if (m_busy) {
            p.setPen(QPen(QColor(255, 255, 255, 217), 2, Qt::SolidLine, Qt::RoundCap));
            const QRectF ring(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14);
            // Qt arc angles are in sixteenths of a degree, and negative angles turn clockwise. The
            // start moves clockwise with m_angle, and the arc spans 270 degrees, leaving a quarter
            // gap that shows the turning.
            p.drawArc(ring, -m_angle * 16, 270 * 16);
        } else {
            PaletteGlyphs::draw(p, m_glyph, QRectF(width() / 2.0 - 7.5, height() / 2.0 - 7.5, 15, 15), m_ink);
        }
        ButtonFocus::paintRing(p, *this, QRectF(rect()), 6);
    }

private:
    PaletteGlyph m_glyph;
    QColor m_ink;
    QColor m_fill;
    bool m_busy = false;
    int m_angle = 0;
    QTimer m_spin;
};

// A 9 by 20 px gap with a faint 1 px line at x = 4. Its object name is how visibleSeparators finds
// it.
class Separator : public QWidget
{
public:
    Separator()
    {
        setFixedSize(9, 20);
        setObjectName(QStringLiteral("separator"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(4, 0, 1, 20), QColor(255, 255, 255, 31));
    }
};

} // namespace

ToolbarGridView::ToolbarGridView(AnnotationStyleManager &styles, int buttonSize, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_buttonSize(buttonSize)
    , m_spacing(spacing)
    , m_styleRow(new QWidget)
    , m_styleLayout(new QHBoxLayout(m_styleRow))
    , m_wrapRow(new QHBoxLayout)
{
    // Translucent, so the margin outside the painted strip, where the shadow goes, shows what lies
    // below.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *rows = new QVBoxLayout(this);
    // Each margin is the shadow room plus 6 px, so the buttons sit 6 px inside the painted edge of
    // the strip.
    rows->setContentsMargins(shadowMargin + 6, shadowMargin + 6, shadowMargin + 6, shadowMargin + 6);
    rows->setSpacing(6);
    // SetFixedSize holds the widget at the layout's size hint, so it grows and shrinks as buttons
    // appear, hide and wrap.
    rows->setSizeConstraint(QLayout::SetFixedSize);
    auto *strip = new QHBoxLayout;
    strip->setSpacing(spacing);
    rows->addLayout(strip);
    m_strip = strip;
    m_wrapRow->setSpacing(spacing);
    // The stretch stays after the dropdown row that fitRoom inserts at index 0, keeping that row
    // left-aligned.
    m_wrapRow->addStretch(1);
    rows->addLayout(m_wrapRow);

    const auto addTool = [&](ToolType tool) {
        auto *button = new ToolButton(tool, buttonSize);
        // A click only tells the manager; the button's highlight then follows from
        // activeToolTypeChanged through refreshTools.
        connect(button, &QAbstractButton::clicked, this, [this, tool] { m_styles.setActiveToolType(tool); });
        m_toolButtons << button;
        strip->addWidget(button);
    };
    // Holds the previous tool's paletteGroup, so a separator goes in each time the group changes.
    // It is empty before the first tool, so no separator leads the strip. For example, groups 0,
    // 0, 1 give one separator, between the second and third tool.
    std::optional<int> group;
    for (ToolType tool : allCases<ToolType>()) {
        if (group && *group != traits(tool).paletteGroup)
            strip->addWidget(separator());
        group = traits(tool).paletteGroup;
        addTool(tool);
    }

    // Delete, auto-redact and the style row each get their own separator, so hiding a button can
    // hide its separator with it.
    m_deleteSeparator = separator();
    strip->addWidget(m_deleteSeparator);
    m_delete = new StripButton(PaletteGlyph::trash, QColor(255, 59, 48), QColor(255, 59, 48, 38), buttonSize);
    m_delete->setToolTip(tr("Delete (⌫)"));
    m_delete->setAccessibleName(tr("Delete"));
    connect(m_delete, &QAbstractButton::clicked, this, &ToolbarGridView::deleteSelectedRequested);
    strip->addWidget(m_delete);

    m_redactSeparator = separator();
    strip->addWidget(m_redactSeparator);
    m_autoRedact = new StripButton(PaletteGlyph::shieldCheckered, QColor(255, 255, 255, 217), Qt::transparent, buttonSize);
    m_autoRedact->setToolTip(tr("Auto-detect and redact sensitive information"));
    m_autoRedact->setAccessibleName(tr("Auto-redact"));
    connect(m_autoRedact, &QAbstractButton::clicked, this, &ToolbarGridView::autoRedactRequested);
    strip->addWidget(m_autoRedact);

    m_styleSeparator = separator();
    strip->addWidget(m_styleSeparator);
    m_styleLayout->setContentsMargins(0, 0, 0, 0);
    m_styleLayout->setSpacing(spacing);
    strip->addWidget(m_styleRow);

    // A tool change may change the style group, so the dropdowns are rebuilt after the buttons are
    // marked.
    connect(&m_styles, &AnnotationStyleManager::activeToolTypeChanged, this, [this] {
        refreshTools();
        rebuildStyleGroup();
    });
    // Style changes refresh the existing dropdowns in place instead of rebuilding them.
    connect(&m_styles, &AnnotationStyleManager::activeStyleChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::arrowVariantChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::counterFormatChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::counterStyleChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::textStyleChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::defaultStylesChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::defaultHighlightColorChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::defaultHighlightOpacityChanged, this, &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::defaultSpotlightDimmingOpacityChanged, this,
        &ToolbarGridView::refreshStyles);
    connect(&m_styles, &AnnotationStyleManager::defaultSpotlightCornerRadiusChanged, this,
        &ToolbarGridView::refreshStyles);

    // Run once here so the buttons and dropdowns match the manager before any signal arrives.
    refreshTools();
    rebuildStyleGroup();
}

QWidget *ToolbarGridView::separator()
{
    return new Separator;
}

void ToolbarGridView::setHasSelection(bool hasSelection)
{
    m_hasSelection = hasSelection;
    refreshTools();
}

void ToolbarGridView::setAvailableWidth(int width)
{
    m_room = width;
    fitRoom();
}

int ToolbarGridView::oneRowWidth()
{
    // Invalidating first makes the size hints count widgets just shown, hidden or moved.
    m_strip->invalidate();
    m_styleLayout->invalidate();
    int width = m_strip->sizeHint().width() + 2 * (shadowMargin + 6);
    // While wrapped, the style row is not in the strip. Its width, its separator's width and the
    // two spacings around them are added back to get the width one row would take.
    if (m_wrapped)
        width += 2 * m_spacing + m_styleSeparator->sizeHint().width() + m_styleRow->sizeHint().width();
    return width;
}

void ToolbarGridView::fitRoom()
{
    // Without a room or without a style group the palette stays one row. Example: room 600 and a
    // one-row width of 640 wraps. The check uses the one-row width even while wrapped, so the
    // palette unwraps once 640 fits.
    const bool wrap = m_room && m_group != StyleGroup::none && oneRowWidth() > *m_room;
    if (wrap != m_wrapped) {
        m_wrapped = wrap;
        // Only the style row's layout changes, so its dropdowns are kept.
        if (wrap) {
            m_strip->removeWidget(m_styleRow);
            m_wrapRow->insertWidget(0, m_styleRow);
        } else {
            m_wrapRow->removeWidget(m_styleRow);
            m_strip->addWidget(m_styleRow);
        }
    }
    // Under the tools the style controls need no separator.
    m_styleSeparator->setVisible(m_group != StyleGroup::none && !m_wrapped);
}

void ToolbarGridView::setAutoRedacting(bool running)
{
    m_autoRedacting = running;
    // The cast holds because the constructor makes m_autoRedact as a StripButton.
    static_cast<StripButton *>(m_autoRedact)->setBusy(running);
}

void ToolbarGridView::setAutoRedactAvailable(bool available)
{
    m_autoRedactAvailable = available;
    refreshTools();
}

ToolButton *ToolbarGridView::toolButton(ToolType tool) const
{
    for (ToolButton *button : m_toolButtons) {
        if (button->tool() == tool)
            return button;
    }
    return nullptr;
}

QList<StyleDropdownButton *> ToolbarGridView::styleDropdowns() const
{
    QList<StyleDropdownButton *> shown;
    for (StyleDropdownButton *dropdown : m_dropdowns) {
        if (!dropdown->isHidden())
            shown << dropdown;
    }
    return shown;
}

QList<QWidget *> ToolbarGridView::visibleSeparators() const
{
    QList<QWidget *> shown;
    // Separators are found by object name, which only Separator sets here. Sorting by x gives
    // their on-screen order from left to right.
    for (QWidget *child : findChildren<QWidget *>(QStringLiteral("separator"))) {
        if (!child->isHidden())
            shown << child;
    }
    std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return shown;
}

void ToolbarGridView::refreshTools()
{
    for (ToolButton *button : std::as_const(m_toolButtons))
        button->setSelected(button->tool() == m_styles.activeToolType());
    // Delete shows only with a selection and auto-redact only when available; their separators
    // come and go with them.
    m_deleteSeparator->setVisible(m_hasSelection);
    m_delete->setVisible(m_hasSelection);
    m_redactSeparator->setVisible(m_autoRedactAvailable);
    m_autoRedact->setVisible(m_autoRedactAvailable);
    fitRoom();
}

void ToolbarGridView::rebuildStyleGroup()
{
    const StyleGroup group = groupFor(m_styles.activeToolType());
    // The same group with dropdowns already present keeps them, so an open popover survives a
    // switch between tools of one group. An empty list always rebuilds, which covers the first
    // call.
    if (group == m_group && !m_dropdowns.isEmpty())
        return;
    // Deleting the old dropdowns also takes them out of the layout. m_intensity is cleared because
    // it pointed into that list.
    qDeleteAll(m_dropdowns);
    m_dropdowns.clear();
    m_intensity = nullptr;
    m_group = group;
    m_dropdowns = StyleDropdowns::group(group, m_styles);
    if (group == StyleGroup::obfuscate) {
        // The intensity is remade when the mode's range changes.
        m_intensity = m_dropdowns.last();
        // The range is recorded so that refreshStyles can tell when the mode's bounds change.
        m_intensityRange = intensityRange(m_styles.obfuscateMode());
    }
    for (StyleDropdownButton *dropdown : std::as_const(m_dropdowns)) {
        m_styleLayout->addWidget(dropdown);
        dropdown->show();
    }
    // With no group the empty style row is hidden, so it takes no width.
    m_styleRow->setVisible(group != StyleGroup::none);
    refreshStyles();
    orderDropdowns();
}

void ToolbarGridView::orderDropdowns()
{
    // New dropdowns would come last in the window; Tab reaches them where
    // they stand, after the strip's buttons.
    QList<QWidget *> order {m_autoRedact};
    for (StyleDropdownButton *dropdown : std::as_const(m_dropdowns))
        order << dropdown;
    // Starting the list at the auto-redact button places the dropdowns after it, from left to
    // right.
    ButtonFocus::setTabOrder(order);
}

void ToolbarGridView::refreshStyles()
{
    if (m_intensity) {
        // The intensity's bounds are its mode's: a new mode gets a new one.
        const IntensityRange range = intensityRange(m_styles.obfuscateMode());
        // Under blackout the intensity dropdown is hidden, not deleted, and its range is still
        // recorded below. Switching back to a mode with the same range then only shows it again.
        if (m_styles.obfuscateMode() == ObfuscateMode::blackout) {
            m_intensity->hide();
        } else {
            if (m_intensityRange != range) {
                // The new dropdown takes the old one's place in both the layout and m_dropdowns,
                // so the order on screen and the tab order stay as they were.
                const int at = m_styleLayout->indexOf(m_intensity);
                StyleDropdownButton *fresh = StyleDropdowns::intensity(m_styles);
                m_dropdowns.replace(m_dropdowns.indexOf(m_intensity), fresh);
                // Deleted only after its layout index and list index have been read.
                delete m_intensity;
                m_intensity = fresh;
                m_styleLayout->insertWidget(at, fresh);
                orderDropdowns();
            }
            m_intensity->show();
        }
        m_intensityRange = range;
    }
    for (StyleDropdownButton *dropdown : std::as_const(m_dropdowns))
        dropdown->refresh();
    // A refresh can change dropdown widths, so the wrap is checked again.
    fitRoom();
}

void ToolbarGridView::paintEvent(QPaintEvent *)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Redrawn only for a new size or pixel ratio. The pixmap is in device pixels, so the shadow
    // stays sharp on high-density screens.
    if (m_backdrop.size() != pixels || m_backdrop.devicePixelRatio() != ratio) {
        m_backdrop = QPixmap(pixels);
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdrop.fill(Qt::transparent);
        QPainter p(&m_backdrop);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF strip = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
        // A soft shadow: rings of falling strength, 2 px down.
        for (int i = 12; i >= 1; --i) {
            QPainterPath ring;
            ring.addRoundedRect(strip.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
            p.fillPath(ring, QColor(0, 0, 0, int(64.0 * (13 - i) / 13 / 6)));
        }
        QPainterPath shape;
        shape.addRoundedRect(strip, 10, 10);
        // The body goes over the shadow as a near-opaque dark fill with a faint 1 px white
        // outline.
        p.fillPath(shape, QColor(30, 30, 32, 235));
        p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        p.drawPath(shape);
    }
    QPainter(this).drawPixmap(0, 0, m_backdrop);
}

} // namespace framelark
