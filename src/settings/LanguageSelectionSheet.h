#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace framelark {

// The sheet in which a recognition language is added: a search field over
// the list of languages the recogniser offers. Languages already chosen are
// ticked and cannot be chosen again; choosing another one hands it to
// `onSelect` and closes the sheet.
class LanguageSelectionSheet : public QDialog
{
    Q_OBJECT
public:
    using Select = std::function<void(const QString &code)>;

    static constexpr QSize fixedSize {300, 400};

    LanguageSelectionSheet(QStringList availableLanguages, QStringList selectedLanguages, Select onSelect,
        QWidget *parent = nullptr);

    // The codes the list shows: all of them while the search is empty, else
    // those whose name or, failing that, whose code holds the search text,
    // both compared in lower case.
    QStringList filteredLanguages() const;
    // Chooses a code as a click on its row does; a code already chosen or
    // not listed changes nothing.
    void choose(const QString &code);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QPushButton *doneButton() const { return m_done; }

private:
    void fill();

    QStringList m_available;
    QStringList m_selected;
    Select m_onSelect;
    QLineEdit *m_search;
    QListWidget *m_list;
    QPushButton *m_done;
};

} // namespace framelark
