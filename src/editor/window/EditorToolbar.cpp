/*
 * Builds the editor's bottom strip in a single horizontal row: the zoom controls, the document
 * info label, undo and redo, the action push buttons and the side-panel toggle. Each button runs
 * its Actions callback through a wrapper that ignores an unset one. The displayed state is pulled
 * from the EditorStateManager, whose three change signals each re-run refresh to recompute the
 * info text, its tooltip and the undo and redo enabled states. The zoom percentage is pushed in
 * from outside through setShownScale. Whether Done or Save and Save As appear is fixed at
 * construction by whether actions.done is set.
 */
#include "editor/window/EditorToolbar.h"

#include "editor/lifecycle/EditorStateManager.h"
#include "editor/rendering/CanvasLayout.h"
#include "editor/window/EditorZoom.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace framelark {

namespace {

// NoFocus keeps a click from taking keyboard focus, so key presses go on reaching whatever widget
// held focus before the click.
QToolButton *glyphButton(const QString &glyph, const QString &tip, int side, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(side, side);
    return button;
}

// Works on a copy of base with a monospace family and style hint, so the digits all take the same
// width as the numbers change.
QFont monospacedFont(const QFont &base, int pixelSize)
{
    QFont font(base);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

EditorToolbar::EditorToolbar(EditorStateManager &store, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("editorToolbar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);

    // The returned lambda captures a copy of f and checks it on each click. Changing m_actions
    // after construction does not change what an already connected button runs.
    const auto call = [](const std::function<void()> &f) {
        return [f] {
            if (f)
                f();
        };
    };
    auto *zoomOut = glyphButton(QStringLiteral("−"), tr("Zoom Out (Ctrl+-)"), 24, this);
    connect(zoomOut, &QToolButton::clicked, this, call(m_actions.zoomOut));
    m_zoomPercent = new QToolButton(this);
    m_zoomPercent->setAutoRaise(true);
    m_zoomPercent->setFocusPolicy(Qt::NoFocus);
    m_zoomPercent->setToolTip(tr("Reset Zoom (Ctrl+0)"));
    m_zoomPercent->setMinimumSize(44, 24);
    m_zoomPercent->setFont(monospacedFont(font(), 11));
    // Clicking the percentage fits the canvas again; it does not go to actual size.
    connect(m_zoomPercent, &QToolButton::clicked, this, call(m_actions.zoomToFit));
    auto *zoomIn = glyphButton(QStringLiteral("+"), tr("Zoom In (Ctrl+=)"), 24, this);
    connect(zoomIn, &QToolButton::clicked, this, call(m_actions.zoomIn));
    row->addWidget(zoomOut);
    row->addWidget(m_zoomPercent);
    row->addWidget(zoomIn);

    m_info = new QLabel(this);
    m_info->setFont(monospacedFont(font(), 11));
    QPalette infoPalette = m_info->palette();
    QColor secondary = infoPalette.color(QPalette::WindowText);
    // A 0.6 alpha dims the info text against the normal window text colour.
    secondary.setAlphaF(0.6);
    infoPalette.setColor(QPalette::WindowText, secondary);
    m_info->setPalette(infoPalette);
    row->addSpacing(8);
    row->addWidget(m_info);
    row->addStretch(1);

    m_undo = glyphButton(QStringLiteral("↶"), tr("Undo (Ctrl+Z)"), 28, this);
    m_redo = glyphButton(QStringLiteral("↷"), tr("Redo (Ctrl+Shift+Z)"), 28, this);
    connect(m_undo, &QToolButton::clicked, this, call(m_actions.undo));
    connect(m_redo, &QToolButton::clicked, this, call(m_actions.redo));
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(20);
    row->addWidget(divider);

    // The translated title also becomes the objectName, so button() must be given the same
    // translated string. Each button is added to m_buttons in creation order.
    const auto addAction = [&](const QString &title, const QString &tip, bool primary, std::function<void()> action) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(title);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        if (primary) {
            button->setDefault(false);
            QPalette accent = button->palette();
            accent.setColor(QPalette::Button, accent.color(QPalette::Highlight));
            accent.setColor(QPalette::ButtonText, accent.color(QPalette::HighlightedText));
            button->setPalette(accent);
        }
        connect(button, &QPushButton::clicked, this, call(action));
        row->addWidget(button);
        m_buttons.append(button);
    };
    addAction(tr("Copy"), tr("Copy to Clipboard (Ctrl+C)"), false, m_actions.copy);
    // In Done mode the Save and Save As buttons are never made, so button(tr("Save")) returns
    // nullptr.
    if (m_actions.done) {
        addAction(tr("Done"), tr("Done (Ctrl+Return)"), true, m_actions.done);
    } else {
        // The buttons close the window; their keys keep it open.
        addAction(tr("Save"), tr("Save to the save folder and close (Ctrl+S saves and keeps the window open)"), true,
            m_actions.save);
        addAction(tr("Save As"), tr("Choose where to save, then close (Ctrl+Shift+S saves and keeps the window open)"),
            true, m_actions.saveAs);
    }
    // The button starts without text; setSidePanelShown gives it its glyph, so it must be called
    // after construction.
    m_sidePanel = glyphButton(QString(), tr("Show or hide the side panel (F9)"), 28, this);
    m_sidePanel->setCheckable(true);
    connect(m_sidePanel, &QToolButton::clicked, this, call(m_actions.toggleSidePanel));
    row->addWidget(m_sidePanel);

    // Any of these three signals re-runs refresh, keeping the info text and the undo and redo
    // states in step with the store.
    connect(&m_store, &EditorStateManager::stateChanged, this, &EditorToolbar::refresh);
    connect(&m_store, &EditorStateManager::undoStackChanged, this, &EditorToolbar::refresh);
    connect(&m_store, &EditorStateManager::redoStackChanged, this, &EditorToolbar::refresh);
    // Shows 1.0 until the owner reports the real scale.
    setShownScale(1.0);
    refresh();
}

QPushButton *EditorToolbar::button(const QString &title) const
{
    // Linear search by objectName; returns nullptr when no button has that title.
    for (QPushButton *b : m_buttons)
        if (b->objectName() == title)
            return b;
    return nullptr;
}

void EditorToolbar::setShownScale(double scale)
{
    m_zoomPercent->setText(EditorZoom::percentText(scale));
}

QString EditorToolbar::documentInfo() const
{
    const auto &state = m_store.state();
    // The size of the picture a save writes.
    const QSize out = CanvasLayout::of(state).outputSize;
    const QString dot = QStringLiteral(" · ");
    // Example: a 1920 by 1080 output with one effect gives the size, the format name and "1
    // effect". With no effects the effect part is left out.
    QString info = QString::number(out.width()) + QStringLiteral(" × ") + QString::number(out.height()) + dot
        + rawValue(m_store.saveFormat());
    if (!state.list<EffectAnnotation>().isEmpty())
        info += dot
            + (state.list<EffectAnnotation>().size() == 1
                    ? tr("1 effect")
                    : tr("%1 effects").arg(state.list<EffectAnnotation>().size()));
    // Appended only when tooLargeFor reports a reason for the current format and output size.
    if (formatRefusal())
        info += dot + tr("too large for %1").arg(rawValue(m_store.saveFormat()));
    return info;
}

QString EditorToolbar::documentInfoTip() const
{
    return formatRefusal().value_or(QString());
}

// Recomputes the layout from the current state on each call. Returns nullopt when the save format
// can hold the output size.
std::optional<QString> EditorToolbar::formatRefusal() const
{
    return tooLargeFor(m_store.saveFormat(), CanvasLayout::of(m_store.state()).outputSize);
}

void EditorToolbar::setSidePanelShown(bool shown)
{
    // The right half filled while the panel is there.
    m_sidePanel->setChecked(shown);
    m_sidePanel->setText(shown ? QStringLiteral("◨") : QStringLiteral("□"));
}

void EditorToolbar::refresh()
{
    m_info->setText(documentInfo());
    // Told while editing, not only when a save fails.
    m_info->setToolTip(documentInfoTip());
    // Read from the store on each refresh, so the buttons follow the undo and redo stacks.
    m_undo->setEnabled(m_store.canUndo());
    m_redo->setEnabled(m_store.canRedo());
}

} // namespace framelark
