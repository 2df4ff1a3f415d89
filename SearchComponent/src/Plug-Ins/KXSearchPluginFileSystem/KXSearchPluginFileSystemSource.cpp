#include "KXSearchPluginFileSystemSource.h"
#include <wrl/client.h>
#include "ConfigHolderSyntaxTree.h"
#include "KXSearchPluginFileSystemHandle.h"
#include "KXSearchPluginFileSystemResult.h"
#include "support/HResult.h"

using Microsoft::WRL::ComPtr;

STDMETHODIMP CKXSearchPluginFileSystemSource::GetSourceInfo(IKXSearchSourceInfo** info) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, info);
    *info = nullptr;
    ComPtr<IKXSearchSourceInfoBuilder> builder;
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_KXSearchSourceInfo, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&builder)));
    {
        const kx::UniqueBstr sourceType(::SysAllocString(kLocalFileSystemSourceType));
        RETURN_IF_NULL_ALLOC(sourceType.Get());
        RETURN_IF_FAILED(builder->SetSourceType(sourceType.Get()));
    }
    return builder->GetInfo(info);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::ExecuteQuery(IKXSearchConfigHolder* holder, IKXSearchQuerySink* sink,
                                                           IKXSearchQueryHandle** handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    *handle = nullptr;
    RETURN_HR_IF(E_POINTER, holder == nullptr || sink == nullptr);
    kx::CriticalSectionGuard guard(m_folders.Lock());
    ComPtr<IKXSearchSyntaxNode> root;
    RETURN_IF_FAILED(GetSyntaxTreeFromHolder(holder, &root));
    return CreateHandleLocked(root.Get(), sink, handle);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::ExecuteSyntaxTree(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                                                                IKXSearchQueryHandle** handle) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, handle);
    *handle = nullptr;
    RETURN_HR_IF(E_POINTER, root == nullptr || sink == nullptr);
    kx::CriticalSectionGuard guard(m_folders.Lock());
    return CreateHandleLocked(root, sink, handle);
}

HRESULT CKXSearchPluginFileSystemSource::CreateHandleLocked(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                                                            IKXSearchQueryHandle** handle) noexcept
{
    ComPtr<CKXSearchPluginFileSystemHandle> created;
    RETURN_IF_FAILED(CreateQueryHandle(root, sink, m_folders, &created));
    RETURN_HR_IF_NULL(E_POINTER, created.Get());
    return created->QueryInterface(IID_PPV_ARGS(handle));
}

STDMETHODIMP CKXSearchPluginFileSystemSource::AddFolder(BSTR path, long flags) noexcept
{
    return m_folders.AddFolder(path, flags);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::GetFolderCount(long* count) noexcept
{
    return m_folders.GetFolderCount(count);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::GetFolderPath(long index, BSTR* path) noexcept
{
    return m_folders.GetFolderPath(index, path);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::GetFolderFlags(long index, long* flags) noexcept
{
    return m_folders.GetFolderFlags(index, flags);
}

STDMETHODIMP CKXSearchPluginFileSystemSource::RemoveFolder(long index) noexcept
{
    return m_folders.RemoveFolder(index);
}
