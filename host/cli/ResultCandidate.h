// One result of the plug-in as the query language's candidate: the name and
// the path kxsearch prints, and the values of the file's metadata, read when
// the check first asks for one (host/query/QueryMatch.h).
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <wrl/client.h>
#include "KXDataServices.h"
#include "KXSearchQuery.h"
#include "host/query/QueryMatch.h"

class ResultCandidate final : public QueryCandidate
{
public:
    // shownPath: the path as kxsearch prints it.
    ResultCandidate(IKXSearchQueryResult* result, std::wstring name, std::wstring shownPath) noexcept
        : m_result(result), m_name(std::move(name)), m_path(std::move(shownPath))
    {}

    void Texts(const KXString& key, std::vector<KXString>* texts) override;
    bool Number(const KXString& key, int64_t* number) override;

private:
    // Null when the file has none (a folder, an unreadable file).
    IKXCFPropertyCollection* Properties();
    bool MetadataText(const std::wstring& key, std::wstring* text);

    IKXSearchQueryResult* m_result;
    std::wstring m_name;
    std::wstring m_path;
    bool m_read = false;
    Microsoft::WRL::ComPtr<IKXCFPropertyCollection> m_properties;
};

// Whether result satisfies every one of queries; a failure to read its values throws kx::ComException.
bool ResultMatches(const std::vector<const QueryMatcher*>& queries, ResultCandidate& candidate);
