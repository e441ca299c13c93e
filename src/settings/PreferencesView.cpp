/*
 * Builds the Preferences window as a row of checkable tool buttons over a stacked widget of pages,
 * with each button's id equal to its page's index. Pages are added in a fixed order and optional
 * ones are skipped, so indexes stay consecutive and m_tabButtons lines up with the stack. Sizing
 * rests on unscrolledSize, which measures a page's scrolled content. sizeHint finds the widest
 * page, then the tallest at that width; fittingSize caps the result to the screen; and a page
 * switch only ever grows the window.
 */
#include "settings/PreferencesView.h"

#include "settings/AboutSettingsView.h"
#include "settings/AfterCaptureSettingsView.h"
#include "settings/EditorDefaultsSettingsView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace framelark {

namespace {

// What a page `width` wide needs to show all it holds without scrolling:
// its pages scroll, so their own size hints stop short of their content, and
// grids of tiles grow taller as they get narrower.
QSize unscrolledSize(const QWidget *page, int width)
{
    // A page may be a scroll area itself or hold one; the first one found is measured.
    const auto *scroll = qobject_cast<const QScrollArea *>(page);
    if (!scroll)
        scroll = page->findChild<QScrollArea *>();
    if (!scroll || !scroll->widget())
        return page->sizeHint();
    // The page's chrome outside its scroll area, which is none when the page is the scroll area.
    const QSize around = scroll == page ? QSize(0, 0) : (page->sizeHint() - scroll->sizeHint()).expandedTo(QSize(0, 0));
    const int frame = 2 * scroll->frameWidth();
    const QWidget *content = scroll->widget();
    QSize needed = content->sizeHint();
    // Content that wraps is asked for its height at the width left inside the chrome and frame.
    if (content->hasHeightForWidth())
        needed.setHeight(std::max(needed.height(), content->heightForWidth(width - around.width() - frame)));
    return around + needed + QSize(frame, frame);
}

} // namespace

PreferencesView::PreferencesView(ExportSettings &settings, Updater &updater, SystemWallpaperDiscovery &discovery,
    TilePictures &tiles, const CaptureShortcuts &held, Pages pages, QWidget *parent)
    : QWidget(parent)
    , m_buttons(new QButtonGroup(this))
    , m_pages(new QStackedWidget)
{
    setWindowTitle(tr("Framelark Preferences"));
    setMinimumSize(smallestSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 6, 4, 4);
    bar->setSpacing(0);
    bar->addStretch();
    layout->addLayout(bar);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(m_pages, 1);
    m_buttons->setExclusive(true);

    const QColor glyph = PageStyle::textColor(palette(), PageStyle::Tone::primary);
    QFont labelFont = font();
    labelFont.setPointSizeF(labelFont.pointSizeF() * 0.9);
    const auto add = [&](QWidget *page, const QString &label, Symbol symbol) {
        // A missing optional page adds no button and no stack entry.
        if (!page)
            return;
        auto *button = new QToolButton;
        button->setText(label);
        button->setIcon(Symbols::icon(symbol, glyph, 20));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFont(labelFont);
        button->setAccessibleName(label);
        const int index = m_pages->addWidget(page);
        // The button id equals the stack index, which idClicked passes straight to
        // setCurrentIndex.
        m_buttons->addButton(button, index);
        m_tabButtons << button;
        bar->addWidget(button);
    };
    add(new GeneralSettingsView(settings, updater, held), tr("General"), Symbol::gear);
    add(new AfterCaptureSettingsView(settings), tr("After Capture"), Symbol::photo);
    add(new BackgroundSettingsView(settings, discovery, tiles, pages.background), tr("Background"), Symbol::palette);
    add(new EditorDefaultsSettingsView(settings), tr("Editor"), Symbol::sliders);
    add(pages.ocr ? pages.ocr() : nullptr, tr("OCR"), Symbol::textViewfinder);
    add(new ExportSettingsView(settings, pages.chooseFolder), tr("Export"), Symbol::download);
    add(pages.history ? pages.history() : nullptr, tr("History"), Symbol::clockArrow);
    add(new AboutSettingsView, tr("About"), Symbol::info);
    bar->addStretch();

    connect(m_buttons, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);
    setCurrentIndex(0);

    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);

    resize(fittingSize(sizeHint()));
    // A page fills in as it shows (the desktop pictures, for one): the window
    // grows for it, never shrinks under the user.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        // expandedTo(size()) keeps the window from shrinking when the new page needs less room.
        resize(fittingSize(aroundPages() + unscrolledSize(m_pages->currentWidget(), m_pages->width())).expandedTo(size()));
    });
}

QSize PreferencesView::aroundPages() const
{
    // Calls QWidget::sizeHint, not this class's own, which itself calls aroundPages and would
    // recurse.
    return (QWidget::sizeHint() - m_pages->sizeHint()).expandedTo(QSize(0, 0));
}

QSize PreferencesView::fittingSize(QSize wanted) const
{
    if (const QScreen *shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 0.9);
    return wanted.expandedTo(smallestSize);
}

QSize PreferencesView::sizeHint() const
{
    const QSize around = aroundPages();
    int width = smallestSize.width() - around.width();
    for (int i = 0; i < m_pages->count(); ++i)
        width = std::max(width, unscrolledSize(m_pages->widget(i), QWIDGETSIZE_MAX).width());
    QSize pages(width, 0);
    for (int i = 0; i < m_pages->count(); ++i)
        pages = pages.expandedTo(unscrolledSize(m_pages->widget(i), width));
    return (around + pages).expandedTo(smallestSize);
}

int PreferencesView::count() const
{
    return m_pages->count();
}

QString PreferencesView::tabText(int index) const
{
    // value returns null for an index out of range, which gives an empty string.
    return m_tabButtons.value(index) ? m_tabButtons[index]->text() : QString();
}

QToolButton *PreferencesView::tabButton(int index) const
{
    return m_tabButtons.value(index);
}

int PreferencesView::currentIndex() const
{
    return m_pages->currentIndex();
}

void PreferencesView::setCurrentIndex(int index)
{
    if (QToolButton *button = m_tabButtons.value(index))
        button->setChecked(true);
    m_pages->setCurrentIndex(index);
}

QWidget *PreferencesView::currentPage() const
{
    return m_pages->currentWidget();
}

QWidget *PreferencesView::page(const QString &label) const
{
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == label)
            return m_pages->widget(i);
    return nullptr;
}

} // namespace framelark
