/*
 * Builds a scrolling settings page of boxed sections. SettingsForm stacks optional headlines and
 * FormSection boxes in one vertical layout inside a scroll area. Each FormSection wraps an added
 * widget in a row made of a one-pixel divider over padded content. The section watches its rows'
 * show and hide events so that only visible rows after the first keep a divider, and it reshades
 * row fields when its palette changes. finish() is called after the last section.
 */
#include "settings/SettingsForm.h"

#include "settings/PageStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace framelark {

namespace {

constexpr int rowMinimumHeight = 34;

// A row's thin top line, shown above every visible row but the first.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        // updateDividers finds the divider by this name among a row's direct children.
        setObjectName(QStringLiteral("formDivider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(10, 0, 0, 0), PageStyle::secondaryFill(palette(), 0.12));
    }
};

} // namespace

FormSection::FormSection(QWidget *parent)
    : QFrame(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
}

// Dividers are recomputed after each add, since the new row may be the first visible one.
QWidget *FormSection::addRow(QWidget *widget)
{
    auto *row = new QWidget(this);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Divider(row));
    auto *content = new QHBoxLayout;
    content->setContentsMargins(12, 6, 12, 6);
    content->addWidget(widget);
    layout->addLayout(content);
    row->setMinimumHeight(rowMinimumHeight);
    shadeFields(row);
    row->installEventFilter(this);
    m_rows->addWidget(row);
    updateDividers();
    return row;
}

QWidget *FormSection::addRow(QLayout *layout)
{
    // Zeroing the given layout's margins leaves only the row's 12 by 6 px padding.
    auto *holder = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(layout);
    return addRow(holder);
}

QWidget *FormSection::addRow(const QString &label, QWidget *widget)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(PageStyle::label(label));
    layout->addStretch();
    layout->addWidget(widget);
    return addRow(layout);
}

void FormSection::updateDividers()
{
    // Rows are taken in layout order, skipping non-widget items and rows hidden explicitly: with A
    // hidden and B and C shown, B loses its divider and C keeps one.
    bool first = true;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (auto *divider = row->findChild<QWidget *>(QStringLiteral("formDivider"), Qt::FindDirectChildrenOnly))
            divider->setVisible(!first);
        first = false;
    }
}

void FormSection::shadeFields(QWidget *row)
{
    // The section is filled with the palette's base, which the style fills
    // check boxes and text fields with too.
    QPalette palette = row->palette();
    // The fill comes from the section's palette, not the row's, so repeated calls give the same
    // colour.
    palette.setColor(QPalette::Base, PageStyle::fieldBackground(this->palette()));
    row->setPalette(palette);
}

void FormSection::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A light or dark theme taken while the page is open.
    if (event->type() != QEvent::PaletteChange)
        return;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget *row = m_rows->itemAt(i)->widget())
            shadeFields(row);
}

bool FormSection::eventFilter(QObject *watched, QEvent *event)
{
    // These events arrive when a row is shown or hidden against its parent, even while the page is
    // not visible.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        updateDividers();
    return QFrame::eventFilter(watched, event);
}

void FormSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(PageStyle::secondaryFill(palette(), 0.14), 1));
    p.setBrush(PageStyle::controlBackground(palette()));
    // The half-pixel inset keeps the 1 px border inside the widget, on pixel centres.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

SettingsForm::SettingsForm(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(6);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

FormSection *SettingsForm::addSection(const QString &title)
{
    // Every section after the first gets 12 px more space above it. A section added after finish()
    // lands below the stretch.
    if (m_layout->count() > 0)
        m_layout->addSpacing(12);
    if (!title.isEmpty())
        m_layout->addWidget(PageStyle::label(title, PageStyle::TextStyle::headline));
    auto *section = new FormSection;
    m_layout->addWidget(section);
    return section;
}

void SettingsForm::finish()
{
    m_layout->addStretch();
}

} // namespace framelark
