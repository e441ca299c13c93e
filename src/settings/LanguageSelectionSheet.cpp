/*
 * Shows the recogniser's languages in a searchable list and hands back the one the user picks. The
 * constructor builds the header, the search field and the list, wires them together, then calls
 * fill once. After that, fill rebuilds every row from filteredLanguages whenever the search text
 * changes. Each row stores its code under Qt::UserRole; the click handler reads it back and passes
 * it to choose, the one path that reports a code through m_onSelect and closes the sheet. The
 * available and selected lists are fixed at construction.
 */
#include "settings/LanguageSelectionSheet.h"

#include "core/Color.h"
#include "settings/LanguagePickerView.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace framelark {

LanguageSelectionSheet::LanguageSelectionSheet(
    QStringList availableLanguages, QStringList selectedLanguages, Select onSelect, QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_available(std::move(availableLanguages))
    , m_selected(std::move(selectedLanguages))
    , m_onSelect(std::move(onSelect))
    , m_search(new QLineEdit)
    , m_list(new QListWidget)
    , m_done(new QPushButton(tr("Done")))
{
    setWindowTitle(tr("Add Language"));
    // Window-modal with the Sheet flag, so it blocks only its parent window.
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->addWidget(PageStyle::label(tr("Add Language"), PageStyle::TextStyle::headline));
    header->addStretch();
    header->addWidget(m_done);
    layout->addLayout(header);

    auto *search = new QHBoxLayout;
    search->setContentsMargins(16, 0, 16, 8);
    m_search->setPlaceholderText(tr("Search languages"));
    m_search->setClearButtonEnabled(true);
    search->addWidget(m_search);
    layout->addLayout(search);
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list, 1);

    // Done closes the sheet with reject and reports nothing; only choose accepts.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &LanguageSelectionSheet::fill);
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toString()); });
    fill();
}

QStringList LanguageSelectionSheet::filteredLanguages() const
{
    const QString query = m_search->text().toLower();
    // An empty query returns the whole list in its given order without testing each code.
    if (query.isEmpty())
        return m_available;
    QStringList shown;
    for (const QString &code : m_available) {
        // Both sides are lower-cased, so typing "De" tests "de" against the display name and the
        // code, and a code such as "de-DE" matches either way.
        if (LanguagePickerView::displayName(code).toLower().contains(query) || code.toLower().contains(query))
            shown << code;
    }
    return shown;
}

void LanguageSelectionSheet::choose(const QString &code)
{
    // Guards against both a repeat pick and a code the sheet never listed, so callers and row
    // clicks need no checks of their own.
    if (m_selected.contains(code) || !m_available.contains(code))
        return;
    // The callback runs before accept, while the sheet is still open.
    if (m_onSelect)
        m_onSelect(code);
    accept();
}

void LanguageSelectionSheet::fill()
{
    // clear deletes the old items and their row widgets, so each keystroke rebuilds the list from
    // scratch.
    m_list->clear();
    const QPixmap tick = Symbols::icon(Symbol::checkmark, Color::systemBlue().toQColor(), 14).pixmap(14, 14);
    for (const QString &code : filteredLanguages()) {
        const bool chosen = m_selected.contains(code);
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, code);
        item->setData(Qt::AccessibleTextRole, LanguagePickerView::displayName(code));
        // Chosen rows are disabled and unselectable; choose rejects them as well.
        if (chosen)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        // The name, and at the far end a tick for a language already chosen.
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 4, 16, 4);
        auto *name = PageStyle::label(LanguagePickerView::displayName(code));
        name->setWordWrap(false);
        name->setEnabled(!chosen);
        layout->addWidget(name);
        layout->addStretch();
        if (chosen) {
            auto *mark = new QLabel;
            mark->setPixmap(tick);
            layout->addWidget(mark);
        }
        // The row widget covers the item, so the item takes the row's size hint to get the right
        // height.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

} // namespace framelark
