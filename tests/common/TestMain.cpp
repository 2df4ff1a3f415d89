// Test programs are COM clients in the multithreaded apartment and carry a
// module object of their own, as any binary that builds framework objects.
#include <gtest/gtest.h>
#include "support/ScopedComApartment.h"
#include "support/com/AtlModule.h"

namespace {
CAtlModule g_testModule;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const kx::ScopedComApartment apartment;
    return RUN_ALL_TESTS();
}
