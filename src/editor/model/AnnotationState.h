#pragma once

#include "core/Color.h"
#include "core/Geometry.h"

#include <QUuid>

#include <concepts>

namespace framelark {

// The shape every annotation kind has in common: an identity first, a style
// record in `style`, and value equality. The editor always works with the
// concrete kinds; these concepts only hold the kinds to that shape.
template<typename T>
concept AnnotationState = std::equality_comparable<T> && requires(const T &a)
{
    {
        a.id
        } -> std::convertible_to<QUuid>;
    requires std::equality_comparable<decltype(a.style)>;
};

// Effect regions and shapes: placed by a rectangle.
template<typename T>
concept RectBasedAnnotation = AnnotationState<T> && requires(const T &a)
{
    {
        a.rect
        } -> std::convertible_to<Rect>;
};

// Arrows and lines: placed by two ends.
template<typename T>
concept LineBasedAnnotation = AnnotationState<T> && requires(const T &a)
{
    {
        a.startPoint
        } -> std::convertible_to<Point>;
    {
        a.endPoint
        } -> std::convertible_to<Point>;
};

// Counters and texts: placed by one point.
template<typename T>
concept PointBasedAnnotation = AnnotationState<T> && requires(const T &a)
{
    {
        a.position
        } -> std::convertible_to<Point>;
};

// The arrow, shape and highlight styles: a colour and an opacity.
template<typename T>
concept CommonStyleProperties = requires(T &s)
{
    {
        s.color
        } -> std::convertible_to<Color>;
    {
        s.opacity
        } -> std::convertible_to<double>;
};

} // namespace framelark
