#include <gtest/gtest.h>

#include <memory>

#include "stage/signal.h"

namespace {

TEST(Connections, EndWithTheirOwnerAndForgetSignalsThatWent) {
    stage::Signal<> kept;
    int heard = 0;
    {
        stage::Connections owner;
        owner.add(kept.connect([&] { ++heard; }));
        for (int i = 0; i < 3; ++i) {
            auto gone = std::make_unique<stage::Signal<>>();
            owner.add(gone->connect([&] { ++heard; }));
        }
        // Each add dropped the handle of the signal destroyed before it; the last is dropped next time.
        EXPECT_EQ(owner.size(), 2U);
        kept.notify();
        EXPECT_EQ(heard, 1);
    }
    kept.notify();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(kept.empty());
}

}  // namespace
