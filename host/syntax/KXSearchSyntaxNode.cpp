#include "KXSearchSyntaxNode.h"
#include <iterator>
#include <utility>
#include "support/ComException.h"
#include "support/HResult.h"
#include "values/BstrCopy.h"

using Microsoft::WRL::ComPtr;

namespace {

// While a thread drains a released subtree, the nodes destroyed on it hand their
// children to this list instead of releasing them from inside their destructor.
thread_local CKXSearchSyntaxNode::ChildList* t_pendingReleases = nullptr;

// Moves children onto the pending list; false when the list cannot grow, in
// which case the children stay where they are and are released by recursion.
bool DeferRelease(CKXSearchSyntaxNode::ChildList& children) noexcept
{
    const HRESULT moved = kx::GuardedCall([&] {
        t_pendingReleases->insert(t_pendingReleases->end(), std::make_move_iterator(children.begin()),
                                  std::make_move_iterator(children.end()));
        return S_OK;
    });
    if (FAILED(moved)) return false;
    children.clear();
    return true;
}

void DrainReleases(CKXSearchSyntaxNode::ChildList& children) noexcept
{
    CKXSearchSyntaxNode::ChildList pending;
    pending.swap(children);
    t_pendingReleases = &pending;
    while (!pending.empty()) {
        ComPtr<IKXSearchSyntaxNode> node = std::move(pending.back());
        pending.pop_back();
        node.Reset();
    }
    t_pendingReleases = nullptr;
}

} // namespace

CKXSearchSyntaxNode::~CKXSearchSyntaxNode()
{
    if (m_children.empty()) return;
    if (t_pendingReleases != nullptr) {
        DeferRelease(m_children);
        return;
    }
    DrainReleases(m_children);
}

STDMETHODIMP CKXSearchSyntaxNode::GetKind(long* kind) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, kind);
    *kind = m_kind;
    return S_OK;
}

STDMETHODIMP CKXSearchSyntaxNode::GetText(BSTR* text) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, text);
    *text = nullptr;
    return CopyBstr(m_text.Get(), text);
}

STDMETHODIMP CKXSearchSyntaxNode::GetChildCount(long* count) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = static_cast<long>(m_children.size());
    return S_OK;
}

STDMETHODIMP CKXSearchSyntaxNode::GetChild(long index, IKXSearchSyntaxNode** child) noexcept
{
    RETURN_HR_IF_NULL(E_POINTER, child);
    *child = nullptr;
    RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<size_t>(index) >= m_children.size());
    return m_children[index].CopyTo(child);
}

STDMETHODIMP CKXSearchSyntaxNode::SetKind(long kind) noexcept
{
    m_kind = kind;
    return S_OK;
}

STDMETHODIMP CKXSearchSyntaxNode::SetText(BSTR text) noexcept
{
    kx::UniqueBstr copy;
    RETURN_IF_FAILED(CopyBstr(text, copy.Receive()));
    std::swap(m_text, copy);
    return S_OK;
}

STDMETHODIMP CKXSearchSyntaxNode::AddChild(IKXSearchSyntaxNode* child) noexcept
{
    RETURN_HR_IF_NULL(E_INVALIDARG, child);
    return kx::GuardedCall([&]() -> HRESULT {
        m_children.emplace_back(child);
        return S_OK;
    });
}

HRESULT WINAPI CreateSearchSyntaxNodeBuilder(IUnknown* outer, REFIID iid, void** ppv) noexcept
{
    return CKXSearchSyntaxNode::CreateInstance(outer, iid, ppv);
}
