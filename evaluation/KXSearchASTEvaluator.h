// Decides whether one file satisfies a syntax tree. Everything about the file
// comes through the caller's property callback.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "KXValues.h"

// The entry under test as the evaluator sees it: its value of a property.
class EntryProperties
{
public:
    // S_OK with the value, or with none when the entry has no such value (the
    // comparison is then false); a failure when the value could not be read.
    virtual HRESULT ResolvePropertyValue(BSTR name, IKXValue** value) noexcept = 0;

protected:
    ~EntryProperties() = default;
};

class CKXSearchASTEvaluator
{
public:
    // Takes the host's value factory through its provider; without one every
    // comparison finds no literal and yields false.
    CKXSearchASTEvaluator() noexcept;
    virtual ~CKXSearchASTEvaluator();
    CKXSearchASTEvaluator(const CKXSearchASTEvaluator&) = delete;
    CKXSearchASTEvaluator& operator=(const CKXSearchASTEvaluator&) = delete;

    // Whether the entry whose values properties gives satisfies the tree at node.
    HRESULT Evaluate(IKXSearchSyntaxNode* node, EntryProperties* properties, VARIANT_BOOL* result) noexcept;

    IKXValueFactory* GetValueFactory() const noexcept { return m_valueFactory.Get(); }

private:
    Microsoft::WRL::ComPtr<IKXValueFactory> m_valueFactory;
};
