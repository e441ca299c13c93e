#pragma once

#include "core/Geometry.h"
#include "editor/interaction/ArrowHitTester.h"
#include "editor/interaction/CounterHitTester.h"
#include "editor/interaction/LineHitTester.h"
#include "editor/interaction/ShapeHitTester.h"
#include "editor/interaction/TextHitTester.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/model/EditorViewState.h"

#include <Qt>

namespace framelark {

// What the editor's view model lends the interactions of its annotation
// kinds: the pointer's gesture on the document, the effect tools' selection,
// the view state and the in-place text editor.
class InteractionHost
{
public:
    // Opens the pointer's gesture on the document (one undo step), once.
    virtual void beginPointerGesture() = 0;
    virtual void endPointerGesture() = 0;
    // The effect tools let go of their selection and drag.
    virtual void releaseEffectSelection() = 0;
    virtual void storeViewState(const EditorViewState &state) = 0;
    virtual void setEditingTextContent(const QString &text) = 0;

protected:
    ~InteractionHost() = default;
};

// The pointer on the annotations of one kind: a press takes hold of one, a
// drag moves or reshapes it from where the press found it, the release lets
// it rest, and hover shows what lies under the pointer. The view model asks
// the kinds in a fixed order; the first to answer true has the event.
class AnnotationInteraction
{
public:
    AnnotationInteraction(InteractionHost &host, EditorStateManager &document, AnnotationStyleManager &palette)
        : m_host(host)
        , m_document(document)
        , m_palette(palette)
    { }
    virtual ~AnnotationInteraction() = default;
    AnnotationInteraction(const AnnotationInteraction &) = delete;
    AnnotationInteraction &operator=(const AnnotationInteraction &) = delete;

    // Takes hold of the selected annotation's handle or of the topmost
    // annotation under `point`; otherwise lets go of a selection of this
    // kind and answers false.
    virtual bool press(Point point, int clickCount, EditorViewState &view) = 0;
    // Moves or reshapes what the press took hold of; false when this kind
    // holds nothing.
    virtual bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) = 0;
    // Lets it rest, still selected; false when this kind holds nothing.
    virtual bool release(EditorViewState &view) = 0;
    // Over an annotation of this kind (or its handles): its hover and the
    // cursor are set and the answer is true; otherwise this kind's hover
    // is cleared.
    virtual bool hover(Point point, EditorViewState &view) const = 0;

protected:
    InteractionHost &m_host;
    EditorStateManager &m_document;
    AnnotationStyleManager &m_palette;
};

// A kind's interaction with the hit tester of its kind.
template<typename HitTester> class KindInteraction : public AnnotationInteraction
{
public:
    KindInteraction(InteractionHost &host, EditorStateManager &document, AnnotationStyleManager &palette,
        const HitTester &hits)
        : AnnotationInteraction(host, document, palette)
        , m_hits(hits)
    { }

protected:
    const HitTester &m_hits;
};

class ArrowInteraction : public KindInteraction<ArrowHitTester>
{
public:
    using KindInteraction::KindInteraction;

    // A double click on the selected arrow's midpoint straightens it as a
    // step of its own; true when it did.
    bool straighten(Point point, int clickCount, const EditorViewState &view);
    bool press(Point point, int clickCount, EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) override;
    bool release(EditorViewState &view) override;
    bool hover(Point point, EditorViewState &view) const override;
};

class ShapeInteraction : public KindInteraction<ShapeHitTester>
{
public:
    using KindInteraction::KindInteraction;

    bool press(Point point, int clickCount, EditorViewState &view) override;
    // A moved shape snaps to the other shapes' edges and centres unless Ctrl
    // is held; Shift keeps its proportions at a corner, Alt resizes it about
    // its centre.
    bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) override;
    bool release(EditorViewState &view) override;
    bool hover(Point point, EditorViewState &view) const override;
};

class LineInteraction : public KindInteraction<LineHitTester>
{
public:
    using KindInteraction::KindInteraction;

    bool press(Point point, int clickCount, EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) override;
    bool release(EditorViewState &view) override;
    // Lines show no hover of their own.
    bool hover(Point point, EditorViewState &view) const override;
};

class CounterInteraction : public KindInteraction<CounterHitTester>
{
public:
    using KindInteraction::KindInteraction;

    bool press(Point point, int clickCount, EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) override;
    bool release(EditorViewState &view) override;
    bool hover(Point point, EditorViewState &view) const override;
};

class TextInteraction : public KindInteraction<TextHitTester>
{
public:
    using KindInteraction::KindInteraction;

    // The resize handles of the text being edited, which come before any
    // other annotation: a press on one starts resizing the box; hover over
    // one shows the resize cursor.
    bool pressEditingHandle(Point point, EditorViewState &view);
    bool hoverEditingHandle(Point point, EditorViewState &view) const;
    // A single click selects a text (a drag then moves it), a double click
    // opens it for editing.
    bool press(Point point, int clickCount, EditorViewState &view) override;
    bool drag(Point point, Qt::KeyboardModifiers modifiers, EditorViewState &view) override;
    bool release(EditorViewState &view) override;
    bool hover(Point point, EditorViewState &view) const override;
};

} // namespace framelark
