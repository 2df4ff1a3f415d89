// Test stand-ins for the metadata services: a metadata factory and registry
// that serve properties per file name, and a URI access factory over the
// host's real one. They count opens and reads per file and fail on demand.
//
//   kx::test::TestDataServices services;           // one live at a time
//   services.SetProperty(L"a.mp3", L"KXDS.MetaData.Title", L"Night");
//   HostClassObjectRegistration host;
//   ASSERT_EQ(S_OK, services.RegisterWithHost(host)); // host classes + these three
//   ... run a query ...
//   EXPECT_EQ(1, services.Opens(L"a.mp3"));
//
// Files are told apart by the last component of the name that the stream's
// Stat reports (the real URI access factory reports the full path).
#pragma once
#include <windows.h>
#include <string>

class HostClassObjectRegistration;

namespace kx::test {

class TestDataServices
{
public:
    TestDataServices();
    ~TestDataServices();
    TestDataServices(const TestDataServices&) = delete;
    TestDataServices& operator=(const TestDataServices&) = delete;

    // Every host class except the three data services and the trace logger
    // (tests register a RecordingLogger for it), then these three.
    HRESULT RegisterWithHost(HostClassObjectRegistration& registration) noexcept;

    void SetProperty(const std::wstring& fileName, const std::wstring& key, const std::wstring& value);
    // ReadMetaData answers hr for this file.
    void FailReadFor(const std::wstring& fileName, HRESULT hr);
    // GetAccessor answers hr for this file without opening it.
    void FailOpenFor(const std::wstring& fileName, HRESULT hr);

    long Opens(const std::wstring& fileName) const;
    long Reads(const std::wstring& fileName) const;
    long TotalOpens() const;
    void ResetCounts();

    struct State;
};

} // namespace kx::test
