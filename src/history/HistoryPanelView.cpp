/*
 * Builds the history panel and keeps it in step with a shared HistoryViewModel. A header holds
 * date-filter chips, a mode menu and a selection toggle. Below it a stack shows either the capture
 * grid or an empty-state page, followed by a notice band, a selection bar and a status line. Each
 * control writes its choice into the model. refresh() reads the model back to set the chips, the
 * menu, icons, texts and which parts show; it runs once at construction and again on each change
 * signal. Deleting several captures goes through a window-modal question, and failed actions
 * appear as notices that hide themselves after noticeMs.
 */
#include "history/HistoryPanelView.h"

#include "core/CaseList.h"
#include "core/Color.h"
#include "history/ByteCountText.h"
#include "history/HistoryGridView.h"
#include "history/HistoryViewModel.h"
#include "history/UnreadableHistoryText.h"
#include "settings/ButtonFocus.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace framelark {

namespace {

// The last return is reached only for a value outside the enum's listed cases.
Symbol chipSymbol(HistoryDateFilter filter)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return Symbol::clock;
    case HistoryDateFilter::lastWeek:
        return Symbol::calendar;
    case HistoryDateFilter::lastMonth:
        return Symbol::calendarClock;
    case HistoryDateFilter::all:
        return Symbol::trayFull;
    case HistoryDateFilter::favorites:
        return Symbol::star;
    }
    return Symbol::clock;
}

// One date filter: a capsule with a small symbol and its title, filled with
// the accent colour while chosen.
class FilterChip : public QAbstractButton
{
public:
    // The font is set to 80% of the inherited point size, and the fixed size policy keeps each
    // chip at its sizeHint inside the row.
    FilterChip(const QString &title, Symbol symbol, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Tab reaches it, Space, Return and Enter choose it; a click leaves
        // the keyboard where it was, so a mouse user's arrows keep moving
        // through the grid.
        ButtonFocus::makeReachable(this, Qt::TabFocus);
    }

    // Width is measured in the demi-bold font that a chosen chip draws in, so checking a chip
    // never clips its title. For example, 6 + 10 + 4 + text advance + 6 gives 26 pixels plus the
    // title's width, and the height adds 10 pixels to the font's line height.
    QSize sizeHint() const override
    {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(bold);
        return {padding + symbolSize + gap + metrics.horizontalAdvance(text()) + padding, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on whole pixels instead of cutting it at
        // the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height makes both ends fully round, which gives the capsule shape.
        const double r = box.height() / 2;
        const bool chosen = isChecked();
        QColor outline = PageStyle::textColor(palette(), PageStyle::Tone::primary);
        outline.setAlphaF(0.15);
        // A chosen chip is filled and drawn without an outline; the others get the primary text
        // colour at 15% opacity.
        p.setPen(chosen ? QPen(Qt::NoPen) : QPen(outline, 1));
        // Being chosen wins over hover; an unchosen chip without the mouse over it is left
        // transparent.
        if (chosen)
            p.setBrush(PageStyle::accent(palette()));
        else if (underMouse())
            p.setBrush(PageStyle::secondaryFill(palette(), 0.1));
        else
            p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, r, r);
        // White ink on the accent fill, otherwise the primary text colour; the symbol and the
        // title share it.
        const QColor ink = chosen ? QColor(Qt::white) : PageStyle::textColor(palette(), PageStyle::Tone::primary);
        Symbols::draw(p, m_symbol, QRectF(padding, (height() - symbolSize) / 2.0, symbolSize, symbolSize), ink);
        QFont f = font();
        if (chosen)
            f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        // Uses the same offsets as sizeHint, so the title starts just after the symbol and the
        // gap.
        const int textLeft = padding + symbolSize + gap;
        p.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        // The focus ring is drawn last so it lies over the fill and the text, and it follows the
        // same corner radius.
        ButtonFocus::paintRing(p, *this, QRectF(rect()), r);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The base handling runs first. The parent walk then stops at the nearest QScrollArea and,
        // with zero margins, scrolls only as far as needed to show this chip.
        QAbstractButton::focusInEvent(event);
        // In a panel narrower than the chips, the one Tab reached comes into
        // view.
        for (QWidget *above = parentWidget(); above; above = above->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(above)) {
                scroll->ensureWidgetVisible(this, 0, 0);
                break;
            }
    }

private:
    // Tight enough for the five chips to fit the default panel width.
    static constexpr int padding = 6;
    static constexpr int symbolSize = 10;
    static constexpr int gap = 4;

    // Fixed at construction; only the checked state changes how the chip looks.
    Symbol m_symbol;
};

// Returns a sunken line without a parent; the layout it is added to takes it over.
QFrame *divider(QFrame::Shape shape)
{
    auto *line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// How long a notice stays, in milliseconds.
constexpr int noticeMs = 8000;

} // namespace

// The header row's preferred width: chip area, divider, mode menu and selection button, with their
// spacing and the 12-pixel side margins.
int HistoryPanelView::headerWidth() const
{
    return m_header->sizeHint().width();
}

bool HistoryPanelView::eventFilter(QObject *watched, QEvent *event)
{
    // The chip row scrolls sideways only; a plain wheel turns it too.
    if (event->type() == QEvent::Wheel && m_chipScroll && watched == m_chipScroll->viewport()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A trackpad reports pixel deltas, while a mouse wheel reports only angle deltas in
        // eighths of a degree. Dividing by 4 turns one 120-unit notch into 30 pixels.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
        QScrollBar *bar = m_chipScroll->horizontalScrollBar();
        // Horizontal motion is used when there is any, otherwise the vertical, so a plain wheel
        // moves the row sideways. The scroll bar clamps the value to its range, and returning true
        // keeps the viewport from handling the event itself.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// For example, a count of 1 gives "1 screenshot • " followed by byteCountText's size. Any other
// count, zero included, uses the plural.
QString HistoryPanelView::summaryText(qsizetype itemCount, qint64 diskUsageBytes)
{
    const QString noun = itemCount == 1 ? QStringLiteral("screenshot") : QStringLiteral("screenshots");
    return QStringLiteral("%1 %2 \u2022 %3").arg(itemCount).arg(noun, byteCountText(diskUsageBytes));
}

// The widgets are made without parents here and are adopted by the layouts below. The model is
// held by reference and used in the connected lambdas, so it has to outlive the panel.
HistoryPanelView::HistoryPanelView(HistoryViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_mode(new QComboBox)
    , m_selection(new QToolButton)
    , m_main(new QStackedWidget)
    , m_grid(new HistoryGridView(model))
    , m_empty(new QWidget)
    , m_emptySymbol(new QLabel)
    , m_emptyTitle(PageStyle::label({}, PageStyle::TextStyle::title2))
    , m_emptyNote(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
    , m_notice(PageStyle::label({}))
    , m_selectionBar(new QWidget)
    , m_selectionCount(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
    , m_selectAll(new QPushButton(tr("Select All")))
    , m_deleteSelected(new QPushButton(tr("Delete Selected")))
    , m_statusBar(new QWidget)
    , m_statusText(PageStyle::label({}, PageStyle::TextStyle::caption, PageStyle::Tone::secondary))
{
    setMinimumSize(320, 400);
    // The stretches above and below centre the symbol, title and note vertically on the empty
    // page.
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptySymbol);
    QFont medium = m_emptyTitle->font();
    medium.setWeight(QFont::Medium);
    m_emptyTitle->setFont(medium);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setWordWrap(true);
    emptyColumn->addWidget(m_emptyNote);
    emptyColumn->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    // Kept so that headerWidth() can ask the layout for its size hint.
    m_header = header;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(6);
    // The chips keep to one line; in a panel made narrower than they are,
    // the wheel scrolls them sideways.
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    // With both bars off, the wheel filter is the mouse's only way to scroll the chips.
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable, so in a wide panel the chips widget widens to the viewport and the trailing
    // stretch takes the extra room.
    chipScroll->setWidgetResizable(true);
    // The row that scrolls the chips never takes the keyboard; the chips
    // take it from Tab alone.
    chipScroll->setFocusPolicy(Qt::NoFocus);
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(4);
    // One chip per date filter, in allCases order; refresh() relies on m_chips having this same
    // order.
    for (HistoryDateFilter filter : allCases<HistoryDateFilter>()) {
        auto *chip = new FilterChip(title(filter), chipSymbol(filter));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            m_model.setDateFilter(filter);
            // A checkable button toggles itself on click, so clicking the chosen chip again would
            // uncheck it. refresh() sets every chip back from the model's filter.
            refresh();
        });
        m_chips << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    chipScroll->setWidget(chips);
    // The height is fixed to the chips' own height, so the header never grows vertically around
    // them.
    chipScroll->setFixedHeight(chips->sizeHint().height());
    // The panel filters the viewport because that is where wheel events land; see eventFilter().
    chipScroll->viewport()->installEventFilter(this);
    m_chipScroll = chipScroll;
    // Without fills, the header's background shows through behind the chips.
    chipScroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    // Stretch factor 1: the chip area takes the spare width, while the divider, menu and toggle
    // keep their own sizes.
    header->addWidget(chipScroll, 1);
    auto *bar = divider(QFrame::VLine);
    bar->setFixedHeight(20);
    header->addWidget(bar);
    // The controls beside the grid take the keyboard from Tab, never from a
    // click: a mouse user's arrows keep moving through the grid.
    m_mode->setFocusPolicy(Qt::TabFocus);
    m_mode->setAccessibleName(tr("Mode"));
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Index 0 means no mode filter, and mode i of allCases sits at index i + 1 with its raw value
    // as data. Both the activated handler and refresh() depend on this offset.
    m_mode->addItem(tr("All Modes"));
    for (HistoryCaptureMode mode : allCases<HistoryCaptureMode>())
        m_mode->addItem(displayName(mode), rawValue(mode));
    // 120 pixels, or as wide as its longest entry needs in a larger font.
    m_mode->setFixedWidth(std::max(120, m_mode->sizeHint().width()));
    header->addWidget(m_mode);
    m_selection->setAutoRaise(true);
    m_selection->setToolTip(tr("Toggle selection mode"));
    m_selection->setAccessibleName(tr("Toggle selection mode"));
    m_selection->setIconSize(QSize(18, 18));
    header->addWidget(m_selection);
    layout->addLayout(header);
    layout->addWidget(divider(QFrame::HLine));

    // The stack holds the grid and the empty page; refresh() picks which one is current.
    m_main->addWidget(m_grid);
    m_main->addWidget(m_empty);
    layout->addWidget(m_main, 1);

    // A failed action's notice, in a band above the bars below.
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 6, 12, 6);
    m_notice->setAutoFillBackground(true);
    // The orange is at 20% alpha as the window colour, which shows only because autoFillBackground
    // is on.
    QPalette warning = m_notice->palette();
    QColor band = Color::systemOrange().toQColor();
    band.setAlphaF(0.2);
    warning.setColor(QPalette::Window, band);
    m_notice->setPalette(warning);
    m_notice->hide();
    layout->addWidget(m_notice);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeMs);
    // The timer is single-shot, and showNotice() restarts it, so each new notice stays the full
    // noticeMs.
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);

    auto *selectionRow = new QHBoxLayout(m_selectionBar);
    selectionRow->setContentsMargins(12, 8, 12, 8);
    selectionRow->addWidget(m_selectionCount);
    selectionRow->addStretch();
    selectionRow->addWidget(m_selectAll);
    selectionRow->addWidget(m_deleteSelected);
    m_selection->setFocusPolicy(Qt::TabFocus);
    m_selectAll->setFocusPolicy(Qt::TabFocus);
    m_deleteSelected->setFocusPolicy(Qt::TabFocus);
    // Red button text marks the one control here that removes captures.
    QPalette destructive = m_deleteSelected->palette();
    destructive.setColor(QPalette::ButtonText, Color::systemRed().toQColor());
    m_deleteSelected->setPalette(destructive);
    m_selectionBar->setAutoFillBackground(true);
    m_selectionBar->setBackgroundRole(QPalette::AlternateBase);
    layout->addWidget(m_selectionBar);

    auto *statusColumn = new QVBoxLayout(m_statusBar);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(0);
    // The divider sits inside the status bar, so it hides together with the text.
    statusColumn->addWidget(divider(QFrame::HLine));
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(12, 6, 12, 6);
    m_statusText->setWordWrap(false);
    statusRow->addWidget(m_statusText);
    statusRow->addStretch();
    statusColumn->addLayout(statusRow);
    layout->addWidget(m_statusBar);

    // activated fires on user choices only, not when refresh() calls setCurrentIndex, so writing
    // the index back does not loop into the model. Index 0 (or -1) clears the filter; for example,
    // index 2 picks allCases()[1].
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        m_model.setModeFilter(
            index <= 0 ? std::nullopt : std::optional(allCases<HistoryCaptureMode>()[std::size_t(index - 1)]));
    });
    // Leaving selection mode also drops the chosen ids, so none stay selected out of sight.
    connect(m_selection, &QToolButton::clicked, this, [this] {
        m_model.setSelectionMode(!m_model.isSelectionMode());
        if (!m_model.isSelectionMode())
            m_model.setSelectedIds({});
    });
    // Only the filtered items, those shown in the grid, are selected; captures hidden by the
    // filters are left out.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        QSet<QUuid> ids;
        for (const HistoryItem &item : m_model.filteredItems())
            ids.insert(item.id);
        m_model.setSelectedIds(ids);
    });
    connect(m_deleteSelected, &QPushButton::clicked, this, &HistoryPanelView::deleteSelected);
    connect(&m_model, &HistoryViewModel::actionFailed, this, &HistoryPanelView::showNotice);
    connect(&m_model, &HistoryViewModel::changed, this, &HistoryPanelView::refresh);
    // Fills every control from the model's current state before the first change signal.
    refresh();
}

// A new notice replaces the text of one still showing and gets its own full interval.
void HistoryPanelView::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
    m_noticeTimer.start();
}

void HistoryPanelView::deleteSelected()
{
    const qsizetype count = m_model.selectedIds().size();
    // Does nothing when nothing is selected, or while an earlier question is still held in
    // m_confirmation.
    if (count == 0 || m_confirmation)
        return;
    // A single capture is deleted without asking.
    if (count == 1) {
        m_model.deleteSelected();
        return;
    }
    // Several at once cannot be taken back: asked first, as clearing the
    // whole history is. Return and Escape keep them.
    const QString question = tr("Delete %1 Screenshots?").arg(count);
    // The question serves as both window title and main text. No standard buttons are given here;
    // the two are added below.
    m_confirmation = new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::NoButton, this);
    m_confirmation->setInformativeText(
        tr("This will permanently delete the %1 selected screenshots. This action cannot be undone.").arg(count));
    // Window modal with open(): the call returns at once, only this window is blocked, and the
    // answer arrives through signals.
    m_confirmation->setWindowModality(Qt::WindowModal);
    PageStyle::makeRoomForTitle(m_confirmation);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = m_confirmation->addButton(QMessageBox::Cancel);
    cancel->setText(tr("Cancel"));
    QPushButton *remove = m_confirmation->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so only clicking Delete removes the
    // captures.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    // The ids asked about, not whatever is selected when the answer comes.
    const QSet<QUuid> asked = m_model.selectedIds();
    connect(remove, &QPushButton::clicked, this, [this, asked] {
        m_model.setSelectedIds(asked);
        m_model.deleteSelected();
    });
    // The keys come back to the panel whichever way the question ends, also
    // where no window manager hands them back.
    connect(m_confirmation, &QDialog::finished, this, [this] { window()->activateWindow(); });
    // After opening, the question is activated and Cancel takes focus, so the keyboard starts on
    // the choice that keeps everything.
    m_confirmation->open();
    m_confirmation->activateWindow();
    cancel->setFocus();
}

// Keeps no state of its own: every control is set from the model alone, so calling it again gives
// the same result.
void HistoryPanelView::refresh()
{
    const auto &filters = allCases<HistoryDateFilter>();
    for (std::size_t i = 0; i < filters.size(); ++i)
        m_chips[qsizetype(i)]->setChecked(m_model.dateFilter() == filters[i]);
    const auto &modes = allCases<HistoryCaptureMode>();
    const std::optional<HistoryCaptureMode> mode = m_model.modeFilter();
    // find gives the mode's position in allCases, and + 1 skips the entry for no filter. For
    // example, the second mode maps to index 2.
    m_mode->setCurrentIndex(mode ? int(std::find(modes.begin(), modes.end(), *mode) - modes.begin()) + 1 : 0);
    const bool selecting = m_model.isSelectionMode();
    // While selecting, a filled checkmark in the accent colour; otherwise a plain circle in the
    // text colour, at the 18-pixel icon size.
    m_selection->setIcon(Symbols::icon(selecting ? Symbol::checkmarkCircleFill : Symbol::circle,
        selecting ? PageStyle::accent(palette()) : PageStyle::textColor(palette(), PageStyle::Tone::primary), 18));
    m_selection->setChecked(selecting);

    const qsizetype shown = m_model.filteredItems().size();
    // The empty page shows whenever the filters leave nothing to show, whether or not the store
    // has captures.
    m_main->setCurrentWidget(shown == 0 ? m_empty : static_cast<QWidget *>(m_grid));
    // Captures the filters hide are not "none yet", and neither are those of
    // an index that could not be read: they may all be there still.
    const bool hidden = shown == 0 && !m_model.items().isEmpty();
    // An unreadable index takes precedence over both other empty-page messages.
    const std::optional<QString> unreadable = m_model.unreadableReason();
    const Symbol symbol = unreadable ? Symbol::warningTriangleFill : Symbol::clockArrow;
    m_emptySymbol->setPixmap(Symbols::icon(symbol, PageStyle::textColor(palette(), PageStyle::Tone::secondary), 40)
                                 .pixmap(40, 40, QIcon::Normal));
    if (unreadable) {
        m_emptyTitle->setText(unreadableHistoryTitle());
        m_emptyNote->setText(unreadableHistoryNote(*unreadable, m_model.indexPath()));
    } else {
        m_emptyTitle->setText(hidden ? tr("No Matching Screenshots") : tr("No Screenshots Yet"));
        m_emptyNote->setText(hidden ? tr("No screenshot matches the chosen date and mode filters")
                                    : tr("Screenshots will appear here after capture"));
    }
    // The selection bar shows only in selection mode.
    m_selectionBar->setVisible(selecting);
    m_selectionCount->setText(tr("%1 selected").arg(m_model.selectedIds().size()));
    // Delete stays disabled until at least one capture is selected.
    m_deleteSelected->setEnabled(!m_model.selectedIds().isEmpty());
    // Hidden only when the store has no items at all. When the filters hide everything it stays
    // visible and reads "0 screenshots".
    m_statusBar->setVisible(!m_model.items().isEmpty());
    // The count and the size of the same captures: those shown.
    m_statusText->setText(summaryText(shown, m_model.filteredBytes()));
}

} // namespace framelark
