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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace framelark {

PreferencesView::PreferencesView(
    ExportSettings &settings, Updater &updater, SystemWallpaperDiscovery &discovery, Pages pages, QWidget *parent)
    : QWidget(parent)
    , m_buttons(new QButtonGroup(this))
    , m_pages(new QStackedWidget)
{
    setWindowTitle(tr("Framelark Preferences"));
    setFixedSize(fixedSize);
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
        m_buttons->addButton(button, index);
        m_tabButtons << button;
        bar->addWidget(button);
    };
    add(new GeneralSettingsView(settings, updater), tr("General"), Symbol::gear);
    add(new AfterCaptureSettingsView(settings), tr("After Capture"), Symbol::photo);
    add(new BackgroundSettingsView(settings, discovery, pages.background), tr("Background"), Symbol::palette);
    add(new EditorDefaultsSettingsView(settings), tr("Editor"), Symbol::sliders);
    add(pages.ocr ? pages.ocr() : nullptr, tr("OCR"), Symbol::textViewfinder);
    add(new ExportSettingsView(settings, pages.chooseFolder), tr("Export"), Symbol::download);
    add(pages.history ? pages.history() : nullptr, tr("History"), Symbol::clockArrow);
    add(new AboutSettingsView, tr("About"), Symbol::info);
    bar->addStretch();

    connect(m_buttons, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);
    setCurrentIndex(0);
}

int PreferencesView::count() const
{
    return m_pages->count();
}

QString PreferencesView::tabText(int index) const
{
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
