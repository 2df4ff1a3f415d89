#include "MetaDataPropertyRecord.h"
#include "host/values/HostValues.h"

HRESULT MakeMetaDataPropertyValue(const MetaDataPropertyRecord& record, IKXValue** value) noexcept
{
    switch (record.kind) {
    case MetaDataPropertyRecord::Kind::String: return MakeHostStringValue(record.text.c_str(), value);
    case MetaDataPropertyRecord::Kind::Long: return MakeHostLongValue(static_cast<long>(record.number), value);
    case MetaDataPropertyRecord::Kind::Int64: return MakeHostInt64Value(record.number, value);
    case MetaDataPropertyRecord::Kind::DateTime: return MakeHostDateTimeValue(record.number, value);
    case MetaDataPropertyRecord::Kind::Double: return MakeHostDoubleValue(record.decimal, value);
    }
    return E_UNEXPECTED;
}
