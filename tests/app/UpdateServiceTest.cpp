/*
 * Checks that the update service takes whether checks are possible from its backend when built,
 * follows later changes, and passes check requests to the backend.
 */
#include "app/UpdateService.h"

#include "fakes/FakeUpdater.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::FakeUpdater;

TEST(UpdateService, takesTheBackendsValueAtCreationAndFollowsItsChanges)
{
    auto *backend = new FakeUpdater;
    backend->canCheck = true;
    UpdateService service {std::unique_ptr<Updater>(backend)};
    EXPECT_TRUE(service.canCheckForUpdates());

    QSignalSpy changes(&service, &UpdateService::canCheckForUpdatesChanged);
    backend->setCanCheck(false);
    // Setting the same value twice must signal only once, so the spy counts one change.
    backend->setCanCheck(false);
    EXPECT_FALSE(service.canCheckForUpdates());
    EXPECT_EQ(changes.count(), 1);

    service.checkForUpdates();
    EXPECT_EQ(backend->checks, 1);
}
