// The platform's workers: every one runs once a call, from the threads kept between calls, from
// threads of its own when a call comes while another runs, and again after the kept ones end.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "library/platform/platform.h"

namespace {

// The times each worker ran in one call.
std::vector<int> runsOf(int count) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    platform::runWorkers(count, [&](int worker) { ++runs[std::size_t(worker)]; });
    std::vector<int> times;
    for (const auto& run : runs) times.push_back(run.load());
    return times;
}

TEST(Workers, EachRunsOnceACallAsTheKeptThreadsGrowAndAfterTheyEnd) {
    for (const int count : {1, 2, 7, 3, 64, 2}) {
        EXPECT_EQ(runsOf(count), std::vector<int>(std::size_t(count), 1)) << count << " workers";
    }
    platform::stopWorkers();
    EXPECT_EQ(runsOf(5), std::vector<int>(5, 1));
    platform::stopWorkers();
    platform::stopWorkers();  // with none kept, nothing to end
}

// A worker that splits its share again: the kept threads are busy, so the inner call starts its
// own, and both calls finish every worker.
TEST(Workers, ACallWhileAnotherRunsFinishesEveryWorkerOfBoth) {
    std::vector<std::atomic<int>> inner(4 * 3);
    std::atomic<int> outer{0};
    platform::runWorkers(4, [&](int worker) {
        ++outer;
        platform::runWorkers(3, [&](int part) { ++inner[std::size_t(worker * 3 + part)]; });
    });
    EXPECT_EQ(outer.load(), 4);
    for (const auto& run : inner) EXPECT_EQ(run.load(), 1);
}

TEST(Workers, AWorkersExceptionComesBackOnceAllHaveFinishedAndTheThreadsStayUsable) {
    std::atomic<int> finished{0};
    EXPECT_THROW(platform::runWorkers(6,
                                      [&](int worker) {
                                          if (worker == 3) throw std::runtime_error("worker 3");
                                          ++finished;
                                      }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 5);
    EXPECT_EQ(runsOf(6), std::vector<int>(6, 1));
}

}  // namespace
