#pragma once

#include "settings/LanguageSelectionSheet.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace framelark {

// The ordered list of chosen recognition languages, the first one primary.
// Each row moves its language up or down or removes it; "Add Language"
// opens the selection sheet. Every change is reported as the whole new list;
// the holder of the setting shows what it stored with setSelectedLanguages().
class LanguagePickerView : public QWidget
{
    Q_OBJECT
public:
    // Used whenever a list would otherwise be empty.
    static const QString fallbackLanguage;

    explicit LanguagePickerView(QStringList availableLanguages = {}, QWidget *parent = nullptr);

    // A language's name in its own language, or the code itself when the
    // locale data has no name for it.
    static QString displayName(const QString &code);

    QStringList selectedLanguages() const { return m_selected; }
    void setSelectedLanguages(const QStringList &languages);
    QStringList availableLanguages() const { return m_available; }
    void setAvailableLanguages(const QStringList &languages);

    // The row actions, as their buttons run them.
    void moveUp(const QString &code);
    void moveDown(const QString &code);
    void remove(const QString &code);
    // Adds a code at the end unless it is there already.
    void add(const QString &code);
    // Opens the selection sheet; it closes by itself.
    void showPicker();

    QPushButton *addButton() const { return m_add; }
    // The open selection sheet; null when none is shown.
    LanguageSelectionSheet *picker() const { return m_picker; }

signals:
    void selectedLanguagesEdited(const QStringList &languages);

private:
    void rebuild();
    void edit(QStringList languages);

    QStringList m_available;
    QStringList m_selected;
    QVBoxLayout *m_rows;
    QPushButton *m_add;
    QPointer<LanguageSelectionSheet> m_picker;
};

} // namespace framelark
