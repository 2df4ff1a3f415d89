#include "ResultFormat.h"
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none
// (an overlong form, a surrogate or a value above U+10FFFF counts as none).
size_t Utf8SequenceLength(const std::string& text, size_t i) noexcept
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned long value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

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
        const size_t length = Utf8SequenceLength(bytes, i);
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
