#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace framelark {

class Clipboard;

// A small floating window with recognised text: editable, with a live
// character count, Copy (Ctrl+C when nothing is selected) and Close (Esc).
// Copy puts the text as it stands now, edits included, on the clipboard and
// the window stays open.
class OCRResultPanel : public QWidget
{
    Q_OBJECT
public:
    OCRResultPanel(const QString &text, Clipboard &clipboard, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *textView() const { return m_textView; }
    QLabel *characterLabel() const { return m_characterLabel; }
    QPushButton *copyButton() const { return m_copyButton; }
    QPushButton *closeButton() const { return m_closeButton; }

public slots:
    void copyText();
    void closePanel();

signals:
    // After each Copy: whether the clipboard took the text.
    void copied(bool placed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateCharacterCount();

    Clipboard &m_clipboard;
    QPlainTextEdit *m_textView = nullptr;
    QLabel *m_characterLabel = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace framelark
