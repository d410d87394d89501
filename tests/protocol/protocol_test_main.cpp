#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>

// Waits run an event loop, so a real run needs the application object;
// listing the tests (as the build does) needs nothing.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return RUN_ALL_TESTS();
    }
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
