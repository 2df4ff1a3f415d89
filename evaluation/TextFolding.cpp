#include "TextFolding.h"
#include "support/ComException.h"
#include "text/CaseFolding.h"

std::wstring FoldedText(const std::wstring& text)
{
    std::wstring folded;
    if (!FoldCase(text, folded)) kx::ThrowHResult(E_OUTOFMEMORY);
    return folded;
}
