/*
 * Checks that a named instance lock admits one holder per name at a time, and that the name comes
 * free when the holder's optional is reset or, on Linux, when the holding process is killed. The
 * fixture sets XDG_RUNTIME_DIR before each test and clears it after.
 */
#include "platform/InstanceLock.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// On Linux the lock files go to a runtime folder of the test's own; Windows keeps its named
// mutexes in the session, where the system ends them with their holder.
class InstanceLockTest : public ::testing::Test {
#ifndef _WIN32
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    TempFolder folder;
#endif
};

} // namespace

TEST_F(InstanceLockTest, OnlyOneHolderAtATime)
{
    auto first = platform::InstanceLock::TryAcquire("imagesaver-test");
    ASSERT_TRUE(first.has_value());
    // While the first lock is held, the same process cannot take the same name again, but a
    // different name is granted.
    EXPECT_FALSE(platform::InstanceLock::TryAcquire("imagesaver-test").has_value());
    EXPECT_TRUE(platform::InstanceLock::TryAcquire("another-name").has_value());
    // Resetting the optional destroys the lock, which hands the name back.
    first.reset();
    EXPECT_TRUE(platform::InstanceLock::TryAcquire("imagesaver-test").has_value());
}

#ifndef _WIN32
TEST_F(InstanceLockTest, AKilledHolderReleasesTheLock)
{
    int ready[2];
    // The pipe makes the parent wait until the child has tried the lock, so the parent's own
    // attempt cannot race ahead of the child's.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports '1' or '0' and then pauses until it is killed, so it never releases the
    // lock on its own; _exit skips destructors.
    if (child == 0) {
        const auto lock = platform::InstanceLock::TryAcquire("imagesaver-test");
        const char held = lock ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, '1');
    EXPECT_FALSE(platform::InstanceLock::TryAcquire("imagesaver-test").has_value());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The killed child ran no destructor, so success here shows the system freed the lock with the
    // reaped process.
    EXPECT_TRUE(platform::InstanceLock::TryAcquire("imagesaver-test").has_value());
    ::close(ready[0]);
    ::close(ready[1]);
}
#endif
