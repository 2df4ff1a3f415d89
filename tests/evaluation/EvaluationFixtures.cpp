#include "EvaluationFixtures.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include "server/HostRegistration.h"
#include "support/UniqueResource.h"
#include "support/com/ComObject.h"
#include "values/HostValues.h"

namespace {

class HostClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(S_OK, m_registration.Register()); }
    void TearDown() override { m_registration.Revoke(); }

private:
    HostClassObjectRegistration m_registration;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostClassesEnvironment);

void Check(HRESULT hr)
{
    if (FAILED(hr)) throw std::runtime_error("fixture call failed: " + std::to_string(hr));
}

kx::UniqueBstr Bstr(const wchar_t* text)
{
    return kx::UniqueBstr(text != nullptr ? ::SysAllocString(text) : nullptr);
}

// Logs the call and fails it when the fault names this node and method.
#define RETURN_FAULT(called)                                                       \
    do {                                                                           \
        const std::wstring call = (called);                                        \
        m_log->push_back(m_label + L"." + call);                                   \
        if (m_fault.label == m_label && m_fault.method == call) return m_fault.hr; \
    } while (0)

class CObservedNode : public CComObjectRootEx<CComMultiThreadModel>, public IKXSearchSyntaxNode
{
public:
    BEGIN_COM_MAP(CObservedNode)
        COM_INTERFACE_ENTRY(IKXSearchSyntaxNode)
    END_COM_MAP()
    virtual ~CObservedNode() = default;

    static Node Wrap(IKXSearchSyntaxNode* inner, CallLog* log, const NodeFault& fault)
    {
        if (inner == nullptr) return nullptr;
        ComPtr<CObservedNode> node;
        Check(MakeObject(node, inner, log, fault));
        return node;
    }

    void Initialize(IKXSearchSyntaxNode* inner, CallLog* log, const NodeFault& fault)
    {
        m_inner = inner;
        m_label = TextOf(inner);
        m_log = log;
        m_fault = fault;
    }

    STDMETHOD(GetKind)(long* kind) noexcept override
    {
        RETURN_FAULT(L"GetKind");
        return m_inner->GetKind(kind);
    }
    STDMETHOD(GetText)(BSTR* text) noexcept override
    {
        RETURN_FAULT(L"GetText");
        return m_inner->GetText(text);
    }
    STDMETHOD(GetChildCount)(long* count) noexcept override
    {
        RETURN_FAULT(L"GetChildCount");
        return m_inner->GetChildCount(count);
    }
    STDMETHOD(GetChild)(long index, IKXSearchSyntaxNode** child) noexcept override
    {
        RETURN_FAULT(L"GetChild" + std::to_wstring(index));
        Node inner;
        const HRESULT hr = m_inner->GetChild(index, &inner);
        if (FAILED(hr)) return hr;
        *child = Wrap(inner.Get(), m_log, m_fault).Detach();
        return hr;
    }

private:
    Node m_inner;
    std::wstring m_label;
    CallLog* m_log = nullptr;
    NodeFault m_fault;
};

template <class Maker, class Argument>
ComPtr<IKXValue> MadeBy(Maker make, Argument argument)
{
    ComPtr<IKXValue> value;
    Check(make(argument, &value));
    return value;
}

} // namespace

TreeBuilder::TreeBuilder()
{
    Check(::CoGetClassObject(CLSID_KXSearchSyntaxNodeBuilder, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(m_factory.GetAddressOf())));
}

Node TreeBuilder::Make(long kind, const wchar_t* text, std::initializer_list<Node> children) const
{
    ComPtr<IKXSearchSyntaxNodeBuilder> builder;
    Check(m_factory->CreateInstance(nullptr, IID_IKXSearchSyntaxNodeBuilder,
                                    reinterpret_cast<void**>(builder.GetAddressOf())));
    Check(builder->SetKind(kind));
    kx::UniqueBstr copy = Bstr(text);
    Check(builder->SetText(copy.Get()));
    for (const Node& child : children) Check(builder->AddChild(child.Get()));
    Node node;
    Check(builder.As(&node));
    return node;
}

Node TreeBuilder::Compare(const wchar_t* property, const wchar_t* op, const wchar_t* literal) const
{
    return Make(ComparisonKind, op, {Make(PropertyKind, property), Make(LiteralKind, literal)});
}

Node TreeBuilder::Logical(const wchar_t* text, std::initializer_list<Node> children) const
{
    return Make(LogicalKind, text, children);
}

std::wstring TextOf(IKXSearchSyntaxNode* node)
{
    kx::UniqueBstr text;
    Check(node->GetText(text.Receive()));
    return text ? std::wstring(text.Get()) : std::wstring();
}

HRESULT PropertyTable::ResolvePropertyValue(BSTR name, IKXValue** value) noexcept
{
    ++calls;
    ++m_callsByName[name];
    if (m_log != nullptr) m_log->push_back(std::wstring(L"resolve ") + name);
    *value = nullptr;
    const auto failure = m_failures.find(name);
    if (failure != m_failures.end()) return failure->second;
    const auto found = m_values.find(name);
    if (found != m_values.end()) found->second.CopyTo(value);
    return S_OK;
}

int PropertyTable::CallsFor(const wchar_t* name) const
{
    const auto found = m_callsByName.find(name);
    return found == m_callsByName.end() ? 0 : found->second;
}

Node Observe(IKXSearchSyntaxNode* node, CallLog* log, const NodeFault& fault)
{
    return CObservedNode::Wrap(node, log, fault);
}

ComPtr<IKXValue> StringValue(const wchar_t* text)
{
    return MadeBy(MakeHostStringValue, text);
}
ComPtr<IKXValue> LongValue(long number)
{
    return MadeBy(MakeHostLongValue, number);
}
ComPtr<IKXValue> Int64Value(LONGLONG number)
{
    return MadeBy(MakeHostInt64Value, number);
}
ComPtr<IKXValue> BooleanValue(bool flag)
{
    return MadeBy(MakeHostBooleanValue, flag);
}
ComPtr<IKXValue> DoubleValue(double number)
{
    return MadeBy(MakeHostDoubleValue, number);
}
ComPtr<IKXValue> DateTimeValue(LONGLONG ticks)
{
    return MadeBy(MakeHostDateTimeValue, ticks);
}
ComPtr<IKXValue> UnsetValue(long typeCode)
{
    return MadeBy(CreateHostValue, typeCode);
}
