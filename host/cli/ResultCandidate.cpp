/*
 * Answers a query matcher's questions about one result. Name, path and extension come from the
 * strings given at construction; other keys go to the file's metadata, which Properties fetches on
 * first need and keeps. A value the file lacks gives no text or false, whereas a failed fetch of
 * the metadata or of a property throws kx::ComException through ThrowIfFailed.
 */
#include "ResultCandidate.h"
#include "ResultValues.h"
#include "evaluation/SearchPropertyMapping.h"
#include "host/query/AsciiText.h"
#include "host/query/PropertyCatalogue.h"
#include "support/ComException.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

namespace {

void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) kx::ThrowHResult(hr);
}

bool IsKey(const KXString& key, const char* name)
{
    return key == FromAscii(name);
}

// After the last dot of the name, where that dot is not its first character (.profile has none).
std::wstring ExtensionOf(const std::wstring& name)
{
    const size_t dot = name.rfind(L'.');
    // archive.tar.gz gives gz; a name that ends in its dot gives an empty string.
    return dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot + 1);
}

} // namespace

IKXCFPropertyCollection* ResultCandidate::Properties()
{
    if (m_read) return m_properties.Get();
    // The flag, not the pointer, records the attempt: a file without metadata leaves m_properties
    // null and would otherwise be read again for every key.
    m_read = true;
    ComPtr<IKXCFMediaObjectMetaData> metaData;
    ThrowIfFailed(MetaDataOfAnyResult(m_result, &metaData));
    if (metaData != nullptr) ThrowIfFailed(metaData->GetProperties(&m_properties));
    return m_properties.Get();
}

bool ResultCandidate::MetadataText(const std::wstring& key, std::wstring* text)
{
    IKXCFPropertyCollection* properties = Properties();
    if (properties == nullptr) return false;
    ComPtr<IKXValue> value;
    ThrowIfFailed(GetPropertyValue(properties, key, &value));
    kx::UniqueBstr shown;
    // A value that cannot be turned into text counts as absent here, unlike a failed fetch, which
    // throws.
    if (value == nullptr || FAILED(value->ToText(shown.Receive())) || !shown) return false;
    text->assign(shown.Get(), ::SysStringLen(shown.Get()));
    return true;
}

void ResultCandidate::Texts(const KXString& key, std::vector<KXString>* texts)
{
    // Cleared first, so an empty list on return means that the file has no text for the key.
    texts->clear();
    if (IsKey(key, kFileNameKey)) return texts->push_back(m_name);
    if (IsKey(key, kPathKey)) return texts->push_back(m_path);
    if (IsKey(key, kExtensionKey)) return texts->push_back(ExtensionOf(m_name));
    std::wstring text;
    // Each default field that has a value adds a text of its own; they are not joined, so the
    // matcher can tell where one ends.
    if (IsKey(key, kDefaultFieldsKey)) {
        for (const wchar_t* field : kDefaultFieldKeys) {
            if (MetadataText(field, &text)) texts->push_back(text);
        }
        return;
    }
    // The engine's names for the title and the artist are the metadata's keys of the same name.
    std::wstring metadataKey = key;
    for (const SearchPropertyMapping& mapped : kSearchPropertyMappings) {
        if (mapped.metadataKey != nullptr && key == mapped.searchProperty) metadataKey = mapped.metadataKey;
    }
    if (MetadataText(metadataKey, &text)) texts->push_back(text);
}

bool ResultCandidate::Number(const KXString& key, int64_t* number)
{
    IKXCFPropertyCollection* properties = Properties();
    if (properties == nullptr) return false;
    ComPtr<IKXValue> value;
    ThrowIfFailed(GetPropertyValue(properties, key, &value));
    LONGLONG read = 0;
    // A missing value, or one that does not read as a whole number, answers false and leaves
    // *number as it was.
    if (value == nullptr || !ReadNumberValue(value.Get(), &read)) return false;
    *number = read;
    return true;
}

bool ResultMatches(const std::vector<const QueryMatcher*>& queries, ResultCandidate& candidate)
{
    // With no queries the result matches. The first query that fails ends the loop, which can
    // spare the metadata read that a later one would need.
    for (const QueryMatcher* query : queries) {
        if (!query->Matches(candidate)) return false;
    }
    return true;
}
