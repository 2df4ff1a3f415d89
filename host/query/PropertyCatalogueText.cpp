#include "PropertyCatalogueText.h"
#include <algorithm>
#include <vector>
#include "AsciiText.h"
#include "PropertyCatalogue.h"

namespace {

constexpr size_t ColumnCount = 6;
using Row = std::vector<KXString>;

Row HeadingRow()
{
    return {FromAscii("ALIASES"), FromAscii("KEY"),     FromAscii("TYPE"),
            FromAscii("UNIT"),    FromAscii("EXAMPLE"), FromAscii("DESCRIPTION")};
}

Row EntryRow(const PropertyEntry& entry)
{
    return {PropertyAliasList(entry),
            FromAscii(entry.key),
            FromAscii(PropertyKindName(entry.kind)),
            FromAscii(*entry.unit == '\0' ? "-" : entry.unit),
            FromAscii(entry.example),
            FromAscii(entry.description)};
}

} // namespace

KXString RenderPropertyCatalogue()
{
    std::vector<Row> rows{HeadingRow()};
    for (const PropertyEntry& entry : PropertyCatalogue()) rows.push_back(EntryRow(entry));
    size_t widths[ColumnCount] = {};
    for (const Row& row : rows) {
        for (size_t column = 0; column < ColumnCount; ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    KXString text;
    for (const Row& row : rows) {
        for (size_t column = 0; column + 1 < ColumnCount; ++column) {
            text += row[column] + KXString(widths[column] - row[column].size() + 2, KXCHAR(' '));
        }
        text += row[ColumnCount - 1] + FromAscii("\n");
    }
    return text;
}
