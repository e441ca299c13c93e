#include "history/HistoryViewModel.h"

#include "history/HistoryStorageService.h"

#include <QFileInfo>
#include <QPointer>

#include <array>
#include <cstdlib>

namespace framelark {

namespace {

// The instants the date filters and sections compare captures with, worked
// out once per pass over the list. Comparing each capture in local time
// instead would ask the C library for the time zone per item, and it reads
// the zone file again on every such call: most of the time a large history
// took to filter.
struct DateBounds {
    qint64 startOfToday = 0;
    qint64 startOfTomorrow = 0;
    qint64 startOfYesterday = 0;
    // The same clock time 7 and 30 calendar days back.
    qint64 weekAgo = 0;
    qint64 monthAgo = 0;

    explicit DateBounds(const QDateTime &now)
    {
        const QDateTime local = now.toLocalTime();
        const QDate today = local.date();
        startOfToday = today.startOfDay().toMSecsSinceEpoch();
        startOfTomorrow = today.addDays(1).startOfDay().toMSecsSinceEpoch();
        startOfYesterday = today.addDays(-1).startOfDay().toMSecsSinceEpoch();
        weekAgo = local.addDays(-7).toMSecsSinceEpoch();
        monthAgo = local.addDays(-30).toMSecsSinceEpoch();
    }

    bool isToday(qint64 at) const { return at >= startOfToday && at < startOfTomorrow; }
    bool isYesterday(qint64 at) const { return at >= startOfYesterday && at < startOfToday; }
};

bool passesDateFilter(const HistoryItem &item, HistoryDateFilter filter, const DateBounds &bounds)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return bounds.isToday(item.capturedAt.toMSecsSinceEpoch());
    case HistoryDateFilter::lastWeek:
        return item.capturedAt.toMSecsSinceEpoch() >= bounds.weekAgo;
    case HistoryDateFilter::lastMonth:
        return item.capturedAt.toMSecsSinceEpoch() >= bounds.monthAgo;
    case HistoryDateFilter::all:
        return true;
    case HistoryDateFilter::favorites:
        return item.isFavorited;
    }
    return true;
}

// The items in the sections "Today", "Yesterday", "This Week", "This Month"
// and "Older", each in the first that fits, empty sections left out.
QList<HistoryDateGroup> inDateSections(const QList<HistoryItem> &items, const DateBounds &bounds)
{
    QList<HistoryDateGroup> groups {
        {QStringLiteral("Today"), {}},
        {QStringLiteral("Yesterday"), {}},
        {QStringLiteral("This Week"), {}},
        {QStringLiteral("This Month"), {}},
        {QStringLiteral("Older"), {}},
    };
    QList<int> sections;
    sections.reserve(items.size());
    std::array<qsizetype, 5> sizes {};
    for (const HistoryItem &item : items) {
        const qint64 captured = item.capturedAt.toMSecsSinceEpoch();
        int section = 4;
        if (bounds.isToday(captured))
            section = 0;
        else if (bounds.isYesterday(captured))
            section = 1;
        else if (captured >= bounds.weekAgo)
            section = 2;
        else if (captured >= bounds.monthAgo)
            section = 3;
        sections << section;
        ++sizes[std::size_t(section)];
    }
    for (std::size_t section = 0; section < sizes.size(); ++section)
        groups[qsizetype(section)].items.reserve(sizes[section]);
    for (qsizetype i = 0; i < items.size(); ++i)
        groups[sections[i]].items << items[i];
    groups.removeIf([](const HistoryDateGroup &group) { return group.items.isEmpty(); });
    return groups;
}

// Decoded thumbnails kept at hand, in bytes: about 550 of the largest, more
// than a panel filling a large screen shows at once. Scrolling through a long
// history would otherwise keep every one it passed (half a megabyte each).
constexpr qsizetype thumbnailBudget = qsizetype(256) << 20;

} // namespace

HistoryViewModel::HistoryViewModel(HistoryStorageService &store, Actions actions, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_actions(std::move(actions))
    , m_thumbnails(thumbnailBudget)
{
    // A picture the editor sent back replaces the capture's: its thumbnail
    // is made again, and one being made from the old picture is not kept.
    connect(&store, &HistoryStorageService::imageReplaced, this, [this](const QUuid &id) {
        m_thumbnails.remove(id);
        m_unusable.remove(id);
        if (m_thumbnailsInMaking.contains(id))
            m_outdatedInMaking.insert(id);
        emit thumbnailReady(id);
    });
}

QDateTime HistoryViewModel::now() const
{
    return m_actions.now ? m_actions.now() : QDateTime::currentDateTime();
}

void HistoryViewModel::loadItems()
{
    m_isLoading = true;
    m_items = m_store.items();
    forgetShown();
    m_isLoading = false;
    // Unique: loading again does not follow twice.
    connect(&m_store, &HistoryStorageService::itemsChanged, this, &HistoryViewModel::followStore, Qt::UniqueConnection);
    emit changed();
}

void HistoryViewModel::followStore()
{
    m_items = m_store.items();
    forgetShown();
    QSet<QUuid> present;
    present.reserve(m_items.size());
    for (const HistoryItem &item : std::as_const(m_items))
        present.insert(item.id);
    // What left the store leaves the selection and the caches; the focus
    // keeps its id, so a deleted focus passes on as its deleter decides.
    m_selectedIds.removeIf([&](const QUuid &id) { return !present.contains(id); });
    for (const QUuid &id : m_thumbnails.keys())
        if (!present.contains(id))
            m_thumbnails.remove(id);
    m_thumbnailQueue.removeIf([&](const HistoryItem &item) {
        if (present.contains(item.id))
            return false;
        m_thumbnailsInMaking.remove(item.id);
        return true;
    });
    m_unusable.removeIf([&](const QUuid &id) { return !present.contains(id); });
    emit changed();
}

void HistoryViewModel::setDateFilter(HistoryDateFilter filter)
{
    if (m_dateFilter == filter)
        return;
    m_dateFilter = filter;
    forgetShown();
    keepFocusShown();
    emit changed();
}

void HistoryViewModel::setModeFilter(std::optional<HistoryCaptureMode> mode)
{
    if (m_modeFilter == mode)
        return;
    m_modeFilter = mode;
    forgetShown();
    keepFocusShown();
    emit changed();
}

void HistoryViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    forgetShown();
    keepFocusShown();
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
    for (const HistoryItem &item : shown().items)
        if (item.id == *m_focusedItemId)
            return item;
    return std::nullopt;
}

void HistoryViewModel::keepFocusShown()
{
    if (!m_focusedItemId || focusedItem())
        return;
    const QList<HistoryItem> &items = shown().items;
    m_focusedItemId = items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.first().id);
}

const HistoryViewModel::Shown &HistoryViewModel::shown() const
{
    // The clock moves on while the panel stays open: items pass from one
    // section or filter window to the next in time, but a minute late at most.
    constexpr qint64 freshFor = 60 * 1000;
    const QDateTime at = now();
    if (m_shown && std::abs(m_shown->at.msecsTo(at)) < freshFor)
        return *m_shown;

    const DateBounds bounds(at);
    const QString query = m_searchText.toLower();
    // Whether each mode's name holds the query, asked once rather than per item.
    QList<HistoryCaptureMode> modesFound;
    if (!query.isEmpty()) {
        for (HistoryCaptureMode mode : allCases<HistoryCaptureMode>())
            if (displayName(mode).toLower().contains(query))
                modesFound << mode;
    }
    QList<qsizetype> passing;
    passing.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const HistoryItem &item = m_items[i];
        if (!passesDateFilter(item, m_dateFilter, bounds))
            continue;
        if (m_modeFilter && item.mode != *m_modeFilter)
            continue;
        if (!query.isEmpty() && !modesFound.contains(item.mode) && !item.filename.contains(query, Qt::CaseInsensitive))
            continue;
        passing << i;
    }
    Shown result;
    result.at = at;
    // Most often nothing is filtered out: then the list itself, shared.
    if (passing.size() == m_items.size()) {
        result.items = m_items;
    } else {
        result.items.reserve(passing.size());
        for (const qsizetype i : std::as_const(passing))
            result.items << m_items[i];
    }

    result.groups = inDateSections(result.items, bounds);
    m_shown = std::move(result);
    return *m_shown;
}

void HistoryViewModel::forgetShown()
{
    m_shown.reset();
}

QList<HistoryItem> HistoryViewModel::filteredItems() const
{
    return shown().items;
}

QList<HistoryDateGroup> HistoryViewModel::groupedItems() const
{
    return shown().groups;
}

qint64 HistoryViewModel::filteredBytes() const
{
    qint64 bytes = 0;
    for (const HistoryItem &item : shown().items)
        bytes += item.fileSize;
    return bytes;
}

QString HistoryViewModel::imagePath(const HistoryItem &item) const
{
    return m_store.imagePath(item).value_or(QString());
}

std::optional<QString> HistoryViewModel::unreadableReason() const
{
    return m_store.unreadableIndexReason();
}

QString HistoryViewModel::indexPath() const
{
    return m_store.indexFilePath();
}

void HistoryViewModel::deleteItem(const HistoryItem &item)
{
    // The list follows through the store's change.
    tellIfNotSaved(m_store.deleteItem(item.id), 1);
}

void HistoryViewModel::deleteSelected()
{
    tellIfNotSaved(m_store.deleteItems(QList<QUuid>(m_selectedIds.cbegin(), m_selectedIds.cend())),
        m_selectedIds.size());
    m_selectedIds.clear();
    m_isSelectionMode = false;
    emit changed();
}

void HistoryViewModel::toggleFavorite(const HistoryItem &item)
{
    m_store.toggleFavorite(item.id);
}

bool HistoryViewModel::isPictureMissing(const HistoryItem &item) const
{
    const QString path = imagePath(item);
    return path.isEmpty() || !QFileInfo::exists(path);
}

std::optional<QString> HistoryViewModel::pictureProblem(const HistoryItem &item) const
{
    if (isPictureMissing(item))
        return tr("its picture is missing from the history folder");
    if (m_unusable.contains(item.id))
        return tr("its picture cannot be read");
    return std::nullopt;
}

void HistoryViewModel::tellIfNotSaved(QFuture<bool> deletion, qsizetype count)
{
    // The captures have left the list; an index that cannot be written still
    // names them, and they come back with it.
    deletion.then(this, [this, count](bool saved) {
        const QString error = m_store.lastSaveError();
        if (saved || error.isEmpty())
            return;
        emit actionFailed(count == 1
                ? tr("Cannot delete the screenshot: %1. The history in %2 cannot be saved; the screenshot comes back "
                     "at the next start unless it can be saved before then.")
                      .arg(error, m_store.historyDirectoryPath())
                : tr("Cannot delete %1 screenshots: %2. The history in %3 cannot be saved; they come back at the "
                     "next start unless it can be saved before then.")
                      .arg(count)
                      .arg(error, m_store.historyDirectoryPath()));
    });
}

void HistoryViewModel::fail(const QString &action, const HistoryItem &item)
{
    const QString why = pictureProblem(item).value_or(tr("its picture cannot be read"));
    if (!m_unusable.contains(item.id)) {
        m_unusable.insert(item.id);
        emit changed();
    }
    emit actionFailed(tr("%1: %2.").arg(action, why));
}

void HistoryViewModel::copyItem(const HistoryItem &item)
{
    runAction(tr("Cannot copy the screenshot"), item, m_actions.copyImage);
}

void HistoryViewModel::saveAs(const HistoryItem &item)
{
    runAction(tr("Cannot save the screenshot"), item, m_actions.saveAs);
}

void HistoryViewModel::openInEditor(const HistoryItem &item)
{
    runAction(tr("Cannot open the screenshot in the editor"), item, m_actions.openInEditor);
}

void HistoryViewModel::runAction(const QString &action, const HistoryItem &item, const PictureAction &perform)
{
    if (pictureProblem(item)) {
        fail(action, item);
        return;
    }
    if (perform)
        finishAction(this, action, item, perform(imagePath(item)), m_actions.tellAfterClosing);
}

QCoro::Task<> HistoryViewModel::finishAction(QPointer<HistoryViewModel> self, QString action, HistoryItem item,
    QCoro::Task<Outcome> running, std::function<void(const QString &)> tellAfterClosing)
{
    const Outcome outcome = co_await std::move(running);
    if (!outcome.failed)
        co_return;
    if (self) {
        if (outcome.message.isEmpty())
            self->fail(action, item);
        else
            emit self->actionFailed(outcome.message);
    } else if (tellAfterClosing) {
        tellAfterClosing(outcome.message.isEmpty() ? tr("%1: its picture cannot be read.").arg(action) : outcome.message);
    }
}

void HistoryViewModel::reveal(const HistoryItem &item)
{
    // The file the user saved is the one they look for; the history's own
    // copy when there is none (any more).
    if (item.savedTo && QFileInfo(*item.savedTo).isFile()) {
        if (m_actions.reveal)
            m_actions.reveal(*item.savedTo);
        return;
    }
    const QString path = imagePath(item);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        fail(tr("Cannot show the screenshot in its folder"), item);
        return;
    }
    if (m_actions.reveal)
        m_actions.reveal(path);
}

QImage HistoryViewModel::thumbnail(const HistoryItem &item)
{
    if (const QImage *found = m_thumbnails.object(item.id))
        return *found;
    // Asking again would only fail again.
    if (m_unusable.contains(item.id))
        return {};
    if (m_thumbnailsInMaking.contains(item.id)) {
        // Asked again while waiting: it is wanted now, so it goes next.
        const qsizetype queued = std::find_if(m_thumbnailQueue.cbegin(), m_thumbnailQueue.cend(),
                                     [&](const HistoryItem &waiting) { return waiting.id == item.id; })
            - m_thumbnailQueue.cbegin();
        if (queued < m_thumbnailQueue.size())
            m_thumbnailQueue.move(queued, m_thumbnailQueue.size() - 1);
        return {};
    }
    m_thumbnailsInMaking.insert(item.id);
    m_thumbnailQueue.append(item);
    startThumbnails();
    return {};
}

void HistoryViewModel::startThumbnails()
{
    // Made once per item while it is at hand, off the main thread, by the
    // store, which never makes one for an item deleted meanwhile. A picture
    // that fails is marked unusable and not tried again until it is
    // replaced. The store makes them one at a time:
    // handing it all that scrolling asked for would keep the cells now in
    // view waiting behind the ones scrolled past, so it gets the most
    // recently asked, two at a time (one made while the other is taken in).
    constexpr int withStoreAtMost = 2;
    while (m_thumbnailsWithStore < withStoreAtMost && !m_thumbnailQueue.isEmpty()) {
        const HistoryItem item = m_thumbnailQueue.takeLast();
        ++m_thumbnailsWithStore;
        QPointer<HistoryViewModel> self(this);
        const QUuid id = item.id;
        m_store.thumbnail(item).then([self, id](const QImage &image) {
            if (!self)
                return;
            --self->m_thumbnailsWithStore;
            self->m_thumbnailsInMaking.remove(id);
            if (self->m_outdatedInMaking.remove(id)) {
                emit self->thumbnailReady(id);
                self->startThumbnails();
                return;
            }
            const bool stillListed = std::any_of(self->m_items.cbegin(), self->m_items.cend(),
                [&](const HistoryItem &listed) { return listed.id == id; });
            if (!image.isNull() && stillListed) {
                self->m_thumbnails.insert(id, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
                emit self->thumbnailReady(id);
            } else if (stillListed) {
                // Missing or damaged: the cell says so instead of waiting.
                self->m_unusable.insert(id);
                emit self->thumbnailReady(id);
            }
            self->startThumbnails();
        });
    }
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
