/*
 * Builds the floating result window by hand with fixed geometry in a 420×320 panel. The text sits
 * in an editable QPlainTextEdit whose edits drive the character label. Copy, whether from the
 * button, the filtered Ctrl+C or the panel's own key handler, always goes through copyText, which
 * reports through `copied` and briefly tints the text. Close, Esc and the close button all end in
 * close(), and that deletes the panel.
 */
#include "ocr/OCRResultPanel.h"

#include "core/Characters.h"
#include "core/OverlayGlyphs.h"
#include "ocr/OCRLogging.h"
#include "platform/Clipboard.h"

#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace framelark {

namespace {

constexpr QSize panelSize(420, 320);
constexpr int copyFlashMs = 150;

// Blends two colours linearly per channel. An amount of 0.15 keeps 85% of `base` and takes 15% of
// `over`. The result is always opaque.
QColor mixed(const QColor &base, const QColor &over, double amount)
{
    return QColor::fromRgbF(float(base.redF() * (1 - amount) + over.redF() * amount),
        float(base.greenF() * (1 - amount) + over.greenF() * amount),
        float(base.blueF() * (1 - amount) + over.blueF() * amount));
}

// Starts from the application font, so the family follows the desktop, while size and weight are
// fixed in pixels.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Text lines inside the corner brackets of a viewfinder, drawn here so the
// panel looks the same whatever icon theme the desktop has.
QPixmap viewfinderIcon(const QColor &color, qreal ratio)
{
    constexpr int size = 24;
    // The canvas has physical pixels for the screen's ratio, but is drawn in 24-unit logical
    // coordinates. At ratio 2 it is 48×48 pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(OverlayGlyphs::viewfinderBrackets(QRectF(2, 2, size - 4, size - 4), 6));
    painter.drawLine(QPointF(7, 9), QPointF(17, 9));
    painter.drawLine(QPointF(7, 12), QPointF(17, 12));
    painter.drawLine(QPointF(7, 15), QPointF(13, 15));
    return pixmap;
}

} // namespace

OCRResultPanel::OCRResultPanel(const QString &text, Clipboard &clipboard, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_clipboard(clipboard)
{
    // Closing deletes the panel, so no owner has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("OCR Result"));
    setFixedSize(panelSize);

    // Secondary and tertiary text are the window text colour at 60% and 40% opacity, so they
    // follow light and dark palettes.
    const QColor label = palette().color(QPalette::WindowText);
    QColor secondary = label;
    secondary.setAlphaF(0.6f);
    QColor tertiary = label;
    tertiary.setAlphaF(0.4f);
    const QColor accent = palette().color(QPalette::Highlight);

    auto *icon = new QLabel(this);
    icon->setGeometry(16, 20, 24, 24);
    icon->setPixmap(viewfinderIcon(accent, devicePixelRatioF()));
    icon->setAccessibleName(QStringLiteral("OCR"));

    auto *title = new QLabel(QStringLiteral("Text Captured"), this);
    title->setGeometry(48, 24, 200, 20);
    title->setFont(systemFont(15, QFont::DemiBold));

    m_characterLabel = new QLabel(this);
    m_characterLabel->setGeometry(284, 24, 120, 20);
    m_characterLabel->setFont(systemFont(11));
    m_characterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette secondaryPalette = m_characterLabel->palette();
    secondaryPalette.setColor(QPalette::WindowText, secondary);
    m_characterLabel->setPalette(secondaryPalette);

    m_textView = new QPlainTextEdit(this);
    m_textView->setGeometry(16, 56, 388, 200);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_textView->setFont(mono);
    m_textView->document()->setDocumentMargin(8);
    m_textView->setPlainText(text);
    // The text view gets keys before the panel. The filter catches Ctrl+C and Esc before
    // QPlainTextEdit consumes them.
    m_textView->installEventFilter(this);
    // Connected after setPlainText, so the initial text fires no textChanged. The explicit
    // updateCharacterCount call below fills the label instead.
    connect(m_textView, &QPlainTextEdit::textChanged, this, &OCRResultPanel::updateCharacterCount);

    m_copyButton = new QPushButton(QStringLiteral("Copy"), this);
    m_copyButton->setGeometry(314, 276, 90, 28);
    m_copyButton->setDefault(true);
    connect(m_copyButton, &QPushButton::clicked, this, &OCRResultPanel::copyText);

    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setGeometry(216, 276, 90, 28);
    connect(m_closeButton, &QPushButton::clicked, this, &OCRResultPanel::closePanel);

    auto *hint = new QLabel(QStringLiteral("Ctrl+C to copy \u2022 Esc to close"), this);
    hint->setGeometry(16, 284, 180, 16);
    hint->setFont(systemFont(10));
    QPalette tertiaryPalette = hint->palette();
    tertiaryPalette.setColor(QPalette::WindowText, tertiary);
    hint->setPalette(tertiaryPalette);

    updateCharacterCount();

    // Centres on the screen under the cursor, falling back to the primary screen. If neither
    // exists, the panel stays where Qt puts it. On a 1920×1080 available area at the origin, the
    // centre (959,539) minus the panel's (209,159) moves it to (750,380).
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

QString OCRResultPanel::text() const
{
    return m_textView->toPlainText();
}

void OCRResultPanel::copyText()
{
    const bool placed = m_clipboard.setText(text());
    emit copied(placed);
    // `copied` fires for failures too, before the tint is skipped.
    if (!placed) {
        qCWarning(lcOCR, "The clipboard did not take the recognised text");
        return;
    }
    // A short tint of the text says it was copied.
    const QPalette before = m_textView->palette();
    QPalette tinted = before;
    tinted.setColor(QPalette::Base, mixed(before.color(QPalette::Base), palette().color(QPalette::Highlight), 0.15));
    m_textView->setPalette(tinted);
    // The timer is bound to the panel, so the restore is dropped if the panel is deleted within
    // the 150 ms.
    QTimer::singleShot(copyFlashMs, this, [this, before] { m_textView->setPalette(before); });
}

void OCRResultPanel::closePanel()
{
    close();
}

bool OCRResultPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textView && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With a selection, Ctrl+C copies the selection as in any text box.
        if (key->matches(QKeySequence::Copy) && !m_textView->textCursor().hasSelection()) {
            copyText();
            return true;
        }
        // Esc with any modifier held goes on to the text view.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            closePanel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OCRResultPanel::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the panel itself rather than the text view copy the whole text, with no
    // selection check.
    if (event->matches(QKeySequence::Copy)) {
        copyText();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OCRResultPanel::updateCharacterCount()
{
    // Reads the view's current text, so the label follows every edit.
    m_characterLabel->setText(QString::number(characterCount(text())) + QStringLiteral(" characters"));
}

} // namespace framelark
