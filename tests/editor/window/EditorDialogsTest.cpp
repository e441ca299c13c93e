// The editor's questions and its save dialog, driven from the keyboard as a
// user does: keys go to whatever has the focus.

#include "EditorWindowFixture.h"

#include "support/SaveDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

constexpr quint32 keyD = 'd', keyN = 'n', keyA = 'a', keyS = 's', keyZ = 'z';

bool sheetShown(Fixture &f)
{
    return f.editor.sheet() && f.editor.sheet()->isVisible() && f.editor.sheet()->isActiveWindow();
}

bool sheetGone(Fixture &f)
{
    return !f.editor.sheet() && f.editor.panel() && f.editor.panel()->isActiveWindow();
}

// The first bytes of a file.
QByteArray signatureOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

} // namespace

// "Discard Changes?" keeps the edits on Return and on Escape: Cancel is the
// default and has the focus; Discard takes a click or Alt+D.
TEST(EditorDialogs, ReturnAndEscapeNeverDiscardTheEdits)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    f.edit();
    SyntheticInput input;
    for (const quint32 key : {SyntheticInput::returnKey, SyntheticInput::escape}) {
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(waitUntil([&] { return sheetShown(f); }));
        EXPECT_EQ(f.editor.sheet()->text(), QStringLiteral("Discard Changes?"));
        EXPECT_EQ(QApplication::focusWidget(), f.sheetButton(QStringLiteral("Cancel")));
        input.tap(key);
        ASSERT_TRUE(waitUntil([&] { return sheetGone(f); })) << key;
        EXPECT_TRUE(f.editor.store()->canUndo());
        EXPECT_EQ(f.cancelCalls, 0);
    }
    // The edits are still there to change after the question.
    input.chord({SyntheticInput::controlL, keyZ});
    ASSERT_TRUE(waitUntil([&] { return !f.editor.store()->canUndo(); }));
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, keyZ});
    ASSERT_TRUE(waitUntil([&] { return f.editor.store()->canUndo(); }));

    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return sheetShown(f); }));
    input.chord({SyntheticInput::altL, keyD});
    ASSERT_TRUE(f.waitClosed());
    EXPECT_EQ(f.cancelCalls, 1);
    EXPECT_EQ(f.doneCalls, 0);
}

// "Unsaved Changes": Return saves (and closes), Escape keeps the window, and
// Don't Save takes a click or Alt+N.
TEST(EditorDialogs, UnsavedChangesAnswersFromTheKeyboard)
{
    const struct {
        const char *name;
        QList<quint32> keys;
        bool closes;
        int saved;
    } cases[] = {
        {"Escape", {SyntheticInput::escape}, false, 0},
        {"Return", {SyntheticInput::returnKey}, true, 1},
        {"Alt+N", {SyntheticInput::altL, keyN}, true, 0},
    };
    for (const auto &c : cases) {
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openFile());
        f.edit();
        SyntheticInput input;
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(waitUntil([&] { return sheetShown(f); })) << c.name;
        EXPECT_EQ(f.editor.sheet()->text(), QStringLiteral("Unsaved Changes"));
        EXPECT_EQ(QApplication::focusWidget(), f.sheetButton(QStringLiteral("Save"))) << c.name;
        input.chord(c.keys);
        if (c.closes) {
            ASSERT_TRUE(f.waitClosed()) << c.name;
            EXPECT_EQ(f.clipboard.changes, 1) << c.name; // a file's picture is copied on close
        } else {
            ASSERT_TRUE(waitUntil([&] { return sheetGone(f); })) << c.name;
            EXPECT_TRUE(f.editor.store()->canUndo()) << c.name;
        }
        EXPECT_EQ(f.savedFiles().size(), c.saved) << c.name;
    }
}

// Save As belongs to the editor window: it blocks the window and stays above
// it, so Escape cancels the dialog, not the editor, and the editor takes its
// edits again once the dialog is gone.
TEST(EditorDialogs, SaveAsIsModalToTheEditorAndEscapeCancelsIt)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openFile());
    f.edit();
    SyntheticInput input;
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, keyS});
    const QPointer<QFileDialog> dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->window()->parentWidget(), f.editor.panel());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), fileNameField(*dialog));

    // The editor's keys do not reach it meanwhile.
    input.chord({SyntheticInput::controlL, keyZ});
    input.sync(50);
    EXPECT_TRUE(f.editor.store()->canUndo());

    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return f.editor.panel()->isActiveWindow(); }));
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_TRUE(f.editor.isEditorVisible());
    // Editing again, with the edits as they were.
    EXPECT_TRUE(f.editor.store()->state().lifecycle.is<EditorLifecycle::Editing>());
    input.chord({SyntheticInput::controlL, keyZ});
    ASSERT_TRUE(waitUntil([&] { return !f.editor.store()->canUndo(); }));
}

// An unchanged editor with its Save As dialog open keeps its place when
// another picture is asked for: the dialog stays, and the new picture is
// handed back. A dialog that goes before it was answered ends the Save As as
// cancelled, and the document goes once its window does.
TEST(EditorDialogs, ASaveAsUnderWayKeepsTheEditorAndEndsWithItsDialog)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    SyntheticInput input;
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, keyS});
    const QPointer<QFileDialog> dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    const QPointer<EditorStateManager> document = f.editor.store();

    int handedBack = 0;
    f.editor.openEditor(screenshot(), [](const QImage &) {}, [&] { ++handedBack; });
    EXPECT_EQ(handedBack, 1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(f.editor.store(), document.data());

    delete dialog.data();
    ASSERT_TRUE(waitUntil([&] { return document && document->state().lifecycle.is<EditorLifecycle::Editing>(); }));
    // Unchanged and with nothing under way, it gives way now.
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    EXPECT_TRUE(waitUntil([&] {
        // The window that goes is deleted later, with the document it holds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !document;
    }));
    EXPECT_EQ(f.cancelCalls, 1);
}

// The file written always holds the format its name says, when a typed name
// is confirmed with Return in the focused name field: a typed extension of a
// format we write chooses that format, any other name gets the default one's.
TEST(EditorDialogs, SaveAsWritesTheFormatItsNameSays)
{
    const struct {
        ImageFormat defaultFormat;
        const char *typed;
        const char *written;
        const char *signature;
    } cases[] = {
        {ImageFormat::jpeg, "shot.png", "shot.png", "\x89PNG"},
        {ImageFormat::png, "shot.jpg", "shot.jpg", "\xFF\xD8\xFF"},
        {ImageFormat::jpeg, "notes.txt", "notes.txt.jpg", "\xFF\xD8\xFF"},
        {ImageFormat::png, "plain", "plain.png", "\x89PNG"},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.settings.setDefaultFormat(c.defaultFormat);
        QDir().mkpath(f.saveFolder());
        ASSERT_NO_FATAL_FAILURE(f.openFile());
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, keyS});
        QFileDialog *dialog = waitForSaveDialog();
        ASSERT_NE(dialog, nullptr) << c.typed;
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == fileNameField(*dialog); })) << c.typed;
        input.chord({SyntheticInput::controlL, keyA});
        typeLetters(input, QString::fromLatin1(c.typed));
        ASSERT_TRUE(waitUntil([&] { return fileNameField(*dialog)->text() == QLatin1String(c.typed); })) << c.typed;
        input.tap(SyntheticInput::returnKey);
        const QString written = QDir(f.saveFolder()).filePath(QString::fromLatin1(c.written));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(written); })) << c.typed << " " << f.savedFiles().join(u' ').toStdString();
        EXPECT_EQ(f.savedFiles(), QStringList {QString::fromLatin1(c.written)}) << c.typed;
        EXPECT_TRUE(signatureOf(written).startsWith(c.signature)) << c.typed;
    }
}

// Once Ctrl+S has written the picture as it is, closing loses nothing: the
// title drops its mark and Escape or Ctrl+W close without a question, from a
// card and from a file alike. A change after the save marks the window and
// asks again; undoing it brings back the saved picture and no question.
TEST(EditorDialogs, AfterASaveTheKeysCloseWithoutAQuestion)
{
    constexpr quint32 keyW = 'w';
    const struct {
        const char *name;
        bool fromFile;
        QList<quint32> closeKeys;
    } cases[] = {
        {"card, Escape", false, {SyntheticInput::escape}},
        {"card, Ctrl+W", false, {SyntheticInput::controlL, keyW}},
        {"file, Escape", true, {SyntheticInput::escape}},
        {"file, Ctrl+W", true, {SyntheticInput::controlL, keyW}},
    };
    for (const auto &c : cases) {
        Fixture f;
        if (c.fromFile)
            ASSERT_NO_FATAL_FAILURE(f.openFile());
        else
            ASSERT_NO_FATAL_FAILURE(f.openImage()) << c.name;
        f.edit();
        ASSERT_TRUE(waitUntil([&] { return f.editor.panel()->isWindowModified(); })) << c.name;
        SyntheticInput input;
        input.chord({SyntheticInput::controlL, keyS});
        ASSERT_TRUE(waitUntil([&] { return f.savedFiles().size() == 1; })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !f.editor.panel()->isWindowModified(); })) << c.name;

        // A change after the save is work to lose again.
        f.edit();
        ASSERT_TRUE(waitUntil([&] { return f.editor.panel()->isWindowModified(); })) << c.name;
        input.chord(c.closeKeys);
        ASSERT_TRUE(waitUntil([&] { return sheetShown(f); })) << c.name;
        input.tap(SyntheticInput::escape);
        ASSERT_TRUE(waitUntil([&] { return sheetGone(f); })) << c.name;
        input.chord({SyntheticInput::controlL, keyZ});
        ASSERT_TRUE(waitUntil([&] { return !f.editor.panel()->isWindowModified(); })) << c.name;

        input.chord(c.closeKeys);
        ASSERT_TRUE(f.waitClosed()) << c.name;
        EXPECT_FALSE(f.editor.sheet()) << c.name;
        EXPECT_EQ(f.savedFiles().size(), 1) << c.name; // never a second copy
        EXPECT_EQ(f.cancelCalls, c.fromFile ? 0 : 1) << c.name;
        EXPECT_EQ(f.doneCalls, 0) << c.name;
    }
}
