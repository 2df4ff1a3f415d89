// The photo reader on any bytes, as every container: it never crashes, never
// reads past the budget or the end, and what it gives is within range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include "FuzzText.h"
#include "host/photos/PhotoContainers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (auto read :
         {&ReadJpegProperties, &ReadTiffProperties, &ReadPngProperties, &ReadWebpProperties, &ReadHeifProperties}) {
        MemoryByteSource memory(data, size);
        BudgetedByteSource source(memory, 1u << 20);
        DocumentFields fields;
        if (!read(source, fields)) continue;
        FUZZ_CHECK(fields.rating <= 5);
        FUZZ_CHECK(fields.orientation <= 8);
        FUZZ_CHECK(!fields.hasLocation || (std::fabs(fields.latitude) <= 90 && std::fabs(fields.longitude) <= 180));
    }
    return 0;
}
