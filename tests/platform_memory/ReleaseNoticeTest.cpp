// The notice owners of shared large data give before they let it go: every listener hears it
// on the thread that gives it, also when a listener gives one itself or ends another.
#include "platform/memory/ReleaseNotice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using memory::ReleaseNotice;

TEST(ReleaseNotice, EveryListenerHearsEachNoticeWhileItLives)
{
    std::string heard;
    ReleaseNotice a([&] { heard += 'a'; });
    {
        ReleaseNotice b([&] { heard += 'b'; });
        ReleaseNotice::aboutToRelease();
    }
    ReleaseNotice::aboutToRelease();
    EXPECT_EQ(heard, "aba");
}

TEST(ReleaseNotice, AListenerMayGiveANoticeAndEndOrMakeListeners)
{
    std::string heard;
    std::optional<ReleaseNotice> later;
    std::unique_ptr<ReleaseNotice> made;
    bool inner = false;
    ReleaseNotice first([&] {
        heard += '1';
        if (!inner) {
            inner = true;
            ReleaseNotice::aboutToRelease(); // what it frees tells of its own release
        }
    });
    ReleaseNotice ender([&] {
        heard += 'e';
        later.reset();
        if (!made) made = std::make_unique<ReleaseNotice>([&] { heard += 'm'; });
    });
    later.emplace([&] { heard += 'L'; });
    ReleaseNotice::aboutToRelease();
    // The inner notice reaches the first two and the one made during it, not the ended one;
    // the outer walk then goes on from where it was.
    EXPECT_EQ(heard, "11emem");
    heard.clear();
    ReleaseNotice::aboutToRelease();
    EXPECT_EQ(heard, "1em");
}

TEST(ReleaseNotice, ListenersHearItOnTheThreadThatGivesIt)
{
    std::thread::id heardOn;
    ReleaseNotice listener([&] { heardOn = std::this_thread::get_id(); });
    std::thread::id giver;
    std::thread other([&] {
        giver = std::this_thread::get_id();
        ReleaseNotice::aboutToRelease();
    });
    other.join();
    EXPECT_EQ(heardOn, giver);
    EXPECT_NE(heardOn, std::this_thread::get_id());
}

} // namespace
