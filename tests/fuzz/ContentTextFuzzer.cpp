// The text extraction on any bytes: the first byte picks the file name (so
// every format is reached) and the second the cap. The text never exceeds
// the cap, holds no control character, no lone surrogate and no doubled or
// edge space, and is the same whether the bytes come whole or in small reads;
// the whole file's reading (document packages included) keeps the same rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include "FuzzText.h"
#include "host/content/ContentExtractor.h"
#include "host/content/FileText.h"

namespace {

constexpr const char* kNames[] = {"a.txt", "a.md", "a.html", "a.rtf", "README", "page.xhtml"};

struct Result
{
    KXString text;
    bool cut;
    ContentFormat format;
};

Result Extract(const KXString& name, const uint8_t* data, size_t size, size_t cap, size_t readSize)
{
    ContentExtractor extractor(name, cap);
    for (size_t offset = 0; offset < size && extractor.WantsMore(); offset += readSize)
        extractor.Feed(data + offset, std::min(readSize, size - offset));
    extractor.Finish();
    return Result{extractor.TakeText(), extractor.Cut(), extractor.Format()};
}

void CheckText(const KXString& text, size_t cap)
{
    FUZZ_CHECK(text.size() <= cap);
    if (text.empty()) return;
    FUZZ_CHECK(text.front() != ' ' && text.back() != ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        const KXCHAR unit = text[i];
        FUZZ_CHECK(unit >= 0x20 && !(unit >= 0x7F && unit < 0xA0));
        if (unit == ' ') FUZZ_CHECK(text[i + 1] != ' ');
        if (unit >= 0xD800 && unit < 0xDC00) {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000);
            ++i;
            continue;
        }
        FUZZ_CHECK(!(unit >= 0xDC00 && unit < 0xE000));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const KXString fileName(name, name + std::char_traits<char>::length(name));
    const size_t cap = data[1] < 128 ? data[1] : 1 << 16;
    data += 2;
    size -= 2;

    const Result whole = Extract(fileName, data, size, cap, size + 1);
    CheckText(whole.text, cap);
    for (const size_t readSize : {size_t{1}, size_t{5}}) {
        const Result split = Extract(fileName, data, size, cap, readSize);
        FUZZ_CHECK(split.text == whole.text);
        FUZZ_CHECK(split.cut == whole.cut);
        FUZZ_CHECK(split.format == whole.format);
    }
    MemoryByteSource source(data, size);
    const FileText file = ExtractFileText(source, fileName, cap);
    CheckText(file.text, cap);
    if (!file.hasText) FUZZ_CHECK(file.text.empty());
    return 0;
}
