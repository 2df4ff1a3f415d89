// Every test of this program reaches the host's classes through COM, registered in-process once; the
// trace logger is left out, so that a test that looks at traces registers a RecordingLogger.
#include <gtest/gtest.h>
#include "KXTraceLogger.h"
#include "server/HostRegistration.h"

namespace {

class HostComponentsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(S_OK, m_registration.Register(&CLSID_KXTraceLogger)); }
    void TearDown() override { m_registration.Revoke(); }

private:
    HostClassObjectRegistration m_registration;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostComponentsEnvironment);

} // namespace
