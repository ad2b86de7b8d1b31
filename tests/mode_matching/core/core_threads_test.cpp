// The core's state per thread: a worker of a parallel sweep works on its own copy, keeps its
// failure reports, and the sweep hands them on later as the shared core would have made them.
#include <gtest/gtest.h>

#include <thread>

#include "base/report/kav_lsi.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"

namespace zoral {
namespace {

// Checks which core mm_core() returns on a thread and where failures go while a private core is in
// force. Both tests install a local core through a scope object, then look at the shared state
// once the scope has closed. The second also depends on the lsi() flags, so it clears them before
// recording failures and again at its end.
TEST(CoreThreads, AScopeGivesThisThreadItsOwnCoreAndNoOtherThread)
{
    MM_CORE_MODULE& shared = mm_core();
    MM_CORE_MODULE worker;
    {
        const MmCoreThreadScope scope(worker);
        EXPECT_EQ(&mm_core(), &worker);
        const MM_CORE_MODULE* seen_elsewhere = nullptr;
        std::thread other([&] { seen_elsewhere = &mm_core(); });
        // join() orders the other thread's write before the read below, so the plain pointer needs
        // no lock.
        other.join();
        EXPECT_EQ(seen_elsewhere, &shared);
        {
            MM_CORE_MODULE inner;
            const MmCoreThreadScope nested(inner);
            EXPECT_EQ(&mm_core(), &inner);
        }
        EXPECT_EQ(&mm_core(), &worker);
    }
    EXPECT_EQ(&mm_core(), &shared);
}

TEST(CoreThreads, DeferredFailuresWaitAndAreReportedInTheirOrder)
{
    MM_CORE_MODULE& shared = mm_core();
    MM_CORE_MODULE worker = shared;
    worker.defer_reports = true;
    lsi().error_seen = false;
    lsi().internal_error_pending = false;
    {
        const MmCoreThreadScope scope(worker);
        int status = 0;
        mm_fail(status, "SCAT_MATRIX", "The first failure");
        EXPECT_EQ(status, 1);
        // status is already 1 here; without the reset the next check would pass even if
        // mm_fail_internal left it alone.
        status = 0;
        mm_fail_internal(status, "MODULE", "The second failure");
        EXPECT_EQ(status, 1);
    }
    EXPECT_FALSE(lsi().error_seen) << "a worker reported on its own";
    EXPECT_FALSE(lsi().internal_error_pending);
    ASSERT_EQ(worker.deferred.size(), 2u);
    EXPECT_EQ(worker.deferred[0].routine, "SCAT_MATRIX");
    EXPECT_FALSE(worker.deferred[0].internal);
    EXPECT_TRUE(worker.deferred[1].internal);
    EXPECT_EQ(worker.MM_MESSAGE, "The second failure");

    // Emptied so that the text checked below must come from the replay; finding the second message
    // there shows it was handed on last.
    shared.MM_MESSAGE.clear();
    mm_report_deferred(worker.deferred, shared);
    EXPECT_TRUE(worker.deferred.empty());
    EXPECT_TRUE(lsi().error_seen);
    EXPECT_EQ(shared.MM_MESSAGE, "The second failure");
    lsi().error_seen = false;
    lsi().internal_error_pending = false;
}

}  // namespace
}  // namespace zoral
