// Bands read on several threads at once come out as if read one after another: every band
// once, and the failure and warning of the first band in the picture's order, whichever thread
// met its own first. Where the order of two threads matters, one waits for the other.
#include "BandsAtOnce.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>

namespace {

// Bands that a test lets happen in a set order: Await(b) waits until Done(b).
class Order {
public:
    void Done(int band)
    {
        {
            std::lock_guard lock(mutex_);
            done_.insert(band);
        }
        changed_.notify_all();
    }
    void Await(int band)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_.count(band) > 0; });
    }
    std::set<int> DoneBands()
    {
        std::lock_guard lock(mutex_);
        return done_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<int> done_;
};

TEST(BandsAtOnce, EveryBandIsReadOnceOnItsThread)
{
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::multiset<int> read;
        std::set<int> made;
        const std::string warning = ReadBandsAtOnce(7, threads, [&](int thread) -> BandReader {
            made.insert(thread);
            return [&, thread](int band, std::string&) {
                EXPECT_EQ(band % std::min(threads, 7), thread);
                std::lock_guard lock(mutex);
                read.insert(band);
                return true;
            };
        });
        EXPECT_EQ(read, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(int(made.size()), std::min(threads, 7));
        EXPECT_EQ(warning, "");
    }
}

// Thread 0 reads bands 0, 2, 4; thread 1 bands 1, 3, 5. Band 1 fails or warns only once band
// 2 did: the outcome is still band 1's.
TEST(BandsAtOnce, TheFirstBandsFailureAndWarningWin)
{
    Order order;
    const auto reader = [&](int) -> BandReader {
        return [&](int band, std::string&) {
            if (band == 1)
                order.Await(2);
            if (band == 1 || band == 2) {
                order.Done(band);
                throw std::runtime_error("band " + std::to_string(band));
            }
            return true;
        };
    };
    try {
        ReadBandsAtOnce(6, 2, reader);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band 1");
    }

    Order warned;
    const std::string warning = ReadBandsAtOnce(6, 2, [&](int) -> BandReader {
        return [&](int band, std::string& text) {
            if (band == 1)
                warned.Await(4);
            if (band == 1 || band == 4)
                text = "warning " + std::to_string(band);
            warned.Done(band);
            return true;
        };
    });
    EXPECT_EQ(warning, "warning 1");
}

// After a failure no later band starts on that thread; after the taker stopped, none at all.
TEST(BandsAtOnce, NothingIsReadAfterAFailureOrAStop)
{
    std::set<int> read;
    EXPECT_THROW(ReadBandsAtOnce(6, 1, [&](int) -> BandReader {
        return [&](int band, std::string&) -> bool {
            read.insert(band);
            if (band == 2)
                throw std::runtime_error("damaged");
            return true;
        };
    }), std::runtime_error);
    EXPECT_EQ(read, (std::set<int>{0, 1, 2}));

    Order order;
    EXPECT_EQ(ReadBandsAtOnce(6, 2, [&](int) -> BandReader {
        return [&](int band, std::string&) {
            if (band == 1)
                order.Await(0);
            order.Done(band);
            return band != 1;  // the taker stops in band 1, after band 0
        };
    }), "");
    const std::set<int> done = order.DoneBands();
    EXPECT_TRUE(done.count(0) && done.count(1));
    EXPECT_FALSE(done.count(3) || done.count(5)) << "thread 1 read on after its stop";
}

// A reader that cannot be made (the file cannot be opened again) fails before any band is read.
TEST(BandsAtOnce, AReaderThatCannotBeMadeFailsTheReading)
{
    bool read = false;
    EXPECT_THROW(ReadBandsAtOnce(4, 2, [&](int thread) -> BandReader {
        if (thread == 1)
            throw std::runtime_error("cannot open");
        return [&](int, std::string&) { return read = true; };
    }), std::runtime_error);
    EXPECT_FALSE(read);
}

}  // namespace
