#include "ConfigHolderSyntaxTree.h"
#include <wrl/client.h>
#include "support/HResult.h"
#include "support/UniqueResource.h"

using Microsoft::WRL::ComPtr;

HRESULT GetSyntaxTreeFromHolder(IKXSearchConfigHolder* holder, IKXSearchSyntaxNode** root) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, root);
    *root = nullptr;
    RETURN_HR_IF_NULL(E_POINTER, holder);
    ComPtr<IUnknown> object;
    {
        const kx::UniqueBstr id(::SysAllocString(kSyntaxTreeId));
        RETURN_IF_NULL_ALLOC(id.Get());
        RETURN_IF_FAILED(holder->GetObjectById(id.Get(), &object));
    }
    RETURN_HR_IF_NULL(E_POINTER, object.Get());
    return object->QueryInterface(IID_PPV_ARGS(root));
}
