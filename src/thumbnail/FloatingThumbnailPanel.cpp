#include "thumbnail/FloatingThumbnailPanel.h"

#include "platform/WindowHints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace framelark {

namespace {

// How far around a window a compositor's shadow reaches, with room to spare.
constexpr int shadowMargin = 48;

} // namespace

// A window manager keeps a full-screen window that has the focus above every
// window it manages, those asked to stay on top included. The card is one it
// does not manage, as a notification's bubble is: it stands where it is
// raised, at each show, above whatever the user is looking at, and never
// takes the focus by coming up.
FloatingThumbnailPanel::FloatingThumbnailPanel(bool translucent, WindowHints &hints)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_translucent(translucent)
    , m_hints(hints)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    }
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Framelark Thumbnail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(contentSize);
    // A click anywhere on the panel (its buttons and picture included) gives
    // it the keyboard, so that its keys work without a first click that only
    // focuses it.
    qApp->installEventFilter(this);
    winId();
}

bool FloatingThumbnailPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The native window's show event comes before it is mapped, whoever shows
    // it (this widget, or a capture that hid the program's windows).
    if (event->type() == QEvent::Show && watched == static_cast<QObject *>(windowHandle()))
        m_hints.keepOutOfTaskbar(windowHandle());
    const bool onThisCard = watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this;
    // A second click soon after one at the same place comes as a double
    // click instead of a press: on a card shown meanwhile, it is its first.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!onThisCard || (!press && event->type() != QEvent::KeyPress))
        return false;
    const auto time = quint32(static_cast<QInputEvent *>(event)->timestamp());
    m_lastInputTime = time;
    // A press a child leaves goes on to its parent: the keyboard's holder is
    // asked once a click, before the card takes the keyboard (by the next
    // ask, the window manager may have noted that none of its windows has
    // it).
    if (press && !isActiveWindow() && m_activatingPress != time) {
        m_activatingPress = time;
        // The window that has the keyboard gets it back when the card goes.
        m_keyboardHolder = m_hints.keyboardHolder();
        activateWindow();
    }
    return false;
}

void FloatingThumbnailPanel::setContent(QWidget *content)
{
    dropContent();
    m_content = content;
    if (content) {
        layout()->addWidget(content);
        fitContent();
    }
}

void FloatingThumbnailPanel::dropContent()
{
    if (!m_content)
        return;
    // Out of the layout now, so that the next content alone decides the
    // panel's size.
    layout()->removeWidget(m_content);
    m_content->hide();
    m_content->deleteLater();
    m_content = nullptr;
}

void FloatingThumbnailPanel::clear()
{
    hide();
    dropContent();
    onCopy = nullptr;
    onSave = nullptr;
    onSaveAs = nullptr;
    onDismiss = nullptr;
    setWindowOpacity(1);
}

void FloatingThumbnailPanel::fitContent()
{
    layout()->activate();
    resize(QSize(contentSize.width(), std::max(contentSize.height(), layout()->sizeHint().height())));
    updateMask();
}

void FloatingThumbnailPanel::keyPressEvent(QKeyEvent *event)
{
    const auto mods
        = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    std::function<void()> *action = nullptr;
    switch (event->key()) {
    case Qt::Key_C:
        if (plain || ctrl)
            action = &onCopy;
        break;
    case Qt::Key_S:
        if (plain || ctrl)
            action = &onSave;
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            action = &onSaveAs;
        break;
    case Qt::Key_Escape:
        if (plain)
            action = &onDismiss;
        break;
    default:
        break;
    }
    if (!action) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (*action)
        (*action)();
}

void FloatingThumbnailPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_coveredArea |= geometry();
    updateMask();
}

void FloatingThumbnailPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_coveredArea = geometry();
    // The content is laid out by now.
    updateMask();
}

void FloatingThumbnailPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        m_coveredArea |= geometry();
}

void FloatingThumbnailPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The keyboard the user took elsewhere meanwhile stays there. (A card
    // going loses the keyboard as its window is taken off the screen, before
    // it hears that it is hidden.)
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && testAttribute(Qt::WA_Mapped))
        m_keyboardHolder = 0;
}

void FloatingThumbnailPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Going with the keyboard, the card hands it back: a window manager
    // gives it nobody when a window it does not manage goes, or another
    // window of its own choice. Not when a window of ours took it over.
    const QWindow *focus = QGuiApplication::focusWindow();
    if (m_keyboardHolder && m_keyboardHolder != quint32(winId()) && (!focus || focus == windowHandle()))
        m_hints.keyboardBack(m_keyboardHolder, m_lastInputTime);
    m_keyboardHolder = 0;
    // The window is unmapped by now. A compositor that draws shadows can keep
    // this card's picture or shadow where the card was when it moved just
    // before it left; the desktop is drawn again wherever the card has been.
    if (m_translucent)
        m_hints.redrawDesktop(
            m_coveredArea.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin), devicePixelRatioF());
    m_coveredArea = QRect();
}

void FloatingThumbnailPanel::updateMask()
{
    // Without a compositor there is no translucency: the window is shaped
    // instead, so that its rounded corners do not show a square background.
    if (m_translucent)
        return;
    QPainterPath path;
    const QList<QWidget *> parts
        = m_content ? m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *> {};
    bool any = false;
    for (QWidget *part : parts) {
        if (part->isHidden() || !part->geometry().isValid())
            continue;
        path.addRoundedRect(QRectF(QRect(part->mapTo(this, QPoint(0, 0)), part->size())), 8, 8);
        any = true;
    }
    if (!any)
        path.addRoundedRect(QRectF(rect()), 8, 8);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace framelark
