#include "platform/ProcessMemory.h"

#include <malloc.h>

namespace framelark::ProcessMemory {

void giveBackFreeMemory()
{
    malloc_trim(0);
}

} // namespace framelark::ProcessMemory
