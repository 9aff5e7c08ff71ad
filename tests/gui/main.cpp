// Window tests: GTK is initialised only when tests actually run, so that test discovery
// works without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
