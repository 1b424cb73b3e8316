#include <gtest/gtest.h>

#include <string>

#include "store/message.h"

namespace {

// Texts shorter than, as long as, and longer than the formatting buffer on
// the stack all come out whole.
TEST(str_printf, texts_of_every_length_come_out_whole) {
    for (size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 5000u}) {
        std::string text(length, 'x');
        if (length > 0) text.back() = 'y';
        EXPECT_EQ(text, str_printf("%s", text.c_str())) << length;
        EXPECT_EQ("<" + text + ">7", str_printf("<%s>%d", text.c_str(), 7)) << length;
    }
    EXPECT_EQ("0A/00FF", str_printf("%02X/%04X", 10u, 255u));
}

}  // namespace
