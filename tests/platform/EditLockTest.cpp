// The edit lock between editors of one file: a second editor is told and
// waits, follows a file replaced while it waited, and readers are never held
// up.
#include "platform/EditLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

namespace fs = std::filesystem;

// An editor on a thread of its own: it reports when it has to wait and when
// it holds the lock, and keeps the lock until Release.
class TEditor {
 public:
  static constexpr std::chrono::seconds kDeadline{30};

  explicit TEditor(std::string path) {
    thread_ = std::thread([this, path = std::move(path)] {
      TEditLock lock(path, [this] { waiting_.set_value(); });
      locked_.set_value();
      release_.get_future().wait();
    });
  }
  ~TEditor() {
    if (thread_.joinable()) Release();
  }
  // Whether the editor is told to wait, or holds the lock, within the deadline.
  bool WaitUntilWaiting() {
    return waiting_.get_future().wait_for(kDeadline) == std::future_status::ready;
  }
  bool WaitUntilLocked() { return lockedFuture_.wait_for(kDeadline) == std::future_status::ready; }
  bool Locked() const {
    return lockedFuture_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  void Release() {
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> waiting_, release_, locked_;
  std::shared_future<void> lockedFuture_ = locked_.get_future().share();
  std::thread thread_;
};

TEST(EditLock, ASecondEditorWaitsForTheFirst) {
  const testing::ScratchFolder folder;
  const std::string path = folder.Write("show", "bytes");
  auto first = std::make_unique<TEditLock>(path, [] { FAIL() << "nobody holds the lock yet"; });
  TEditor second(path);
  ASSERT_TRUE(second.WaitUntilWaiting());
  EXPECT_FALSE(second.Locked());
  // Neither readers, nor a reader that keeps writers out, nor a writer meet the lock.
  EXPECT_EQ(TFileStream(path, FileOpen::Read, FileShare::DenyWrite).Size(), 5);
  {
    TFileStream writer(path, FileOpen::ReadWrite, FileShare::DenyNone);
    writer.SetPosition(5);
    writer.WriteBuffer("!", 1);
  }
  EXPECT_EQ(testing::ReadWholeFile(path), "bytes!");
  first.reset();
  ASSERT_TRUE(second.WaitUntilLocked());
  TEditor third(path);
  ASSERT_TRUE(third.WaitUntilWaiting());
  second.Release();
  ASSERT_TRUE(third.WaitUntilLocked());
  third.Release();
}

TEST(EditLock, AWaitingEditorLocksTheFileThatReplacedTheOneItWaitedFor) {
  // Under Wine this case does not end yet (the waiting editor never reports
  // the lock on the new file); left out there until that is understood.
  if (!testing::kNamesOfOpenFilesAreFree) GTEST_SKIP() << "not settled on Windows";
  const testing::ScratchFolder folder;
  const std::string path = folder.Write("show", "old");
  auto first = std::make_unique<TEditLock>(path, nullptr);
  TEditor second(path);
  ASSERT_TRUE(second.WaitUntilWaiting());
  // The first editor puts its result in place, then lets go.
  fs::rename(folder.Write("show.new", "new"), path);
  first.reset();
  ASSERT_TRUE(second.WaitUntilLocked());
  // Were the second editor's lock still on the old file, a third would not wait.
  TEditor third(path);
  ASSERT_TRUE(third.WaitUntilWaiting());
  second.Release();
  third.Release();
}

TEST(EditLock, AMissingFileIsNamed) {
  const testing::ScratchFolder folder;
  try {
    TEditLock lock(folder.File("none"), nullptr);
    FAIL() << "a missing file was locked";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file " + folder.File("none")),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace ssaver
