#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/stable_pool.h"

namespace {

struct counted {
    static inline int alive = 0;
    int value = 7;
    std::string text = "made";
    counted() { ++alive; }
    ~counted() { --alive; }
};

}  // namespace

// Records keep their addresses across blocks, come built by their
// constructor, and exactly the records added are destroyed with the pool.
TEST(stable_pool, records_stay_put_and_only_made_ones_are_destroyed) {
    {
        stable_pool<counted, 4> pool;
        std::vector<counted*> made;
        for (int i = 0; i < 10; ++i) {
            counted& record = pool.add();
            EXPECT_EQ(record.value, 7);
            EXPECT_EQ(record.text, "made");
            record.value = i;
            made.push_back(&record);
        }
        EXPECT_EQ(pool.size(), 10u);
        EXPECT_EQ(counted::alive, 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(&pool[i], made[i]);
            EXPECT_EQ(pool[i].value, i);
        }
    }
    EXPECT_EQ(counted::alive, 0);
}
