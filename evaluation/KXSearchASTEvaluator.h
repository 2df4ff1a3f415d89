// Decides whether one file satisfies a syntax tree. Everything about the file
// comes through the caller's property callback.
#pragma once
#include <windows.h>
#include <wrl/client.h>
#include "KXSearchSyntax.h"
#include "KXValues.h"

// The caller's property callback with its object, erased to a plain pair.
struct PropertyCallback
{
    void* object = nullptr;
    HRESULT (*resolve)(void* object, BSTR name, void* context, IKXValue** value) = nullptr;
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

    // The property callback is the caller's object plus its member function.
    template <class Caller, class Context>
    HRESULT Evaluate(IKXSearchSyntaxNode* node, Caller* caller,
                     HRESULT (Caller::*resolvePropertyValue)(BSTR, Context*, IKXValue**), Context* context,
                     VARIANT_BOOL* result) noexcept;

    HRESULT Evaluate(IKXSearchSyntaxNode* node, const PropertyCallback& callback, void* context,
                     VARIANT_BOOL* result) noexcept;

    IKXValueFactory* GetValueFactory() const noexcept { return m_valueFactory.Get(); }

private:
    Microsoft::WRL::ComPtr<IKXValueFactory> m_valueFactory;
};

namespace kx::detail {
template <class Caller, class Context>
struct MemberCallback
{
    Caller* caller;
    HRESULT (Caller::*member)(BSTR, Context*, IKXValue**);
    static HRESULT Thunk(void* self, BSTR name, void* context, IKXValue** value)
    {
        auto* bound = static_cast<MemberCallback*>(self);
        return (bound->caller->*bound->member)(name, static_cast<Context*>(context), value);
    }
};
} // namespace kx::detail

template <class Caller, class Context>
HRESULT CKXSearchASTEvaluator::Evaluate(IKXSearchSyntaxNode* node, Caller* caller,
                                        HRESULT (Caller::*resolvePropertyValue)(BSTR, Context*, IKXValue**),
                                        Context* context, VARIANT_BOOL* result) noexcept
{
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_FALSE;
    if (caller == nullptr || resolvePropertyValue == nullptr) return E_POINTER;
    kx::detail::MemberCallback<Caller, Context> bound{caller, resolvePropertyValue};
    PropertyCallback callback{&bound, &kx::detail::MemberCallback<Caller, Context>::Thunk};
    return Evaluate(node, callback, context, result);
}
