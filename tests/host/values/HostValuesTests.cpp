#include <gtest/gtest.h>
#include <wrl/client.h>
#include <atomic>
#include <string>
#include <thread>
#include "KXValues.h"
#include "support/UniqueResource.h"
#include "values/HostValues.h"

using Microsoft::WRL::ComPtr;

namespace {

ComPtr<IKXValueFactory> TakeValueFactory()
{
    ComPtr<IKXValueFactoryProvider> provider;
    EXPECT_EQ(S_OK, ::CoCreateInstance(CLSID_KXValueFactoryProvider, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&provider)));
    ComPtr<IKXValueFactory> factory;
    if (provider) {
        EXPECT_EQ(S_OK, provider->GetValueFactory(&factory));
    }
    return factory;
}

kx::UniqueBstr Bstr(const wchar_t* text)
{
    return kx::UniqueBstr(::SysAllocString(text));
}

std::wstring Text(IKXValue* value)
{
    kx::UniqueBstr text;
    EXPECT_EQ(S_OK, value->ToText(text.Receive()));
    return text ? std::wstring(text.Get(), ::SysStringLen(text.Get())) : L"<null>";
}

bool IsSet(IKXValue* value)
{
    VARIANT_BOOL isSet = VARIANT_FALSE;
    EXPECT_EQ(S_OK, value->IsSet(&isSet));
    return isSet != VARIANT_FALSE;
}

long TypeCode(IKXValue* value)
{
    ComPtr<IKXValueType> type;
    long code = -1;
    EXPECT_EQ(S_OK, value->GetValueType(&type));
    if (type) {
        EXPECT_EQ(S_OK, type->GetTypeCode(&code));
    }
    return code;
}

const IID* const g_typedInterfaces[] = {&IID_IKXStringValue, &IID_IKXLongValue,   &IID_IKXBooleanValue,
                                        &IID_IKXInt64Value,  &IID_IKXDoubleValue, &IID_IKXDateTimeValue};

struct TypeRow
{
    const wchar_t* name;
    long code;
    const IID* ownInterface;
};

const TypeRow g_types[] = {
    {L"KXCF.PVT.String", 0, &IID_IKXStringValue},
    {L"KXCF.PVT.Long", 1, &IID_IKXLongValue},
    {L"KXCF.PVT.Boolean", 2, &IID_IKXBooleanValue},
    {L"KXCF.PVT.Int64", 3, &IID_IKXInt64Value},
    {L"KXCF.PVT.LongPair", 4, nullptr},
    {L"KXCF.PVT.Double", 5, &IID_IKXDoubleValue},
    {L"KXCF.PVT.MultiLangString", 6, nullptr},
    {L"KXCF.PVT.DateTime", 7, &IID_IKXDateTimeValue},
    {L"KXCF.PVT.StringList", 8, nullptr},
    {L"KXCF.PVT.Dimension", 9, nullptr},
    {L"KXCF.PVT.Bytes", 10, nullptr},
};

TEST(HostValues, EveryTypeNameGivesItsTypeAndAValueAnsweringOnlyItsOwnTypedInterface)
{
    const ComPtr<IKXValueFactory> factory = TakeValueFactory();
    ASSERT_TRUE(factory);
    for (const TypeRow& row : g_types) {
        SCOPED_TRACE(testing::Message() << "type " << row.code);
        kx::UniqueBstr name = Bstr(row.name);
        ComPtr<IKXValueType> type;
        ASSERT_EQ(S_OK, factory->FindValueType(name.Get(), &type));
        kx::UniqueBstr reportedName;
        long code = -1;
        ASSERT_EQ(S_OK, type->GetTypeName(reportedName.Receive()));
        ASSERT_EQ(S_OK, type->GetTypeCode(&code));
        EXPECT_STREQ(row.name, reportedName.Get());
        EXPECT_EQ(row.code, code);

        ComPtr<IKXValue> value;
        ASSERT_EQ(S_OK, factory->CreateValue(name.Get(), &value));
        EXPECT_EQ(row.code, TypeCode(value.Get()));
        EXPECT_FALSE(IsSet(value.Get()));
        ComPtr<IUnknown> unknown;
        ComPtr<IKXValue> asValue;
        EXPECT_EQ(S_OK, value.As(&unknown));
        EXPECT_EQ(S_OK, unknown.As(&asValue));
        for (const IID* typed : g_typedInterfaces) {
            ComPtr<IUnknown> answer;
            const HRESULT hr = value->QueryInterface(*typed, reinterpret_cast<void**>(answer.GetAddressOf()));
            EXPECT_EQ(typed == row.ownInterface ? S_OK : E_NOINTERFACE, hr);
            EXPECT_EQ(typed == row.ownInterface, answer != nullptr);
        }
    }
}

TEST(HostValues, UnknownTypeNamesAreInvalidArguments)
{
    const ComPtr<IKXValueFactory> factory = TakeValueFactory();
    ASSERT_TRUE(factory);
    for (const wchar_t* text : {L"KXCF.PVT.string", L"KXCF.PVT.Unknown", L"", L"KXCF.PVT.String "}) {
        SCOPED_TRACE(testing::Message() << "name '" << text << "'");
        kx::UniqueBstr name = Bstr(text);
        IKXValue* value = reinterpret_cast<IKXValue*>(1);
        IKXValueType* type = reinterpret_cast<IKXValueType*>(1);
        EXPECT_EQ(E_INVALIDARG, factory->CreateValue(name.Get(), &value));
        EXPECT_EQ(E_INVALIDARG, factory->FindValueType(name.Get(), &type));
        EXPECT_EQ(nullptr, value);
        EXPECT_EQ(nullptr, type);
    }
    ComPtr<IKXValue> value;
    EXPECT_EQ(E_INVALIDARG, factory->CreateValue(nullptr, &value));
    EXPECT_EQ(E_POINTER, factory->CreateValue(nullptr, nullptr));
}

TEST(HostValues, DateTimeTicksAreItsOnlyMember)
{
    ComPtr<IKXValue> dateTime;
    ASSERT_EQ(S_OK, MakeHostDateTimeValue(132000000000000000LL, &dateTime));
    ComPtr<IKXDateTimeValue> typed;
    ASSERT_EQ(S_OK, dateTime.As(&typed));
    kx::UniqueBstr ticksName = Bstr(L"Ticks");

    ComPtr<IKXValue> member;
    ASSERT_EQ(S_OK, typed->GetMember(ticksName.Get(), &member));
    ComPtr<IKXInt64Value> ticks;
    ASSERT_EQ(S_OK, member.As(&ticks));
    LONGLONG read = 0;
    ASSERT_EQ(S_OK, ticks->Get(&read));
    EXPECT_EQ(132000000000000000LL, read);

    ComPtr<IKXValue> earlier;
    ASSERT_EQ(S_OK, MakeHostInt64Value(-5, &earlier));
    ASSERT_EQ(S_OK, typed->SetMember(ticksName.Get(), earlier.Get()));
    member.Reset();
    ASSERT_EQ(S_OK, typed->GetMember(ticksName.Get(), &member));
    ASSERT_EQ(S_OK, member.As(&ticks));
    ASSERT_EQ(S_OK, ticks->Get(&read));
    EXPECT_EQ(-5, read);
    EXPECT_EQ(L"-5", Text(dateTime.Get()));

    ComPtr<IKXValue> notTicks;
    ASSERT_EQ(S_OK, MakeHostLongValue(7, &notTicks));
    EXPECT_EQ(E_INVALIDARG, typed->SetMember(ticksName.Get(), notTicks.Get()));
    EXPECT_EQ(E_INVALIDARG, typed->SetMember(ticksName.Get(), nullptr));
    for (const wchar_t* other : {L"ticks", L"Year", L""}) {
        kx::UniqueBstr name = Bstr(other);
        IKXValue* none = reinterpret_cast<IKXValue*>(1);
        EXPECT_EQ(E_INVALIDARG, typed->GetMember(name.Get(), &none));
        EXPECT_EQ(nullptr, none);
        EXPECT_EQ(E_INVALIDARG, typed->SetMember(name.Get(), earlier.Get()));
    }
    EXPECT_EQ(E_INVALIDARG, typed->GetMember(nullptr, &member));
    ASSERT_EQ(S_OK, typed->GetMember(ticksName.Get(), &member));
    ASSERT_EQ(S_OK, member.As(&ticks));
    ASSERT_EQ(S_OK, ticks->Get(&read));
    EXPECT_EQ(-5, read);
}

TEST(HostValues, StringGetGivesAFreshCopyAndSetCopies)
{
    ComPtr<IKXValue> value;
    ASSERT_EQ(S_OK, MakeHostStringValue(L"night", &value));
    ComPtr<IKXStringValue> typed;
    ASSERT_EQ(S_OK, value.As(&typed));

    kx::UniqueBstr first;
    kx::UniqueBstr second;
    ASSERT_EQ(S_OK, typed->Get(first.Receive()));
    ASSERT_EQ(S_OK, typed->Get(second.Receive()));
    EXPECT_STREQ(L"night", first.Get());
    EXPECT_NE(first.Get(), second.Get());

    const wchar_t withNul[] = {L'a', L'\0', L'b'};
    kx::UniqueBstr source(::SysAllocStringLen(withNul, 3));
    ASSERT_EQ(S_OK, typed->Set(source.Get()));
    source.Get()[0] = L'z';
    kx::UniqueBstr stored;
    ASSERT_EQ(S_OK, typed->Get(stored.Receive()));
    ASSERT_EQ(3u, ::SysStringLen(stored.Get()));
    EXPECT_EQ(std::wstring(withNul, 3), std::wstring(stored.Get(), 3));

    // Short texts live in the value, long ones in a BSTR of their own; either may follow the other.
    const std::wstring texts[] = {std::wstring(200, L'x'), L"short", std::wstring(64, L'y'), std::wstring(65, L'z'),
                                  L""};
    for (const std::wstring& text : texts) {
        kx::UniqueBstr given(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
        ASSERT_EQ(S_OK, typed->Set(given.Get()));
        ASSERT_EQ(S_OK, typed->Get(stored.Receive()));
        ASSERT_NE(nullptr, stored.Get()) << text.size();
        EXPECT_EQ(text, std::wstring(stored.Get(), ::SysStringLen(stored.Get())));
    }

    ASSERT_EQ(S_OK, typed->Set(nullptr));
    ASSERT_EQ(S_OK, typed->Get(stored.Receive()));
    EXPECT_EQ(nullptr, stored.Get());
    EXPECT_TRUE(IsSet(value.Get()));
    EXPECT_EQ(L"", Text(value.Get()));
}

struct MadeValue
{
    const char* what;
    HRESULT (*make)(IKXValue**);
    long code;
    const wchar_t* text;
};

const MadeValue g_made[] = {
    {"string", [](IKXValue** v) { return MakeHostStringValue(L"Cantata", v); }, 0, L"Cantata"},
    {"long", [](IKXValue** v) { return MakeHostLongValue(-42, v); }, 1, L"-42"},
    {"boolean", [](IKXValue** v) { return MakeHostBooleanValue(true, v); }, 2, L"true"},
    {"int64", [](IKXValue** v) { return MakeHostInt64Value(9223372036854775807LL, v); }, 3, L"9223372036854775807"},
    {"double", [](IKXValue** v) { return MakeHostDoubleValue(0.1, v); }, 5, L"0.1"},
    {"double of 17 digits", [](IKXValue** v) { return MakeHostDoubleValue(0.1 + 0.2, v); }, 5, L"0.30000000000000004"},
    {"date-time", [](IKXValue** v) { return MakeHostDateTimeValue(-1, v); }, 7, L"-1"},
};

TEST(HostValues, TextCloneAndClearOfEveryMadeValue)
{
    for (const MadeValue& row : g_made) {
        SCOPED_TRACE(row.what);
        ComPtr<IKXValue> value;
        ASSERT_EQ(S_OK, row.make(&value));
        EXPECT_EQ(row.code, TypeCode(value.Get()));
        EXPECT_TRUE(IsSet(value.Get()));
        EXPECT_EQ(row.text, Text(value.Get()));

        ComPtr<IKXValue> clone;
        ASSERT_EQ(S_OK, value->Clone(&clone));
        EXPECT_NE(value.Get(), clone.Get());
        ASSERT_EQ(S_OK, value->Clear());
        EXPECT_FALSE(IsSet(value.Get()));
        EXPECT_EQ(L"", Text(value.Get()));
        EXPECT_EQ(row.code, TypeCode(clone.Get()));
        EXPECT_TRUE(IsSet(clone.Get()));
        EXPECT_EQ(row.text, Text(clone.Get()));
    }
}

TEST(HostValues, StringReadersNeverSeeATextBeingReplaced)
{
    ComPtr<IKXValue> value;
    ASSERT_EQ(S_OK, MakeHostStringValue(L"first text", &value));
    ComPtr<IKXStringValue> typed;
    ASSERT_EQ(S_OK, value.As(&typed));
    const std::wstring texts[] = {L"first text", L"a second, longer text"};
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};

    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            kx::UniqueBstr text = Bstr(texts[i % 2].c_str());
            typed->Set(text.Get());
        }
        done = true;
    });
    std::thread reader([&] {
        while (!done) {
            kx::UniqueBstr text;
            if (FAILED(typed->Get(text.Receive())) || (text.Get() != texts[0] && text.Get() != texts[1])) ++torn;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(0, torn.load());
}

} // namespace
