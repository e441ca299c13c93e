/*
 * Provides a row of exclusive, checkable segments drawn as one rounded bar. The constructor makes
 * a Segment for each label and tells it its place, so that only the bar's outer ends are rounded.
 * Each segment is registered in a button group under its label index. User clicks reach listeners
 * through activated, while setCurrentIndex changes the checked segment with the group's signals
 * blocked.
 */
#include "settings/SegmentedControl.h"

#include "settings/PageStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

namespace framelark {

namespace {

// One segment: drawn as part of a rounded bar, its ends rounded at the
// bar's ends only.
class Segment : public QAbstractButton
{
public:
    enum class Place { first, middle, last, only };

    Segment(const QString &text, Place place, QWidget *parent)
        : QAbstractButton(parent)
        , m_place(place)
    {
        setText(text);
        setCheckable(true);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Adds 28 to the text width and 10 to its height as padding around the label.
        return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel outline falls on whole pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = 5;
        const bool roundLeft = m_place == Place::first || m_place == Place::only;
        const bool roundRight = m_place == Place::last || m_place == Place::only;
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        if (!roundLeft)
            path = path.united([&] {
                QPainterPath square;
                square.addRect(QRectF(box.left(), box.top(), r, box.height()));
                return square;
            }());
        if (!roundRight)
            path = path.united([&] {
                QPainterPath square;
                square.addRect(QRectF(box.right() - r, box.top(), r, box.height()));
                return square;
            }());
        const QPalette &pal = palette();
        QColor fill = isChecked() ? PageStyle::accent(pal) : PageStyle::controlBackground(pal);
        // A pressed, unchecked segment shows a 15% text fill; a checked one keeps the accent.
        if (isDown() && !isChecked())
            fill = PageStyle::secondaryFill(pal, 0.15);
        p.setPen(QPen(PageStyle::secondaryFill(pal, 0.25), 1));
        p.setBrush(fill);
        p.drawPath(path);
        // Focus draws a second, accent-coloured outline over the border.
        if (hasFocus()) {
            p.setPen(QPen(PageStyle::accent(pal), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        p.setPen(isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Place m_place;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        using Place = Segment::Place;
        // Three labels give first, middle and last; a single label gives only, rounded at both
        // ends.
        const Place place = labels.size() == 1 ? Place::only
            : i == 0                           ? Place::first
            : i == labels.size() - 1           ? Place::last
                                               : Place::middle;
        auto *segment = new Segment(labels[i], place, this);
        m_group->addButton(segment, i);
        layout->addWidget(segment);
    }
    m_group->setExclusive(true);
    // idClicked fires only on user clicks, so activated reports user choices alone.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
}

int SegmentedControl::currentIndex() const
{
    // checkedId returns -1 when no segment is checked.
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // Blocks the group's signals while checking; an unknown index leaves the choice unchanged.
    const QSignalBlocker blocker(m_group);
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}

int SegmentedControl::count() const
{
    return int(m_group->buttons().size());
}

} // namespace framelark
