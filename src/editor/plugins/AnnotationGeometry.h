#pragma once

#include "core/Geometry.h"

#include <QUuid>

#include <concepts>
#include <memory>

namespace framelark {

// What the geometry a tool plug-in draws has: an id of its own, exact
// equality and the rectangle that encloses everything it draws. Each tool
// declares its own type (ArrowGeometry, RectangleGeometry, ...).
template<typename Geometry>
concept ToolGeometry = std::equality_comparable<Geometry> && requires(const Geometry &geometry) {
    { geometry.id } -> std::convertible_to<QUuid>;
    { geometry.boundingRect() } -> std::same_as<Rect>;
};

// The shape a tool plug-in drew, of whichever tool's geometry type. Its id is
// unrelated to the id of the plug-in annotation that holds it. A value:
// copies share the geometry, which never changes.
class AnnotationGeometry
{
public:
    template<ToolGeometry Geometry>
    AnnotationGeometry(Geometry geometry)
        : m_held(std::make_shared<const Held<Geometry>>(std::move(geometry)))
    { }

    QUuid id() const { return m_held->id(); }
    Rect boundingRect() const { return m_held->boundingRect(); }
    // The geometry when it is a `Geometry`, else none.
    template<typename Geometry> const Geometry *as() const
    {
        const auto *held = dynamic_cast<const Held<Geometry> *>(m_held.get());
        return held ? &held->geometry : nullptr;
    }

    // Equal when of the same type and equal as such.
    bool operator==(const AnnotationGeometry &other) const { return m_held->equals(*other.m_held); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual QUuid id() const = 0;
        virtual Rect boundingRect() const = 0;
        virtual bool equals(const Base &other) const = 0;
    };
    template<typename Geometry> struct Held final : Base {
        explicit Held(Geometry value)
            : geometry(std::move(value))
        { }
        QUuid id() const override { return geometry.id; }
        Rect boundingRect() const override { return geometry.boundingRect(); }
        bool equals(const Base &other) const override
        {
            const auto *same = dynamic_cast<const Held *>(&other);
            return same && same->geometry == geometry;
        }
        Geometry geometry;
    };

    std::shared_ptr<const Base> m_held;
};

inline QUuid geometryId(const AnnotationGeometry &geometry)
{
    return geometry.id();
}

// The rectangle that encloses everything the geometry draws.
inline Rect boundingRect(const AnnotationGeometry &geometry)
{
    return geometry.boundingRect();
}

} // namespace framelark
