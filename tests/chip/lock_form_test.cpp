#include <gtest/gtest.h>

#include "chip/isp_commands.h"
#include "chip/lock_form.h"

namespace lorvane {
namespace {

TEST(LockForms, EachClassReadsAndWritesInItsOwnForm) {
    struct Case {
        uint8_t chipClass;
        uint8_t read, write;
    } cases[] = {{2, kLockReadMega, kLockWriteMega},
                 {1, kLockReadTiny, kLockWriteTiny},
                 {3, kLockReadS51, kLockWriteS51}};
    for (const Case& c : cases) {
        LockForms f = lockFormsFor(c.chipClass);
        EXPECT_TRUE(f.known) << int(c.chipClass);
        EXPECT_EQ(f.read, c.read) << int(c.chipClass);
        EXPECT_EQ(f.write, c.write) << int(c.chipClass);
    }
}

TEST(LockForms, NoFormWithoutAUsableClass) {
    for (uint8_t chipClass : {0, 4, 254, 255}) EXPECT_FALSE(lockFormsFor(chipClass).known);
}

}  // namespace
}  // namespace lorvane
