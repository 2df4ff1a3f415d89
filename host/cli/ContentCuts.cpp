#include "ContentCuts.h"
#include <set>
#include <string>
#include "OutputStream.h"
#include "dataservices/FileContentText.h"
#include "support/CriticalSection.h"

namespace {

// A file whose text is asked for twice (two content conditions, or a refinement) is counted once.
class CutFiles
{
public:
    CutFiles() noexcept { (void)m_lock.Init(); }
    void Add(const wchar_t* path)
    {
        if (!m_lock.IsInitialized()) return;
        kx::CriticalSectionGuard guard(m_lock);
        m_paths.insert(path);
    }
    size_t Count()
    {
        if (!m_lock.IsInitialized()) return 0;
        kx::CriticalSectionGuard guard(m_lock);
        return m_paths.size();
    }

private:
    kx::CriticalSection m_lock;
    std::set<std::wstring> m_paths;
};

CutFiles& Cut()
{
    static CutFiles files;
    return files;
}

void OnContentCut(const wchar_t* path) noexcept
{
    try {
        Cut().Add(path);
    } catch (...) {}
}

} // namespace

void WatchContentCuts(size_t cap) noexcept
{
    SetContentTextCap(cap);
    SetContentCutReport(OnContentCut);
}

void ReportContentCuts() noexcept
{
    try {
        const size_t count = Cut().Count();
        if (count == 0) return;
        StandardError().Write(L"kxsearch: " + std::to_wstring(count) + (count == 1 ? L" file holds" : L" files hold") +
                              L" more text than the " + std::to_wstring(ContentTextCap()) +
                              L" characters searched in each: " + (count == 1 ? L"it was" : L"they were") +
                              L" searched up to there (--content-cap raises the cap; --trace warning names them)\n");
    } catch (...) {}
}
