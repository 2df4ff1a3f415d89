// The process-wide test setting of the plug-in's tests: the host's classes,
// the test data services and a recording logger, registered once.
#pragma once
#include "tests/common/RecordingLogger.h"
#include "tests/common/TestDataServices.h"

namespace kx::test {

TestDataServices& Services();
RecordingLogger& Logger();
// Trace-level statements are recorded only while this is on (they are many).
void RecordTraceLevel(bool on);
// Waits (bounded) until the module's lock count is back to count.
bool WaitForModuleLockCount(long count);

} // namespace kx::test
