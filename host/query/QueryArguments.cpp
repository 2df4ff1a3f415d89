#include "QueryArguments.h"

namespace {

bool NeedsQuotes(const KXString& argument) noexcept
{
    if (argument.empty()) return true;
    for (const KXCHAR unit : argument) {
        const bool space = unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n' || unit == '\f' || unit == '\v';
        if (space || unit == '"') return true;
    }
    return false;
}

} // namespace

KXString JoinQueryArguments(const std::vector<KXString>& arguments)
{
    if (arguments.size() == 1) return arguments[0];
    KXString query;
    for (const KXString& argument : arguments) {
        if (!query.empty()) query.push_back(' ');
        if (!NeedsQuotes(argument)) {
            query += argument;
            continue;
        }
        query.push_back('"');
        for (const KXCHAR unit : argument) {
            if (unit == '"' || unit == '\\') query.push_back('\\');
            query.push_back(unit);
        }
        query.push_back('"');
    }
    return query;
}
