/*
 * Shows the chosen recognition languages one row each, with move and remove buttons, above an Add
 * Language button that opens a LanguageSelectionSheet. Each action copies m_selected, changes the
 * copy and passes it to edit(). edit() stores the copy through setSelectedLanguages() and emits
 * selectedLanguagesEdited. Storing a different list rebuilds every row. Buttons capture their
 * row's language code, not its position, so a click acts on that language wherever it sits.
 */
#include "settings/LanguagePickerView.h"

#include "core/Color.h"
#include "settings/LanguageSelectionSheet.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace framelark {

const QString LanguagePickerView::fallbackLanguage = QStringLiteral("en-US");

namespace {

// Makes a flat button with a 14-pixel icon whose name serves as both accessible name and tooltip.
QToolButton *rowButton(Symbol symbol, const QColor &color, const QString &name)
{
    auto *button = new QToolButton;
    button->setIcon(Symbols::icon(symbol, color, 14));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

LanguagePickerView::LanguagePickerView(QStringList availableLanguages, QWidget *parent)
    : QWidget(parent)
    , m_available(std::move(availableLanguages))
    , m_rows(new QVBoxLayout)
    , m_add(new QPushButton(tr("Add Language")))
{
    // The rows layout is added before the button, so the list sits above Add Language. Nothing is
    // selected yet, so rebuild() shows the empty-list text.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
    m_add->setIcon(Symbols::icon(Symbol::plusCircle, PageStyle::accent(palette()), 14));
    m_add->setFlat(true);
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, &LanguagePickerView::showPicker);
    rebuild();
}

QString LanguagePickerView::displayName(const QString &code)
{
    // A code the locale data does not know parses as the C locale or as any language, and is
    // returned unchanged.
    const QLocale locale(code);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return code;
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        return code;
    // The parts of the code beyond the language name the variant: a region
    // ("de-AT") or a script ("zh-Hant").
    QStringList qualifiers;
    // Every subtag after the first is a qualifier: four characters are taken as a script, two or
    // three as a region, and anything else is skipped. For example, "zh-Hant-TW" yields the script
    // name and then the territory's own name.
    for (const QString &subtag : code.split(QRegularExpression(QStringLiteral("[-_]"))).mid(1)) {
        if (subtag.size() == 4 && locale.script() != QLocale::AnyScript)
            qualifiers << QLocale::scriptToString(locale.script());
        else if ((subtag.size() == 2 || subtag.size() == 3) && locale.territory() != QLocale::AnyTerritory)
            qualifiers << locale.nativeTerritoryName();
    }
    // Names the locale data lacks come back empty and are dropped, so no empty parentheses or
    // stray commas appear.
    qualifiers.removeAll(QString());
    if (!qualifiers.isEmpty())
        name += QStringLiteral(" (%1)").arg(qualifiers.join(QStringLiteral(", ")));
    return name;
}

void LanguagePickerView::setSelectedLanguages(const QStringList &languages)
{
    // An unchanged list skips the rebuild, so the rows and their buttons are not replaced.
    if (languages == m_selected)
        return;
    m_selected = languages;
    rebuild();
}

void LanguagePickerView::setAvailableLanguages(const QStringList &languages)
{
    // Rows show only selected codes, so no rebuild is needed here.
    m_available = languages;
}

void LanguagePickerView::moveUp(const QString &code)
{
    const qsizetype i = m_selected.indexOf(code);
    // Covers both a code that is not in the list (-1) and the first row, which cannot move higher.
    if (i < 1)
        return;
    QStringList languages = m_selected;
    languages.swapItemsAt(i, i - 1);
    edit(languages);
}

void LanguagePickerView::moveDown(const QString &code)
{
    const qsizetype i = m_selected.indexOf(code);
    if (i < 0 || i + 1 >= m_selected.size())
        return;
    QStringList languages = m_selected;
    languages.swapItemsAt(i, i + 1);
    edit(languages);
}

void LanguagePickerView::remove(const QString &code)
{
    QStringList languages = m_selected;
    languages.removeAll(code);
    // Removing the only language leaves the fallback instead; for example, ["de"] becomes
    // ["en-US"].
    if (languages.isEmpty())
        languages = {fallbackLanguage};
    edit(languages);
}

void LanguagePickerView::add(const QString &code)
{
    if (m_selected.contains(code))
        return;
    edit(m_selected + QStringList {code});
}

void LanguagePickerView::showPicker()
{
    // m_picker is a QPointer and becomes null once the sheet deletes itself on close, so a click
    // while the sheet is open does nothing.
    if (m_picker)
        return;
    m_picker = new LanguageSelectionSheet(m_available, m_selected, [this](const QString &code) { add(code); }, this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    m_picker->open();
}

void LanguagePickerView::edit(QStringList languages)
{
    setSelectedLanguages(languages);
    // Emits the list as asked, whether or not setSelectedLanguages() found it changed.
    emit selectedLanguagesEdited(languages);
}

void LanguagePickerView::rebuild()
{
    // A row's own button may be what asked for the change: its row goes once
    // the click is over.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // The row is hidden at once and loses its code as object name, so only the new row
            // answers to that name. deleteLater() keeps the widget alive until the click that
            // caused the rebuild has returned.
            row->hide();
            row->setObjectName({});
            row->deleteLater();
        }
        delete item;
    }
    if (m_selected.isEmpty()) {
        auto *none = PageStyle::label(tr("No languages selected"), PageStyle::TextStyle::body, PageStyle::Tone::secondary);
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        m_rows->addWidget(none);
        return;
    }
    const QColor glyph = PageStyle::textColor(palette(), PageStyle::Tone::secondary);
    for (qsizetype i = 0; i < m_selected.size(); ++i) {
        const QString code = m_selected[i];
        auto *row = new QWidget;
        row->setObjectName(code);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto *name = PageStyle::label(displayName(code));
        name->setWordWrap(false);
        layout->addWidget(name);
        if (i == 0) {
            auto *primary = PageStyle::label(tr("(Primary)"), PageStyle::TextStyle::caption);
            primary->setWordWrap(false);
            primary->setObjectName(QStringLiteral("primary"));
            QPalette p = primary->palette();
            p.setColor(QPalette::WindowText, Color::systemBlue().toQColor());
            primary->setPalette(p);
            layout->addWidget(primary);
        }
        layout->addStretch();
        // The first row gets no Move Up button and the last no Move Down, so a single row shows
        // only Remove.
        if (i > 0) {
            auto *up = rowButton(Symbol::arrowUp, glyph, tr("Move Up"));
            connect(up, &QToolButton::clicked, this, [this, code] { moveUp(code); });
            layout->addWidget(up);
        }
        if (i + 1 < m_selected.size()) {
            auto *down = rowButton(Symbol::arrowDown, glyph, tr("Move Down"));
            connect(down, &QToolButton::clicked, this, [this, code] { moveDown(code); });
            layout->addWidget(down);
        }
        auto *remove = rowButton(Symbol::minusCircleFill, Color::systemRed().toQColor(), tr("Remove"));
        // this-> is needed because the local button named remove hides the member function.
        connect(remove, &QToolButton::clicked, this, [this, code] { this->remove(code); });
        layout->addWidget(remove);
        m_rows->addWidget(row);
    }
}

} // namespace framelark
