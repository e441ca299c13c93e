#pragma once

#include <QFrame>
#include <QScrollArea>

class QHBoxLayout;
class QVBoxLayout;

namespace framelark {

// One titled group of a settings form: its rows stand in a rounded box, one
// under the other, with a thin line between two rows.
class FormSection : public QFrame
{
    Q_OBJECT
public:
    explicit FormSection(QWidget *parent = nullptr);

    // Adds a row holding `widget`; returns the row.
    QWidget *addRow(QWidget *widget);
    // Adds a row laid out by `layout`; returns the row.
    QWidget *addRow(QLayout *layout);
    // A row of a label on the left and a widget on the right.
    QWidget *addRow(const QString &label, QWidget *widget);

    // Rows hidden with QWidget::hide() drop their dividers too.
    void updateDividers();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives a row's boxes and fields their fill for the section's palette.
    void shadeFields(QWidget *row);

    QVBoxLayout *m_rows;
};

// A settings page laid out as a form of titled sections (the desktop's
// grouped form), scrolling when it is taller than the page.
class SettingsForm : public QScrollArea
{
    Q_OBJECT
public:
    explicit SettingsForm(QWidget *parent = nullptr);

    // A section under a headline; an empty title gives a section without.
    FormSection *addSection(const QString &title);
    // Space at the bottom, so that the sections keep to the top.
    void finish();

private:
    QVBoxLayout *m_layout;
};

} // namespace framelark
