// A BSTR laid out inside the object that holds it (static storage or the
// stack), for [in] arguments: a callee only reads an [in] BSTR, its length
// prefix and its text, so such an argument needs no allocation. Never freed.
#pragma once
#include <windows.h>
#include <cstddef>

namespace kx {

template <size_t Capacity>
class InlineBstr
{
public:
    // The longest text that fits with its NUL.
    static constexpr size_t kMaxLength = Capacity - 1;

    // text up to its NUL; a text longer than kMaxLength is cut.
    constexpr explicit InlineBstr(const wchar_t* text) noexcept
    {
        size_t length = 0;
        while (text[length] != L'\0' && length < kMaxLength) ++length;
        Assign(text, length);
    }
    // length units of text, at most kMaxLength.
    InlineBstr(const wchar_t* text, size_t length) noexcept { Assign(text, length); }
    InlineBstr(const InlineBstr&) = delete;
    InlineBstr& operator=(const InlineBstr&) = delete;

    BSTR Get() const noexcept { return const_cast<BSTR>(m_text); }

private:
    constexpr void Assign(const wchar_t* text, size_t length) noexcept
    {
        for (size_t i = 0; i < length; ++i) m_text[i] = text[i];
        m_text[length] = L'\0';
        m_byteLength = static_cast<UINT>(length * sizeof(wchar_t));
    }

    UINT m_byteLength = 0; // the length prefix, right before the text
    wchar_t m_text[Capacity] = {};
};

} // namespace kx
