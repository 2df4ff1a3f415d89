#include "QueryAst.h"
#include <string>
#include "AsciiText.h"

KXString FormatQueryError(const QueryError& error)
{
    return FromAscii("position ") + FromAscii(std::to_string(error.position).c_str()) + FromAscii(": ") +
           error.message;
}
