#include "platform/DesktopPlatform.h"

#include "platform/X11Platform.h"

namespace framelark {

namespace {

// Never destroyed: the program's parts that hold its parts may outlive
// static destruction.
DesktopPlatform *&chosen()
{
    static DesktopPlatform *platform = nullptr;
    return platform;
}

} // namespace

DesktopPlatform &DesktopPlatform::current()
{
    if (!chosen())
        chosen() = new X11Platform;
    return *chosen();
}

bool DesktopPlatform::choose(std::unique_ptr<DesktopPlatform> platform)
{
    if (chosen())
        return false;
    chosen() = platform.release();
    return true;
}

} // namespace framelark
