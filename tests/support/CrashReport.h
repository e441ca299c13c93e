#pragma once

namespace framelark::test {

// On a fatal signal (a crash, an abort from a failed assertion or qFatal),
// writes to stderr which signal ended which test, with the stack of the
// thread that received it, and then lets the signal end the program as it
// would have. Without it the output of a crashed test program simply stops.
void installCrashReport();

} // namespace framelark::test
