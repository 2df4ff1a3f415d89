// The plug-in's one creatable class: keeps the folder list and hands out a
// query handle, with its own copy of the list, for every query.
#pragma once
#include <windows.h>
#include "KXSearchPluginFileSystemSettings.h"
#include "KXSearchQuery.h"
#include "KXSearchSyntax.h"
#include "FolderList.h"
#include "PluginRegistrarBase.h"

class CKXSearchPluginFileSystemSource
    : public CPluginRegistrarBase<CKXSearchPluginFileSystemSource, &CLSID_KXSearchPluginFileSystemSource,
                                  CComMultiThreadModel>,
      public IKXSearchQuerySource,
      public IKXSearchQuerySourceDeprecated,
      public IKXSearchPluginFileSystemSettings
{
public:
    BEGIN_COM_MAP(CKXSearchPluginFileSystemSource)
        COM_INTERFACE_ENTRY(IKXSearchQuerySource)
        COM_INTERFACE_ENTRY(IKXSearchPluginFileSystemSettings)
        COM_INTERFACE_ENTRY(IKXSearchQuerySourceDeprecated)
    END_COM_MAP()

    // The settings lock must exist before the object is handed out.
    HRESULT FinalConstruct() noexcept { return m_folders.Init(); }

    // IKXSearchQuerySource
    STDMETHOD(GetSourceInfo)(IKXSearchSourceInfo** info) noexcept override;
    STDMETHOD(ExecuteQuery)(IKXSearchConfigHolder* holder, IKXSearchQuerySink* sink,
                            IKXSearchQueryHandle** handle) noexcept override;

    // IKXSearchQuerySourceDeprecated
    STDMETHOD(ExecuteSyntaxTree)(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                                 IKXSearchQueryHandle** handle) noexcept override;

    // IKXSearchPluginFileSystemSettings
    STDMETHOD(AddFolder)(BSTR path, long flags) noexcept override;
    STDMETHOD(GetFolderCount)(long* count) noexcept override;
    STDMETHOD(GetFolderPath)(long index, BSTR* path) noexcept override;
    STDMETHOD(GetFolderFlags)(long index, long* flags) noexcept override;
    STDMETHOD(RemoveFolder)(long index) noexcept override;

private:
    // Caller holds the settings lock, so the handle copies a list no one is changing.
    HRESULT CreateHandleLocked(IKXSearchSyntaxNode* root, IKXSearchQuerySink* sink,
                               IKXSearchQueryHandle** handle) noexcept;

    FolderList m_folders;
};
