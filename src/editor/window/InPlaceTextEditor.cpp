/*
 * A plain-text QTextEdit laid over the canvas as the box a text is typed in. showEditor and
 * hideEditor set m_active, and only an active box reports its text and size: text changes emit
 * contentChanged and run recalculateSize, which sizes the box and emits sizeChanged, or
 * heightOverflowed when a user height is too short. Scale, padding and maximum width only mark
 * m_layoutChanged, and the next showEditor lays out again. Typed keys, input-method commits and
 * pastes are cut to maximumLength at grapheme boundaries; Ctrl+Return and losing the focus commit,
 * and Escape cancels. A left press on the box's sides or bottom-right corner becomes an edge drag,
 * reported in the parent's coordinates.
 */
#include "editor/window/InPlaceTextEditor.h"

#include "editor/window/EditorPanel.h"
#include "editor/window/WindowLogging.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace framelark {

namespace {

constexpr double cornerRadius = 4;

// For the trace lines only: sizes are truncated, so 120.7 × 40.2 gives "120x40".
QString sizeText(QSizeF size)
{
    return QStringLiteral("%1x%2").arg(qint64(size.width())).arg(qint64(size.height()));
}

// At most the first 20 UTF-16 units, in quotes.
QString startOf(const QString &text)
{
    return QLatin1Char('"') + text.left(20) + QLatin1Char('"');
}

// Line breaks as the box stores them: one "\n" each, whatever the source.
QString normalisedBreaks(QString text)
{
    // The pair goes first: replacing a lone \r first would turn "a\r\nb" into two breaks instead
    // of "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

InPlaceTextEditor::InPlaceTextEditor(QWidget *parent)
    : QTextEdit(parent)
    , m_placeholder(tr("Type here..."))
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    // No scrolling: the box grows to its content through recalculateSize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The way the canvas wraps a text, so that the box shows the lines the
    // picture will have.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    // The padding is the document margin, so text starts inside it; setScaledPadding keeps the two
    // equal.
    document()->setDocumentMargin(m_padding);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setAutoFillBackground(false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    // Transparent, so the canvas shows through; paintEvent draws any background itself.
    setPalette(look);

    connect(this, &QTextEdit::textChanged, this, &InPlaceTextEditor::handleTextChange);
    QWidget::hide();
}

InPlaceTextEditor::~InPlaceTextEditor() = default;

void InPlaceTextEditor::showEditor(const QString &text, QPointF position, QSizeF size, const QFont &font,
    const QColor &textColor, TextAlignment alignment)
{
    // The caller's font has one point per view point; the box lays out for
    // its screen, where a point is larger.
    QFont shown = font;
    const int dpi = logicalDpiY();
    if (dpi > 0 && font.pointSizeF() > 0)
        shown.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    if (shown != this->font()) {
        setFont(shown);
        // Only marked here; the size is worked out once the box is shown.
        m_layoutChanged = true;
    }
    QPalette look = palette();
    look.setColor(QPalette::Text, textColor);
    setPalette(look);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(toQtAlignment(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);

    const bool firstShow = !m_active;
    const QPoint origin(qRound(position.x()), qRound(position.y()));
    // While shown, the box keeps its own text and size and only moves; setPlainText would also
    // clear the box's undo history.
    if (!firstShow) {
        move(origin);
    } else {
        {
            // No textChanged for the text the box starts with.
            const QSignalBlocker quiet(this);
            setPlainText(text);
        }
        setGeometry(QRect(origin, QSize(qCeil(size.width()), qCeil(size.height()))));
        trace(QStringLiteral("show(firstShow): pos=(%1,%2) size=%3 text=%4 font=%5 pad=%6 sf=%7 inset=(%8, %8)")
                  .arg(qint64(position.x()))
                  .arg(qint64(position.y()))
                  .arg(sizeText(size), startOf(text))
                  .arg(qint64(font.pointSizeF()))
                  .arg(qint64(m_padding))
                  .arg(m_scaleFactor, 0, 'f', 2)
                  .arg(m_padding, 0, 'f', 1));
    }
    m_active = true;
    QWidget::show();
    raise();
    updatePlaceholder();
    // Otherwise the size from the last recalculation stands.
    if (firstShow || m_layoutChanged)
        recalculateSize();
    if (!firstShow)
        return;
    // The box must be in its window before it can take the focus.
    QTimer::singleShot(0, this, [this] {
        // The box may have been hidden or committed before this runs.
        if (!m_active || !isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
    });
}

void InPlaceTextEditor::hideEditor()
{
    m_active = false;
    m_edgeDragging = false;
    // Read before hiding, which can move the focus away.
    const bool hadFocus = window()->focusWidget() == this;
    QWidget::hide();
    // The keys go back to the canvas the box lies on, never to a hidden box.
    if (hadFocus && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void InPlaceTextEditor::ensureFocus()
{
    if (m_active && isVisible() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

bool InPlaceTextEditor::commit()
{
    if (!m_active)
        return false;
    // Cleared before emitting, so a focus loss while the commit is handled does not commit twice;
    // a hidden box returns false.
    m_active = false;
    emit committed(toPlainText());
    return true;
}

void InPlaceTextEditor::setMaxWidth(double width)
{
    // Exact comparisons: an unchanged value never marks a new layout.
    if (width == m_maxWidth)
        return;
    m_maxWidth = width;
    m_layoutChanged = true;
}

void InPlaceTextEditor::setScaleFactor(double factor)
{
    if (factor == m_scaleFactor)
        return;
    m_scaleFactor = factor;
    m_layoutChanged = true;
}

void InPlaceTextEditor::setScaledPadding(double padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    m_layoutChanged = true;
    // The margin follows at once, since the document lays out with it.
    document()->setDocumentMargin(padding);
    updatePlaceholder();
}

void InPlaceTextEditor::setBackgroundColor(std::optional<QColor> color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    // A colour changes only the painting, not the size.
    viewport()->update();
}

void InPlaceTextEditor::setScaledUserWidth(std::optional<double> width)
{
    if (width == m_userWidth)
        return;
    m_userWidth = width;
    // Unlike scale or padding, a user size resizes a shown box at once.
    if (m_active)
        recalculateSize();
}

void InPlaceTextEditor::setScaledUserHeight(std::optional<double> height)
{
    if (height == m_userHeight)
        return;
    m_userHeight = height;
    if (m_active)
        recalculateSize();
}

QSizeF InPlaceTextEditor::minimumBoxSize() const
{
    // E.g. padding 8 at scale 2: 2 × 8 + 200 = 216 wide and 2 × 8 + 60 = 76 high.
    return {2 * m_padding + 100 * m_scaleFactor, 2 * m_padding + 30 * m_scaleFactor};
}

QColor InPlaceTextEditor::placeholderColor() const
{
    // The desktop's, not the box's own palette, whose text takes the
    // annotation's colour.
    return QApplication::palette(this).color(QPalette::PlaceholderText);
}

QString InPlaceTextEditor::placeholderText() const
{
    return m_placeholder;
}

bool InPlaceTextEditor::isPlaceholderShown() const
{
    // Only a shown, active, empty box has the placeholder.
    return m_active && isVisible() && document()->isEmpty();
}

void InPlaceTextEditor::recalculateSize()
{
    m_layoutChanged = false;
    QTextDocument *doc = document();
    const double p = m_padding;
    const QSizeF minimum = minimumBoxSize();
    const QSizeF before = size();
    // The document's width holds the padding on both sides.
    const auto layOut = [doc, p](double inner) {
        // At least 1 inside, so a zero or negative room still lays out.
        doc->setTextWidth(std::max(inner, 1.0) + 2 * p);
        return std::ceil(doc->size().height());
    };
    double width = 0;
    double height = 0;
    if (!m_userWidth) {
        // E.g. a 600 maximum with padding 10 leaves 580 for the lines.
        const double available = m_maxWidth - 2 * p;
        layOut(available);
        double widest = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            for (int i = 0; lines && i < lines->lineCount(); ++i)
                widest = std::max(widest, std::ceil(lines->lineAt(i).naturalTextWidth()));
        }
        // An empty box is wide enough for its placeholder.
        if (doc->isEmpty())
            widest = std::ceil(QFontMetricsF(font(), viewport()).horizontalAdvance(m_placeholder));
        // The caret needs its width at the end of the widest line, or that
        // line would wrap in its own box.
        widest += cursorWidth();
        // E.g. a widest line of 240 plus a 1-pixel caret in 580 of room gives 2 × 10 + 241 = 261,
        // above the 120 minimum at scale 1; the height comes from laying out again at 241.
        width = std::max(minimum.width(), 2 * p + std::ceil(std::min(available, widest)));
        height = std::max(minimum.height(), layOut(width - 2 * p));
    } else {
        width = *m_userWidth;
        const double content = layOut(width - 2 * p);
        // A user width fixes the width; without a user height the content sets the height, and a
        // user height that holds the content is kept, raised to the minimum.
        if (!m_userHeight) {
            height = std::max(minimum.height(), content);
        } else if (*m_userHeight < content) {
            // Too short for its text: the content's height wins, and the listener is told.
            emit heightOverflowed();
            height = content;
        } else {
            height = std::max(minimum.height(), *m_userHeight);
        }
    }
    const QSize next(qCeil(width), qCeil(height));
    trace(QStringLiteral("recalc: %1 → %2 | text=%3 len=%4 | containerW=%5 usedH=%6 | userW=%7 maxW=%8 pad=%9 "
                         "sf=%10 minFW=%11 minFH=%12")
              .arg(sizeText(before), sizeText(QSizeF(width, height)), startOf(toPlainText()))
              .arg(toPlainText().size())
              .arg(qint64(width - 2 * p))
              .arg(qint64(doc->size().height() - 2 * p))
              .arg(m_userWidth ? QString::number(qint64(*m_userWidth)) : QStringLiteral("nil"))
              .arg(qint64(m_maxWidth))
              .arg(qint64(p))
              .arg(m_scaleFactor, 0, 'f', 2)
              .arg(qint64(minimum.width()))
              .arg(qint64(minimum.height())));
    resize(next);
    // The box's own width again: a resize to the same size would leave the
    // document at the measuring width.
    doc->setTextWidth(next.width());
    updatePlaceholder();
    // The unrounded size goes out, e.g. 260.4 high though the widget is 261.
    emit sizeChanged(QSizeF(width, height));
}

void InPlaceTextEditor::updatePlaceholder()
{
    viewport()->update();
}

void InPlaceTextEditor::handleTextChange()
{
    // A hidden box changes only in its layout (a new padding, say): there is
    // no edit to report.
    if (!m_active)
        return;
    // The text goes out first, then the size it needs.
    emit contentChanged(toPlainText());
    updatePlaceholder();
    recalculateSize();
}

std::optional<TextResizeHandle> InPlaceTextEditor::edgeHandle(QPointF point) const
{
    const double w = width();
    const double h = height();
    const double dx = point.x() - w;
    const double dy = point.y() - h;
    // The bottom-right corner is tested first, within edgeHitInset of it, so a press there is
    // bottomRight rather than right; points are in the box's own coordinates.
    if (dx * dx + dy * dy <= edgeHitInset * edgeHitInset)
        return TextResizeHandle::bottomRight;
    if (point.x() <= edgeHitInset)
        return TextResizeHandle::left;
    if (point.x() >= w - edgeHitInset)
        return TextResizeHandle::right;
    return std::nullopt;
}

// Unlike edgeHandle, this also looks outside the box: near any of its corners, or in strips just
// beyond its left and right sides; focusOutEvent uses it for presses that left the box.
bool InPlaceTextEditor::isOnResizeEdge(QPointF point) const
{
    const double w = width();
    const double h = height();
    const double x = point.x();
    const double y = point.y();
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
        const QPointF d = point - corner;
        if (d.x() * d.x() + d.y() * d.y() <= edgeHitInset * edgeHitInset)
            return true;
    }
    const bool besideLeft = x >= -edgeHitInset && x < 0;
    const bool besideRight = x > w && x <= w + edgeHitInset;
    return (besideLeft || besideRight) && y >= -edgeHitInset && y <= h + edgeHitInset;
}

QString InPlaceTextEditor::fittingPrefix(const QString &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    if (room <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Cut back to a grapheme boundary so no surrogate pair or combining mark is split: with room 3
    // in "ab" followed by a two-unit emoji, 3 falls inside the emoji and "ab" is kept.
    finder.setPosition(room);
    const qsizetype end = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    // toPreviousBoundary gives -1 when there is no boundary before.
    return text.left(std::max<qsizetype>(end, 0));
}

qsizetype InPlaceTextEditor::roomFor(const QTextCursor &cursor) const
{
    // The room left once the selection is replaced: with 10 characters, 4 of them selected, it is
    // maximumLength − 6.
    return maximumLength - (toPlainText().size() - cursor.selectedText().size());
}

bool InPlaceTextEditor::insertLimited(const QString &text)
{
    QTextCursor cursor = textCursor();
    const QString fitting = fittingPrefix(text, roomFor(cursor));
    // True only when the whole text went in; an empty text counts as whole.
    if (fitting.isEmpty())
        return text.isEmpty();
    cursor.insertText(fitting);
    setTextCursor(cursor);
    ensureCursorVisible();
    return fitting.size() == text.size();
}

void InPlaceTextEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Escape) {
        // Ends the text edit only; the window stays.
        event->accept();
        if (m_active) {
            m_active = false;
            emit cancelled();
        }
        return;
    }
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isReturn && modifiers.testFlag(Qt::ControlModifier)) {
        event->accept();
        // Ctrl+Return ends the edit, keeping its text.
        commit();
        return;
    }
    if (const auto command = EditorPanel::commandFor(key, modifiers)) {
        // Typing undoes within the box; the document's history waits.
        if (*command == EditorPanel::Command::undo || *command == EditorPanel::Command::redo) {
            QTextEdit::keyPressEvent(event);
            return;
        }
        // With text selected in the box, Ctrl+C copies that text.
        if (*command == EditorPanel::Command::copy && textCursor().hasSelection()) {
            event->accept();
            copy();
            return;
        }
        // Save, copy and close take what is on screen: the text first.
        if (*command == EditorPanel::Command::save || *command == EditorPanel::Command::saveAs
            || *command == EditorPanel::Command::copy || *command == EditorPanel::Command::close)
            commit();
        // Ignored, so the key travels on to the parent widgets for the command itself.
        event->ignore();
        return;
    }
    if (isReturn) {
        event->accept();
        // Return breaks the line, within the length limit.
        insertLimited(QStringLiteral("\n"));
        return;
    }
    const QString text = event->text();
    const char32_t first = text.isEmpty() ? 0 : text.toUcs4().front();
    // Only printable keys and Tab without Ctrl, Alt or Meta count as typing; the rest, such as
    // arrows, go to QTextEdit.
    const bool types = (QChar::isPrint(first) || first == U'\t')
        && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Typing that does not fit is cut here: an emoji with one unit of room inserts nothing.
    if (types && text.size() > roomFor(textCursor())) {
        event->accept();
        insertLimited(text);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void InPlaceTextEditor::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const QString fitting = fittingPrefix(commit, roomFor(textCursor()));
    // The whole commit fits: the event goes through as it is.
    if (fitting.size() == commit.size()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // Rebuilt with the same preedit and attributes but the cut commit, at the same replacement
    // range.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitting, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
}

void InPlaceTextEditor::insertFromMimeData(const QMimeData *source)
{
    // Only plain text is taken, with its breaks normalised.
    if (!source || !source->hasText())
        return;
    insertLimited(normalisedBreaks(source->text()));
}

void InPlaceTextEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Another window, a menu or a popover (and a control in it: a colour
    // swatch, a slider) taking the keys leaves the edit open.
    if (!m_active || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason
        || QApplication::activePopupWidget())
        return;
    // A press on the text box's resize handles resizes it and goes on typing.
    if (event->reason() == Qt::MouseFocusReason && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)
        && isOnResizeEdge(mapFromGlobal(QCursor::pos())))
        return;
    // Anything else, such as a click elsewhere on the canvas, ends the edit with its text.
    commit();
}

void InPlaceTextEditor::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a side or the corner drags; any other press edits the text.
    const std::optional<TextResizeHandle> handle
        = event->button() == Qt::LeftButton ? edgeHandle(event->position()) : std::nullopt;
    if (!handle) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    m_edgeDragging = true;
    // In the canvas's coordinates, which InPlaceTextEditing maps into the image.
    emit edgeDragStarted(*handle, mapToParent(event->position()));
}

void InPlaceTextEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second press on an edge drags it again rather than selecting
    // a word.
    if (event->button() == Qt::LeftButton && edgeHandle(event->position())) {
        mousePressEvent(event);
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void InPlaceTextEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_edgeDragging) {
        event->accept();
        emit edgeDragged(mapToParent(event->position()));
        return;
    }
    // With no button held, the cursor shows whether a press would resize: within edgeHitInset of
    // either side it is the horizontal arrows.
    if (event->buttons() == Qt::NoButton) {
        const double x = event->position().x();
        const bool onSide = x <= edgeHitInset || x >= width() - edgeHitInset;
        viewport()->setCursor(onSide ? Qt::SizeHorCursor : Qt::IBeamCursor);
    }
    QTextEdit::mouseMoveEvent(event);
}

void InPlaceTextEditor::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left release ends a drag; other releases go to QTextEdit.
    if (m_edgeDragging && event->button() == Qt::LeftButton) {
        event->accept();
        m_edgeDragging = false;
        emit edgeDragEnded(mapToParent(event->position()));
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void InPlaceTextEditor::paintEvent(QPaintEvent *event)
{
    // The background comes first, as a rounded rectangle of radius 4 across the viewport.
    if (m_backgroundColor) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_backgroundColor);
        painter.drawRoundedRect(QRectF(viewport()->rect()), cornerRadius, cornerRadius);
    }
    if (isPlaceholderShown()) {
        // Where the first line of text will be, in its font and alignment.
        QPainter painter(viewport());
        painter.setPen(placeholderColor());
        painter.setFont(font());
        const QRectF inside = QRectF(viewport()->rect()).adjusted(m_padding, m_padding, -m_padding, -m_padding);
        // The placeholder takes the text's horizontal alignment, pinned to the top.
        painter.drawText(inside, int(document()->defaultTextOption().alignment() | Qt::AlignTop), m_placeholder);
    }
    // The base paint comes last, so the caret and text sit above the background.
    QTextEdit::paintEvent(event);
}

void InPlaceTextEditor::trace(const QString &line) const
{
    qCDebug(lcTextSize).noquote() << QStringLiteral("[TextSize] ") + line;
}

} // namespace framelark
