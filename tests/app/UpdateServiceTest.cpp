#include "app/UpdateService.h"

#include "app/FakeUpdater.h"
#include "app/UnavailableUpdater.h"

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
    backend->setCanCheck(false);
    EXPECT_FALSE(service.canCheckForUpdates());
    EXPECT_EQ(changes.count(), 1);

    service.checkForUpdates();
    EXPECT_EQ(backend->checks, 1);
}

TEST(UpdateService, theSharedServiceCannotCheckWithoutAnUpdatePackage)
{
    EXPECT_FALSE(UpdateService::shared().canCheckForUpdates());
    EXPECT_NE(dynamic_cast<UnavailableUpdater *>(&UpdateService::shared().updater()), nullptr);
    UpdateService::shared().checkForUpdates();
    EXPECT_FALSE(UpdateService::shared().canCheckForUpdates());
}
