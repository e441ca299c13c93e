/*
 * Update backend that can never check; a check only logs that none exists.
 */
#include "app/UnavailableUpdater.h"

#include "app/AppLogging.h"

namespace framelark {

void UnavailableUpdater::checkForUpdates()
{
    qCInfo(lcApp) << "No update service is available in this build";
}

} // namespace framelark
