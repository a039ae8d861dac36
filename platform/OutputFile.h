// Where a tool writes a result file, so that a failure never leaves a
// half-written file in place of the old one and a special file is never
// replaced by a regular one:
//  - a new path or an existing regular file: the bytes go to a hidden
//    temporary file beside it (removed again when the output is dropped
//    without Commit, or on SIGINT or SIGTERM), and Commit renames it over the
//    target in one step. An existing target keeps its permission bits and,
//    where the system allows, its owner and group; a new one gets the usual
//    mode of a new file under the umask;
//  - a symbolic link: the file it leads to is the target; the link stays;
//  - any other existing file (a device such as /dev/null, a FIFO, a
//    terminal, /dev/stdout): written in place as it is, never replaced;
//  - a directory: refused.
// A write past the process's file-size limit fails as one on a full disk
// does (on POSIX SIGXFSZ is ignored from the first output on), so the
// temporary file goes and the old file stays.
#pragma once

#include <memory>
#include <string>

#include "platform/Streams.h"

namespace ssaver {

class TRemoveOnSignal;

class TOutputFile {
 public:
  // Raises EFCreateError ("Cannot create file %s" with path, the reason
  // apart) when the output cannot be set up.
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Where the new content goes.
  TStream& Stream() noexcept { return *stream_; }
  // The hidden file it goes to until Commit; empty when written in place.
  const std::string& TemporaryPath() const noexcept { return temporaryPath_; }

  // Makes the content durable and puts it in place. executable adds the
  // execute permission for whoever may read the file (a new file: for all
  // the umask allows). Raises EFCreateError when that fails.
  void Commit(bool executable);

 private:
  // The steps each platform takes in its own way, in OutputFile_posix.cpp
  // and OutputFile_win32.cpp; the flow that chooses among them is one. Each
  // raises EFCreateError for path_ with the system's reason.
  void OpenInPlace();              // stream_ writes to path_ as it is
  std::string FollowLink() const;  // the file a link at path_ leads to
  // A new file whose path starts with prefix and ends in what no one can
  // predict, made only if nothing is there yet (so nothing planted under the
  // name is written through), and removed on an interruption.
  void CreateTemporary(const std::string& prefix);
  void MakeDurable(bool executable);  // on the disk, with its final mode
  void Replace();                     // temporaryPath_ over target_ in one step
  void RemoveTemporary() noexcept;

  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: path_ with links followed
  std::string temporaryPath_;
  std::unique_ptr<TFileStream> stream_;
  std::unique_ptr<TRemoveOnSignal> cleanup_;
  bool inPlace_ = false;
  bool existed_ = false;
  bool committed_ = false;
};

}  // namespace ssaver
