// Refinement: a new handle re-tests the results of this one with a new tree,
// reusing their metadata, so that it usually opens no file.
#include "KXSearchPluginFileSystemHandle.h"
#include "ConfigHolderSyntaxTree.h"
#include "evaluation/KXSearchASTEvaluator.h"
#include "KXSearchPluginFileSystemResult.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "TraceMessages.h"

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

// An earlier result whose path cannot be read is not tested: the run ends Aborted.
HRESULT CKXSearchPluginFileSystemHandle::RefineResult(CKXSearchASTEvaluator& evaluator, IKXSearchQueryResult* result)
{
    RETURN_HR_IF_NULL(E_FAIL, result);
    FileEvaluationContext context;
    RETURN_IF_FAILED(result->GetPath(context.path.Receive()));
    kx::UniqueBstr name;
    RETURN_IF_FAILED(result->GetName(name.Receive()));
    context.name = name.Get();
    // Earlier results are always this module's own result objects.
    RETURN_IF_FAILED(static_cast<CKXSearchPluginFileSystemResult*>(result)->GetMetaData(&context.metaData));

    VARIANT_BOOL matched = VARIANT_FALSE;
    const HRESULT evaluated = evaluator.Evaluate(
        m_syntaxTree.Get(), this, &CKXSearchPluginFileSystemHandle::ResolvePropertyValue, &context, &matched);
    if (FAILED(evaluated) || matched == VARIANT_FALSE) return S_OK;

    TraceStatement(kx::messages::Refined, static_cast<const wchar_t*>(context.path.Get()));
    HRESULT status = S_OK;
    if (m_sink != nullptr) status = m_sink->OnResult(result);
    KeepResult(result);
    return status;
}
