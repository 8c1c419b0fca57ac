#include "common/unix_front_end.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vexa {
namespace {

// The runs write a star per 100 lines and a line end after the row; the
// stream shows one counter line instead, or nothing, and passes the rest.
TEST(ProgressStream, ARowOfStarsBecomesOneCounterLine) {
    struct Case {
        bool showProgress;
        bool passText;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, "\rP: 100 lines\rP: 200 lines\r\033[Kline 7\n^ 46\nend\n"},
        {false, true, "line 7\n^ 46\nend\n"},
        {true, false, "\rP: 100 lines\rP: 200 lines\r\033[K"},
        {false, false, ""},
    };
    for (const Case& test : cases) {
        std::ostringstream target;
        {
            ProgressStream stream(target, "P", test.showProgress, test.passText);
            stream << "**\nline 7\n^ 46\nend\n";
        }
        EXPECT_EQ(target.str(), test.expected);
    }
}

TEST(ProgressStream, TheCounterIsRemovedAtTheEnd) {
    std::ostringstream target;
    {
        ProgressStream stream(target, "P", true, true);
        stream << '*';
    }
    EXPECT_EQ(target.str(), "\rP: 100 lines\r\033[K");
}

}  // namespace
}  // namespace vexa
