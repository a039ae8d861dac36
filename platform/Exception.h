// Base exception of the whole system and the stream/pointer errors of the
// runtime layer. Every exception class of ssaver derives from Exception; its
// message is the exact text a user sees. A reason (the system's word for a
// failed call, a name) may ride along apart from the message: the library's
// messages stay as they are, and the tools print the reason after them.
#pragma once

#include <exception>
#include <string>

namespace ssaver {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, std::string reason = {})
      : message_(std::move(message)), reason_(std::move(reason)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // Why, when known: "is a directory", "No space left on device"; may be empty.
  const std::string& Reason() const noexcept { return reason_; }
  void SetReason(std::string reason) { reason_ = std::move(reason); }
  // What failed, when the message does not name it (a picture's name, escaped
  // for display); may be empty. Report lines put it before the message.
  const std::string& Subject() const noexcept { return subject_; }
  void SetSubject(std::string subject) { subject_ = std::move(subject); }

 private:
  std::string message_;
  std::string reason_;
  std::string subject_;
};

// Fixed texts of the runtime layer.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kFileOpenError = "Cannot open file %s";
inline constexpr const char* kFileCreateError = "Cannot create file %s";
inline constexpr const char* kInvalidPointer = "Invalid pointer operation";

class EStreamError : public Exception {
  using Exception::Exception;
};

// A read that delivered fewer bytes than were required.
class EReadError : public EStreamError {
 public:
  explicit EReadError(std::string reason = {})
      : EStreamError(kStreamReadError, std::move(reason)) {}
};

class EWriteError : public EStreamError {
 public:
  explicit EWriteError(std::string reason = {})
      : EStreamError(kStreamWriteError, std::move(reason)) {}
};

class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& path, std::string reason = {});
};

class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const std::string& path, std::string reason = {});
};

// The system's text for the error code of the last failed call of this
// thread ("No space left on device"); "is a directory" for a directory.
std::string LastSystemErrorText();

// Freeing an object that is still referenced.
class EInvalidPointer : public Exception {
 public:
  EInvalidPointer() : Exception(kInvalidPointer) {}
};

}  // namespace ssaver
