// Base exception of the whole system and the stream/pointer errors of the
// runtime layer. Every exception class of ssaver derives from Exception; its
// message is the exact text a user sees.
#pragma once

#include <exception>
#include <string>

namespace ssaver {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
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
  EReadError() : EStreamError(kStreamReadError) {}
};

class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError(kStreamWriteError) {}
};

class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& path);
};

class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const std::string& path);
};

// Freeing an object that is still referenced.
class EInvalidPointer : public Exception {
 public:
  EInvalidPointer() : Exception(kInvalidPointer) {}
};

}  // namespace ssaver
