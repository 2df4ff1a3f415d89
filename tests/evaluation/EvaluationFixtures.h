// Fixtures for the evaluation tests: host classes registered in this process,
// trees made with the host's builder, a property table serving one file's
// values, and a node wrapper that logs (and can fail) every call made on a tree.
#pragma once
#include "evaluation/KXSearchASTEvaluator.h"
#include <windows.h>
#include <wrl/client.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>
#include "KXSearchSyntax.h"
#include "KXValues.h"

using Microsoft::WRL::ComPtr;
using Node = ComPtr<IKXSearchSyntaxNode>;

enum : long
{
    ComparisonKind = NodeKindComparison,
    LogicalKind = NodeKindLogical,
    LiteralKind = NodeKindLiteral,
    PropertyKind = NodeKindPropertyReference,
};

// Trees made with the host's node builder class object.
class TreeBuilder
{
public:
    TreeBuilder();
    Node Make(long kind, const wchar_t* text, std::initializer_list<Node> children = {}) const;
    Node Compare(const wchar_t* property, const wchar_t* op, const wchar_t* literal) const;
    Node Logical(const wchar_t* text, std::initializer_list<Node> children) const;

private:
    ComPtr<IClassFactory> m_factory;
};

// The text of a node (empty for none).
std::wstring TextOf(IKXSearchSyntaxNode* node);

// Every call on an observed tree, and every property callback, in order.
using CallLog = std::vector<std::wstring>;

// One file's property values; each name asked for is also logged, when a log is given.
class PropertyTable final : public EntryProperties
{
public:
    void Set(const wchar_t* name, const ComPtr<IKXValue>& value) { m_values[name] = value; }
    void FailOn(const wchar_t* name, HRESULT hr) { m_failures[name] = hr; }
    // The table, logging into log (null: none) from now on.
    PropertyTable* WithLog(CallLog* log) noexcept
    {
        m_log = log;
        return this;
    }

    HRESULT ResolvePropertyValue(BSTR name, IKXValue** value) noexcept override;
    int CallsFor(const wchar_t* name) const;
    int calls = 0;

private:
    std::map<std::wstring, ComPtr<IKXValue>> m_values;
    std::map<std::wstring, HRESULT> m_failures;
    std::map<std::wstring, int> m_callsByName;
    CallLog* m_log = nullptr;
};

// A failure injected on an observed tree: the named method of every node
// whose own text is label.
struct NodeFault
{
    std::wstring label;
    std::wstring method;
    HRESULT hr = S_OK;
};

// Wraps node (and, through GetChild, its subtree) so that each call is logged
// as "<node text>.<method>" and the fault, if any, is injected.
Node Observe(IKXSearchSyntaxNode* node, CallLog* log, const NodeFault& fault = {});

// Values made directly by the host.
ComPtr<IKXValue> StringValue(const wchar_t* text);
ComPtr<IKXValue> LongValue(long number);
ComPtr<IKXValue> Int64Value(LONGLONG number);
ComPtr<IKXValue> BooleanValue(bool flag);
ComPtr<IKXValue> DoubleValue(double number);
ComPtr<IKXValue> DateTimeValue(LONGLONG ticks);
ComPtr<IKXValue> UnsetValue(long typeCode);
