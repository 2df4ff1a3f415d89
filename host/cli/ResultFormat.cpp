#include "ResultFormat.h"
#include <cstdio>
#include "text/Utf8Sequence.h"

namespace {

void AppendUnicodeEscape(std::string* out, unsigned value)
{
    char escape[8] = {};
    std::snprintf(escape, sizeof escape, "\\u%04x", value);
    out->append(escape);
}

// One result, one line: the characters that would split it are escaped, and
// so is the escape character itself.
void AppendLongField(std::string* out, const std::string& bytes)
{
    for (const char c : bytes) {
        switch (c) {
        case '\\': out->append("\\\\"); break;
        case '\t': out->append("\\t"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        default: out->push_back(c);
        }
    }
}

} // namespace

void AppendJsonString(std::string* out, const std::string& bytes)
{
    out->push_back('"');
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceLength(reinterpret_cast<const uint8_t*>(bytes.data()) + i, bytes.size() - i);
        if (length == 0) {
            AppendUnicodeEscape(out, 0xDC00u + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const char c = bytes[i];
        if (length > 1) out->append(bytes, i, length);
        else if (c == '"') out->append("\\\"");
        else if (c == '\\') out->append("\\\\");
        else if (c == '\n') out->append("\\n");
        else if (c == '\r') out->append("\\r");
        else if (c == '\t') out->append("\\t");
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            AppendUnicodeEscape(out, static_cast<unsigned char>(c));
        else out->push_back(c);
        i += length;
    }
    out->push_back('"');
}

std::string FormatResultLine(OutputFormat format, const ResultFields& fields, bool nulTerminated)
{
    std::string line;
    switch (format) {
    case OutputFormat::Paths: line = fields.path; break;
    case OutputFormat::Long:
        AppendLongField(&line, fields.name);
        line += '\t';
        AppendLongField(&line, fields.path);
        for (const ResultValue& value : fields.values) {
            line += '\t';
            if (value.text) AppendLongField(&line, *value.text);
        }
        break;
    case OutputFormat::Json:
        line = "{\"name\":";
        AppendJsonString(&line, fields.name);
        line += ",\"path\":";
        AppendJsonString(&line, fields.path);
        for (const ResultValue& value : fields.values) {
            line += ',';
            AppendJsonString(&line, value.field);
            line += ':';
            if (!value.text) line += "null";
            else if (value.number) line += *value.number;
            else AppendJsonString(&line, *value.text);
        }
        line += '}';
        break;
    }
    line += nulTerminated ? '\0' : '\n';
    return line;
}
