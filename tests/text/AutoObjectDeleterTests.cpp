#include <gtest/gtest.h>
#include <vector>
#include "text/AutoObjectDeleter.h"

namespace {

struct Tracked
{
    Tracked(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {}
    ~Tracked() { deleted.push_back(id); }
    int id;
    std::vector<int>& deleted;
};

TEST(CAutoObjectDeleter, ResetDeletesOnlyAnObjectItLetsGo)
{
    std::vector<int> deleted;
    {
        CAutoObjectDeleter<Tracked> holder;
        EXPECT_EQ(nullptr, holder.Get());
        Tracked* first = new Tracked(1, deleted);
        holder.Reset(first);
        holder.Reset(first);
        EXPECT_EQ(first, holder.Get());
        EXPECT_TRUE(deleted.empty());

        holder.Reset(new Tracked(2, deleted));
        EXPECT_EQ(std::vector<int>{1}, deleted);

        holder.Reset(nullptr);
        EXPECT_EQ((std::vector<int>{1, 2}), deleted);
        holder.Reset(new Tracked(3, deleted));
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), deleted);
}

} // namespace
