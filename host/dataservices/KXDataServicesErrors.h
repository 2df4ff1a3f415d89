// Failure codes of the host's data services.
#pragma once
#include <windows.h>

// ReadMetaData: no media format that TagLib reads recognises the stream
// (unknown, truncated or garbage content). Its properties stay untouched.
constexpr HRESULT KXDS_E_UNREADABLEMEDIA = static_cast<HRESULT>(0x80040A01L);
