/*
 * Counts the files whose text a search could not read in full and says so on standard error at the
 * end. WatchContentCuts must run before the search: it sets the cap and installs OnContentLoss,
 * which puts each reported path into the set of its kind of loss. ReportContentCuts, called after
 * the search, reads only the sizes of those sets.
 */
#include "ContentCuts.h"
#include <string>
#include "OutputStream.h"
#include "PathSet.h"
#include "dataservices/FileContentText.h"

namespace {

// A file whose text is asked for twice (two content conditions, or a refinement) is counted once.
PathSet& Cut()
{
    static PathSet files;
    return files;
}

PathSet& WithoutText()
{
    static PathSet files;
    return files;
}

PathSet& NotOpened()
{
    static PathSet files;
    return files;
}

PathSet& FilesOf(ContentLoss loss)
{
    switch (loss) {
    case ContentLoss::Cut: return Cut();
    case ContentLoss::PagesWithoutText: return WithoutText();
    case ContentLoss::NotOpened: return NotOpened();
    }
    // Reached only by a value that no case names; such a loss is counted as a cut.
    return Cut();
}

void OnContentLoss(const wchar_t* path, ContentLoss loss) noexcept
{
    // An exception leaving a noexcept function would end the process, so a path that cannot be
    // stored goes uncounted and the search goes on.
    try {
        FilesOf(loss).Add(path);
    } catch (...) {}
}

} // namespace

void WatchContentCuts(size_t cap) noexcept
{
    SetContentTextCap(cap);
    SetContentLossReport(OnContentLoss);
}

void ReportContentCuts() noexcept
{
    try {
        // Read once, so that the number and the grammar agree: 1 gives "1 file holds" and "it
        // was", 3 gives "3 files hold" and "they were".
        const size_t cut = Cut().Count();
        if (cut > 0) {
            StandardError().Write(
                L"kxsearch: " + std::to_wstring(cut) + (cut == 1 ? L" file holds" : L" files hold") +
                L" more text than the " + std::to_wstring(ContentTextCap()) + L" characters searched in each: " +
                (cut == 1 ? L"it was" : L"they were") +
                L" searched up to there (--content-cap raises the cap; --trace warning names them)\n");
        }
        const size_t unread = WithoutText().Count();
        if (unread > 0) {
            StandardError().Write(L"kxsearch: " + std::to_wstring(unread) +
                                  (unread == 1 ? L" PDF has" : L" PDFs have") +
                                  L" pages without text to search (scanned pages are images; some fonts map to no "
                                  L"characters): --trace warning names them\n");
        }
        const size_t unopened = NotOpened().Count();
        if (unopened > 0) {
            StandardError().Write(L"kxsearch: " + std::to_wstring(unopened) +
                                  (unopened == 1 ? L" PDF does not open, so none of its text"
                                                 : L" PDFs do not open, so none of their text") +
                                  L" was searched (encrypted with a password, or "
                                  L"damaged): --trace warning names them\n");
        }
    } catch (...) {}
}
