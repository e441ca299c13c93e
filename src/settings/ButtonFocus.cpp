/*
 * Gives the page's custom buttons a common keyboard behaviour: makeReachable sets the focus policy
 * and attaches a KeyboardReach child, which turns Return and Enter into the button's press key and
 * records whether the focus last came by the pointer. paintRing consults that record through
 * showsRing, so a button focused by a click shows no ring while one reached by Tab does.
 * setTabOrder chains a list of widgets in order.
 */
#include "settings/ButtonFocus.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace framelark::ButtonFocus {

namespace {

// Hands Return and Enter to the button as its own press key (Space itself
// is not sent: the canvas watches Space to pan), and remembers whether the
// focus last came by the pointer.
class KeyboardReach : public QObject
{
public:
    explicit KeyboardReach(QAbstractButton *button)
        : QObject(button)
    {
        button->installEventFilter(this);
    }

    bool focusedByPointer() const { return m_byPointer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // A window or a popup giving the focus back keeps what it was.
            switch (static_cast<QFocusEvent *>(event)->reason()) {
            case Qt::MouseFocusReason:
                // Only these reasons change the record; activation, popup and other reasons fall
                // to the default branch.
                m_byPointer = true;
                break;
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                m_byPointer = false;
                break;
            default:
                break;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Any modifier other than the keypad one, such as Shift+Return, leaves the key to normal
        // handling.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // The replacement keeps the press or release type and the auto-repeat flag, so a held key
        // still repeats as the button expects.
        QKeyEvent press(key->type(), Qt::Key_Select, Qt::NoModifier, QString(), key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &press);
        // Returning true swallows the original Return or Enter, so it does not also reach the
        // button or its parents.
        return true;
    }

private:
    bool m_byPointer = false;
};

QPainterPath outline(const QRectF &box, double radius)
{
    QPainterPath path;
    // A radius of half the shorter side or more draws an ellipse: the 28 px colour well with
    // radius 14 gets circles.
    if (2 * radius >= std::min(box.width(), box.height()))
        path.addEllipse(box);
    else
        path.addRoundedRect(box, std::max(0.0, radius), std::max(0.0, radius));
    return path;
}

} // namespace

void makeReachable(QAbstractButton *button, Qt::FocusPolicy policy)
{
    button->setFocusPolicy(policy);
    // The filter object is the button's child, so it is destroyed with the button.
    new KeyboardReach(button);
}

bool showsRing(const QWidget &button)
{
    if (!button.hasFocus() || !button.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return false;
    const auto *reach = button.findChild<KeyboardReach *>(QString(), Qt::FindDirectChildrenOnly);
    // A button without a KeyboardReach child shows the ring whenever it has the focus and the
    // window recorded a keyboard focus change.
    return !reach || !reach->focusedByPointer();
}

void paintRing(QPainter &painter, const QWidget &button, const QRectF &box, double radius)
{
    if (!showsRing(button))
        return;
    const QPalette &palette = button.palette();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    // Two strokes, a 2 px highlight ring and a 1 px highlighted-text ring inside it, each inset
    // with its radius reduced by the same amount so the curves stay concentric.
    painter.drawPath(outline(box.adjusted(1, 1, -1, -1), radius - 1));
    painter.setPen(QPen(palette.color(QPalette::HighlightedText), 1));
    painter.drawPath(outline(box.adjusted(2.5, 2.5, -2.5, -2.5), radius - 2.5));
    painter.restore();
}

void setTabOrder(const QList<QWidget *> &widgets)
{
    // Each widget is linked to the next: [a, b, c] sets a→b and b→c; fewer than two widgets sets
    // nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace framelark::ButtonFocus
