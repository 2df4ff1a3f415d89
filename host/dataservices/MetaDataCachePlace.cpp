/*
 * Reads an environment variable of any length into a string.
 */
#include "MetaDataCachePlace.h"
#include <windows.h>

std::wstring MetaDataCachePlace()
{
    std::wstring place(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(kMetaDataCacheVariable, place.data(), static_cast<DWORD>(place.size()));
        if (length < place.size()) {
            place.resize(length);
            return place;
        }
        // Here length counts the terminating null, so the next try fits unless the value grew
        // meanwhile.
        place.resize(length);
    }
}
