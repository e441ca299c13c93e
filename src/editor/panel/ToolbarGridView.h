#pragma once

#include "editor/model/ObfuscateMode.h"
#include "editor/model/ToolType.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace framelark {

class AnnotationStyleManager;
class StyleDropdownButton;
class ToolButton;

// The tool palette: a dark rounded strip holding the tools in their groups
// (select; obfuscate, highlight, spotlight; arrow; rectangle, ellipse,
// line; counter, text), the delete button while something is selected, the
// automatic-redaction button when the editor offers it, then the style
// dropdowns of the active tool. It keeps no state of the editor: it shows
// the style palette and writes to it, and follows it as it changes. The
// dropdowns of a tool are made anew when that tool's group is shown, so
// switching tools closes an open popover.
class ToolbarGridView : public QWidget
{
    Q_OBJECT
public:
    // The style groups, at most one shown at a time: the active tool's style.
    using StyleGroup = ToolStyle;

    ToolbarGridView(AnnotationStyleManager &styles, int buttonSize, int spacing, QWidget *parent = nullptr);

    static StyleGroup groupFor(ToolType tool) { return toolStyle(tool); }

    bool hasSelection() const { return m_hasSelection; }
    void setHasSelection(bool hasSelection);
    bool isAutoRedacting() const { return m_autoRedacting; }
    void setAutoRedacting(bool running);
    // The automatic-redaction button shows only where the editor wires it.
    void setAutoRedactAvailable(bool available);
    // The width the palette may take, shadow included. Where its one row
    // would be wider, the style dropdowns go on a second row under the
    // tools. Without one the palette is one row.
    void setAvailableWidth(int width);
    bool isWrapped() const { return m_wrapped; }

    StyleGroup shownGroup() const { return m_group; }
    const QList<ToolButton *> &toolButtons() const { return m_toolButtons; }
    ToolButton *toolButton(ToolType tool) const;
    QAbstractButton *deleteButton() const { return m_delete; }
    QAbstractButton *autoRedactButton() const { return m_autoRedact; }
    // The dropdowns of the shown group, left to right (hidden ones left out).
    QList<StyleDropdownButton *> styleDropdowns() const;
    // The separators of the strip shown now, left to right.
    QList<QWidget *> visibleSeparators() const;

signals:
    void deleteSelectedRequested();
    void autoRedactRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *separator();
    void rebuildStyleGroup();
    void orderDropdowns();
    void refreshStyles();
    void refreshTools();
    // The width of the palette with its style dropdowns after the tools.
    int oneRowWidth();
    void fitRoom();

    AnnotationStyleManager &m_styles;
    int m_buttonSize;
    int m_spacing;
    bool m_hasSelection = false;
    bool m_autoRedacting = false;
    bool m_autoRedactAvailable = false;
    StyleGroup m_group = StyleGroup::none;
    QList<ToolButton *> m_toolButtons;
    QWidget *m_deleteSeparator;
    QAbstractButton *m_delete;
    QWidget *m_redactSeparator;
    QAbstractButton *m_autoRedact;
    QWidget *m_styleSeparator;
    QWidget *m_styleRow;
    QHBoxLayout *m_styleLayout;
    QHBoxLayout *m_strip = nullptr;
    // The second row, holding the style dropdowns while wrapped.
    QHBoxLayout *m_wrapRow;
    std::optional<int> m_room;
    bool m_wrapped = false;
    QList<StyleDropdownButton *> m_dropdowns;
    StyleDropdownButton *m_intensity = nullptr;
    // The strip's body and soft shadow at the palette's size and screen,
    // drawn once: every repaint under the palette (a redrawn canvas, a
    // pressed button) would otherwise fill them again.
    QPixmap m_backdrop;
    IntensityRange m_intensityRange;
};

} // namespace framelark
