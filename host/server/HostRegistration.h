// Ways for an engine process to reach the host's components.
#pragma once
#include <windows.h>
#include <vector>
#include "support/com/ClassFactory.h"

// Registers every host class object in this process (CoRegisterClassObject,
// multiple use) until the returned registration is revoked or destroyed.
class HostClassObjectRegistration
{
public:
    HostClassObjectRegistration() = default;
    HostClassObjectRegistration(const HostClassObjectRegistration&) = delete;
    HostClassObjectRegistration& operator=(const HostClassObjectRegistration&) = delete;
    ~HostClassObjectRegistration() { Revoke(); }

    // exceptClsid (may be null) is left unregistered, for tests of an absent component.
    HRESULT Register(const CLSID* exceptClsid = nullptr) noexcept;
    // One more class object, e.g. a stand-in for a host class left out above.
    HRESULT RegisterClassObject(const CLSID& clsid, KXCreatorFunction create) noexcept;
    void Revoke() noexcept;

private:
    std::vector<DWORD> m_cookies;
};
