// Case folding on any UTF-16 text: folding twice changes nothing, the folding
// is at most twice as long, and folding into a buffer of any capacity stays
// inside it and leaves a NUL-terminated prefix of the whole folding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include "FuzzText.h"
#include "text/CaseFolding.h"

namespace {

// Source and destination live in heap blocks of exactly their size, so that
// AddressSanitizer sees any access past either end.
void CheckFoldIntoBuffer(const KXString& source, const KXString& folded, int32_t capacity)
{
    std::unique_ptr<KXCHAR[]> exactSource(new KXCHAR[source.size()]);
    std::copy(source.begin(), source.end(), exactSource.get());
    std::unique_ptr<KXCHAR[]> destination(new KXCHAR[static_cast<size_t>(std::max(capacity, 1))]);

    const bool complete = FoldCaseToBuffer(exactSource.get(), static_cast<int32_t>(source.size()), destination.get(),
                                           capacity, ModuleCaseFoldingMapping());
    if (capacity < 1) {
        FUZZ_CHECK(!complete);
        return;
    }
    const KXCHAR* end = std::find(destination.get(), destination.get() + capacity, KXCHAR(0));
    FUZZ_CHECK(end < destination.get() + capacity);
    const KXString written(destination.get(), static_cast<size_t>(end - destination.get()));
    FUZZ_CHECK(folded.compare(0, written.size(), written) == 0);
    // Whole when the folding and its NUL fit, and only then.
    FUZZ_CHECK(complete == (folded.size() < static_cast<size_t>(capacity)));
    if (complete) FUZZ_CHECK(written == folded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KXString source = FuzzInputText(data, size);
    // A NUL ends what FoldCase folds; the buffer checks compare up to the first one.
    source.erase(std::find(source.begin(), source.end(), KXCHAR(0)), source.end());

    KXString folded;
    FUZZ_CHECK(FoldCase(source, folded));
    FUZZ_CHECK(folded.size() <= 2 * source.size());

    KXString refolded;
    FUZZ_CHECK(FoldCase(folded, refolded));
    FUZZ_CHECK(refolded == folded);

    const int32_t whole = static_cast<int32_t>(folded.size()) + 1;
    for (int32_t capacity : {0, 1, 2, whole / 2, whole - 1, whole, whole + 1})
        CheckFoldIntoBuffer(source, folded, capacity);
    return 0;
}
