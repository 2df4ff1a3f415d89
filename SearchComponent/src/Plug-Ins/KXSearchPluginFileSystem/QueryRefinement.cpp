// Refinement: a new handle whose runs re-test the results of this one with a
// new tree, reusing their metadata, so that it usually opens no file (the
// re-test is SearchRun::RefineResult).
#include "KXSearchPluginFileSystemHandle.h"
#include "ConfigHolderSyntaxTree.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CKXSearchPluginFileSystemHandle::RefineQuery(IKXSearchConfigHolder* holder, IKXSearchQuerySink* sink,
                                                          IKXSearchQueryHandle** handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    *handle = nullptr;
    RETURN_HR_IF_NULL(E_POINTER, holder);
    ComPtr<IKXSearchSyntaxNode> root;
    RETURN_IF_FAILED(GetSyntaxTreeFromHolder(holder, &root));
    ComPtr<CKXSearchPluginFileSystemHandle> refinement;
    RETURN_IF_FAILED(CreateRefinementHandle(this, root.Get(), sink, refinement.GetAddressOf()));
    return refinement->QueryInterface(IID_PPV_ARGS(handle));
}
