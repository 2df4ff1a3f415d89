/*
 * Both digests here chain ContinueDigest from kDigestStart, each step taking the digest so far.
 * ReadersIdentity gives the value a key carries as readers, and DigestOf folds that in last, after
 * the path and the listing. Cached rows hold results of both, so a change to what is digested, or
 * to its order, makes the rows already kept miss.
 */
#include "MetaDataCacheKey.h"
#include <windows.h>
#include <cwchar>
#include <vector>
#include "MetaDataCacheValue.h"
#include "host/query/TagFields.h"
#include "support/ModulePath.h"

namespace {

// This module's file, as the readers' build: 0 for a module that cannot be looked at.
uint64_t ModuleIdentity() noexcept
{
    try {
        HMODULE module = nullptr;
        // An address inside this module finds it whether it is a DLL or the program itself; the
        // reference count stays as it is, so nothing has to be released.
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCWSTR>(&ModuleIdentity), &module)) {
            return 0;
        }
        std::wstring path;
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        if (FAILED(kx::GetModulePath(module, path)) ||
            !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
            return 0;
        }
        uint64_t digest = ContinueDigest(kDigestStart, &attributes.nFileSizeHigh, sizeof(attributes.nFileSizeHigh));
        digest = ContinueDigest(digest, &attributes.nFileSizeLow, sizeof(attributes.nFileSizeLow));
        return ContinueDigest(digest, &attributes.ftLastWriteTime, sizeof(attributes.ftLastWriteTime));
    } catch (...) {
        return 0;
    }
}

} // namespace

uint64_t DigestOf(const MetaDataCacheKey& key) noexcept
{
    uint64_t digest = ContinueDigest(kDigestStart, key.path.data(), key.path.size() * sizeof(wchar_t));
    // Field by field, so that no padding bytes of the struct enter the digest.
    digest = ContinueDigest(digest, &key.listed.fileId, sizeof(key.listed.fileId));
    digest = ContinueDigest(digest, &key.listed.size, sizeof(key.listed.size));
    digest = ContinueDigest(digest, &key.listed.lastWrite, sizeof(key.listed.lastWrite));
    digest = ContinueDigest(digest, &key.listed.changeTime, sizeof(key.listed.changeTime));
    return ContinueDigest(digest, &key.readers, sizeof(key.readers));
}

uint64_t ReadersIdentity()
{
    static const uint64_t module = ModuleIdentity();
    uint64_t digest = ContinueDigest(kDigestStart, &kReadersVersion, sizeof(kReadersVersion));
    digest = ContinueDigest(digest, &module, sizeof(module));
    for (const PropertyEntry* field : RequestedTagFields()) {
        // The terminating null is digested too, so that fields AB and C do not give the same bytes
        // as A and BC.
        digest = ContinueDigest(digest, field->wideKey, (std::wcslen(field->wideKey) + 1) * sizeof(wchar_t));
    }
    return digest;
}
