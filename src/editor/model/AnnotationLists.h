#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>

namespace framelark {

// The annotation lists of a document are searched and changed by id.

// The first annotation with `id`, or none.
template<typename Annotation> const Annotation *findById(const QList<Annotation> &list, const QUuid &id)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Annotation &a) { return a.id == id; });
    return found == list.cend() ? nullptr : &*found;
}

// The list with every annotation of `id` changed by `change`, in place.
template<typename Annotation, typename Change>
QList<Annotation> mapById(QList<Annotation> list, const QUuid &id, Change change)
{
    for (Annotation &a : list) {
        if (a.id == id)
            change(a);
    }
    return list;
}

// The list without the annotations of `id`.
template<typename Annotation> QList<Annotation> removeById(QList<Annotation> list, const QUuid &id)
{
    list.removeIf([&](const Annotation &a) { return a.id == id; });
    return list;
}

} // namespace framelark
