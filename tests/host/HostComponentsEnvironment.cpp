// Every test of this program reaches the host's classes through COM, registered in-process once.
#include <gtest/gtest.h>
#include "server/HostRegistration.h"

namespace {

class HostComponentsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(S_OK, m_registration.Register()); }
    void TearDown() override { m_registration.Revoke(); }

private:
    HostClassObjectRegistration m_registration;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostComponentsEnvironment);

} // namespace
