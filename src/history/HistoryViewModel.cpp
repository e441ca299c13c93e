#include "history/HistoryViewModel.h"

#include "history/HistoryStorageService.h"

#include <QPointer>

namespace framelark {

namespace {

// Whether `at` lies on the calendar day of `day`, in local time.
bool sameDay(const QDateTime &at, const QDate &day)
{
    return at.toLocalTime().date() == day;
}

// The instant `days` calendar days before `now`, at the same clock time.
QDateTime daysBefore(const QDateTime &now, int days)
{
    return now.addDays(-days);
}

bool passesDateFilter(const HistoryItem &item, HistoryDateFilter filter, const QDateTime &now)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return sameDay(item.capturedAt, now.toLocalTime().date());
    case HistoryDateFilter::lastWeek:
        return item.capturedAt >= daysBefore(now, 7);
    case HistoryDateFilter::lastMonth:
        return item.capturedAt >= daysBefore(now, 30);
    case HistoryDateFilter::all:
        return true;
    case HistoryDateFilter::favorites:
        return item.isFavorited;
    }
    return true;
}

} // namespace

HistoryViewModel::HistoryViewModel(HistoryStorageService &store, Actions actions, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_actions(std::move(actions))
{
}

QDateTime HistoryViewModel::now() const
{
    return m_actions.now ? m_actions.now() : QDateTime::currentDateTime();
}

void HistoryViewModel::loadItems()
{
    m_isLoading = true;
    m_items = m_store.items();
    m_isLoading = false;
    emit changed();
}

void HistoryViewModel::setDateFilter(HistoryDateFilter filter)
{
    if (m_dateFilter == filter)
        return;
    m_dateFilter = filter;
    emit changed();
}

void HistoryViewModel::setModeFilter(std::optional<HistoryCaptureMode> mode)
{
    if (m_modeFilter == mode)
        return;
    m_modeFilter = mode;
    emit changed();
}

void HistoryViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit changed();
}

void HistoryViewModel::setSelectionMode(bool on)
{
    if (m_isSelectionMode == on)
        return;
    m_isSelectionMode = on;
    emit changed();
}

void HistoryViewModel::setSelectedIds(const QSet<QUuid> &ids)
{
    if (m_selectedIds == ids)
        return;
    m_selectedIds = ids;
    emit changed();
}

void HistoryViewModel::toggleSelected(const QUuid &id)
{
    QSet<QUuid> ids = m_selectedIds;
    if (!ids.remove(id))
        ids.insert(id);
    setSelectedIds(ids);
}

void HistoryViewModel::setFocusedItemId(std::optional<QUuid> id)
{
    if (m_focusedItemId == id)
        return;
    m_focusedItemId = id;
    emit changed();
}

void HistoryViewModel::setSearchFocused(bool focused)
{
    if (m_isSearchFocused == focused)
        return;
    m_isSearchFocused = focused;
    emit changed();
}

std::optional<HistoryItem> HistoryViewModel::focusedItem() const
{
    if (!m_focusedItemId)
        return std::nullopt;
    for (const HistoryItem &item : m_items)
        if (item.id == *m_focusedItemId)
            return item;
    return std::nullopt;
}

QList<HistoryItem> HistoryViewModel::filteredItems() const
{
    const QDateTime at = now();
    const QString query = m_searchText.toLower();
    QList<HistoryItem> shown;
    for (const HistoryItem &item : m_items) {
        if (!passesDateFilter(item, m_dateFilter, at))
            continue;
        if (m_modeFilter && item.mode != *m_modeFilter)
            continue;
        if (!query.isEmpty() && !item.filename.toLower().contains(query)
            && !displayName(item.mode).toLower().contains(query))
            continue;
        shown << item;
    }
    return shown;
}

QList<HistoryDateGroup> HistoryViewModel::groupedItems() const
{
    const QDateTime at = now();
    const QDate today = at.toLocalTime().date();
    const QDateTime weekAgo = daysBefore(at, 7);
    const QDateTime monthAgo = daysBefore(at, 30);
    QList<HistoryDateGroup> groups {
        {QStringLiteral("Today"), {}},
        {QStringLiteral("Yesterday"), {}},
        {QStringLiteral("This Week"), {}},
        {QStringLiteral("This Month"), {}},
        {QStringLiteral("Older"), {}},
    };
    for (const HistoryItem &item : filteredItems()) {
        int section = 4;
        if (sameDay(item.capturedAt, today))
            section = 0;
        else if (sameDay(item.capturedAt, today.addDays(-1)))
            section = 1;
        else if (item.capturedAt >= weekAgo)
            section = 2;
        else if (item.capturedAt >= monthAgo)
            section = 3;
        groups[section].items << item;
    }
    groups.removeIf([](const HistoryDateGroup &group) { return group.items.isEmpty(); });
    return groups;
}

qint64 HistoryViewModel::storeBytes() const
{
    qint64 bytes = 0;
    for (const HistoryItem &item : m_store.items())
        bytes += item.fileSize;
    return bytes;
}

QString HistoryViewModel::imagePath(const HistoryItem &item) const
{
    return m_store.imagePath(item).value_or(QString());
}

void HistoryViewModel::removeFromList(const QSet<QUuid> &ids)
{
    m_items.removeIf([&](const HistoryItem &item) { return ids.contains(item.id); });
    for (const QUuid &id : ids)
        m_thumbnails.remove(id);
}

void HistoryViewModel::deleteItem(const HistoryItem &item)
{
    m_store.deleteItem(item.id);
    removeFromList({item.id});
    emit changed();
}

void HistoryViewModel::deleteSelected()
{
    for (const QUuid &id : std::as_const(m_selectedIds))
        m_store.deleteItem(id);
    removeFromList(m_selectedIds);
    m_selectedIds.clear();
    m_isSelectionMode = false;
    emit changed();
}

void HistoryViewModel::toggleFavorite(const HistoryItem &item)
{
    m_store.toggleFavorite(item.id);
    for (HistoryItem &loaded : m_items) {
        if (loaded.id == item.id) {
            loaded = loaded.withFavorited(!loaded.isFavorited);
            emit changed();
            return;
        }
    }
}

void HistoryViewModel::copyItem(const HistoryItem &item)
{
    const QString path = imagePath(item);
    if (!path.isEmpty() && m_actions.copyImage)
        m_actions.copyImage(path);
}

void HistoryViewModel::saveAs(const HistoryItem &item)
{
    const QString path = imagePath(item);
    if (!path.isEmpty() && m_actions.saveAs)
        m_actions.saveAs(path);
}

void HistoryViewModel::openInEditor(const HistoryItem &item)
{
    const QString path = imagePath(item);
    if (!path.isEmpty() && m_actions.openInEditor)
        m_actions.openInEditor(path);
}

void HistoryViewModel::reveal(const HistoryItem &item)
{
    const QString path = imagePath(item);
    if (!path.isEmpty() && m_actions.reveal)
        m_actions.reveal(path);
}

QImage HistoryViewModel::thumbnail(const HistoryItem &item)
{
    if (const auto found = m_thumbnails.constFind(item.id); found != m_thumbnails.cend())
        return *found;
    if (m_thumbnailsInMaking.contains(item.id))
        return {};
    // Made once per item, off the main thread, by the store, which never
    // makes one for an item deleted meanwhile. A failure is tried again on
    // the next request.
    m_thumbnailsInMaking.insert(item.id);
    QPointer<HistoryViewModel> self(this);
    const QUuid id = item.id;
    m_store.thumbnail(item).then([self, id](const QImage &image) {
        if (!self)
            return;
        self->m_thumbnailsInMaking.remove(id);
        if (image.isNull())
            return;
        const bool stillListed
            = std::any_of(self->m_items.cbegin(), self->m_items.cend(), [&](const HistoryItem &i) { return i.id == id; });
        if (!stillListed)
            return;
        self->m_thumbnails.insert(id, image);
        emit self->thumbnailReady(id);
    });
    return {};
}

void HistoryViewModel::moveFocusToNext()
{
    const QList<HistoryItem> shown = filteredItems();
    if (shown.isEmpty())
        return;
    qsizetype next = 0;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (m_focusedItemId && shown[i].id == *m_focusedItemId && i + 1 < shown.size())
            next = i + 1;
    setFocusedItemId(shown[next].id);
}

void HistoryViewModel::moveFocusToPrevious()
{
    const QList<HistoryItem> shown = filteredItems();
    if (shown.isEmpty())
        return;
    qsizetype previous = shown.size() - 1;
    for (qsizetype i = 1; i < shown.size(); ++i)
        if (m_focusedItemId && shown[i].id == *m_focusedItemId)
            previous = i - 1;
    setFocusedItemId(shown[previous].id);
}

std::optional<QUuid> HistoryViewModel::nextFocusAfterDeleting(const QUuid &id) const
{
    const QList<HistoryItem> shown = filteredItems();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].id != id)
            continue;
        if (i + 1 < shown.size())
            return shown[i + 1].id;
        if (i > 0)
            return shown[i - 1].id;
        return std::nullopt;
    }
    return std::nullopt;
}

void HistoryViewModel::deleteFocusedItem()
{
    const std::optional<HistoryItem> item = focusedItem();
    if (!item)
        return;
    const std::optional<QUuid> successor = nextFocusAfterDeleting(item->id);
    deleteItem(*item);
    setFocusedItemId(successor);
}

void HistoryViewModel::openFocusedItemInEditor()
{
    if (const std::optional<HistoryItem> item = focusedItem())
        openInEditor(*item);
}

} // namespace framelark
