// TProtection: the reference-counted base of every object that transforms or
// digests data (ciphers, hashes, the keyed MAC). It links to one further
// protection object (its chain), carries the set of actions it may perform,
// and offers the coding steps that the generic coding operations drive.
//
// Lifetime. A new object has a reference count of 0. Holders reference it
// through Ref<T> (or AddRef/Release); the last Release destroys it. An object
// nobody references is destroyed with Free(), which refuses ("Invalid pointer
// operation", EInvalidPointer) while the count is not 0 and leaves the object
// alive. The destructor is protected: `delete` is never the way out.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/Exception.h"

namespace ssaver {

class TStream;

enum ProtectionAction : std::uint8_t {
  actEncode = 0,    // reversible transformation (a cipher encrypts)
  actDecode = 1,    // the inverse of actEncode
  actScramble = 2,  // irreversible transformation
  actCalc = 3,      // computation only; the data is not written back
  actWipe = 4,      // irreversible overwrite from fresh random state
};

// A set of actions, bit n for action n.
using ProtectionActions = std::uint8_t;
constexpr ProtectionActions ActionBit(ProtectionAction action) {
  return static_cast<ProtectionActions>(1u << action);
}
inline constexpr ProtectionActions kAllActions = 0x1F;

inline constexpr const char* kCircularProtection =
    "Circular Protection detected, Protection Object is invalid.";

class EProtection : public Exception {
  using Exception::Exception;
};

class TProtection {
 public:
  explicit TProtection(TProtection* chain = nullptr);
  TProtection(const TProtection&) = delete;
  TProtection& operator=(const TProtection&) = delete;

  // AddRef/Release of none do nothing and give 0.
  static std::int32_t AddRef(TProtection* object) noexcept;
  static std::int32_t Release(TProtection* object);
  std::int32_t RefCount() const noexcept { return refCount_.load(std::memory_order_acquire); }

  // Destroys an object that nobody references; EInvalidPointer otherwise.
  void Free();

  TProtection* Chain() const noexcept { return chain_; }
  // Replaces the chained object: circularity test, reference the new, then
  // release the old. EProtection for a ring; nothing changes then.
  void SetChain(TProtection* chain);

  ProtectionActions AllowedActions() const noexcept { return allowedActions_; }
  void SetAllowedActions(ProtectionActions actions) noexcept { allowedActions_ = actions; }
  bool Allows(ProtectionAction action) const noexcept {
    return (allowedActions_ & ActionBit(action)) != 0;
  }

  // The name of the object's own class, for messages ("TCipher_Blowfish").
  virtual const char* ClassName() const noexcept { return "TProtection"; }

  // Coding hooks: the base passes each call on to the chained object.
  virtual void BeginCoding(ProtectionAction action);
  virtual void EndCoding(ProtectionAction action);
  // Codes size bytes in place: the chained object codes them first and this
  // object after it, except in decoding, which undoes the two in the
  // opposite order: this object first, the chained one last.
  void CodeBlock(void* buffer, std::int32_t size, ProtectionAction action);
  // BeginCoding, pass(), then EndCoding, also when the pass fails.
  template <class Pass>
  void CodingPass(ProtectionAction action, Pass&& pass) {
    BeginCoding(action);
    try {
      pass();
    } catch (...) {
      EndCoding(action);
      throw;
    }
    EndCoding(action);
  }

  // Told by a hash chained to this object: a digest began (digest holds its
  // starting state) or ended (digest holds the final digest). Both may write
  // into digest. The base does nothing at the start and codes the final
  // digest in place with actScramble at the end.
  virtual void DigestStarted(TProtection& hash, std::span<std::uint8_t> digest);
  virtual void DigestFinished(TProtection& hash, std::span<std::uint8_t> digest);

  // Generic coding passes over a stream, a file, a text or a buffer. The
  // file and text passes run through ProcessStream, so a descendant that
  // replaces it changes them too.
  virtual void ProcessStream(TStream* source, TStream* dest, std::int32_t size,
                             ProtectionAction action);
  void ProcessFile(const std::string& source, const std::string& dest, ProtectionAction action);
  std::string ProcessText(const std::string& text, ProtectionAction action,
                          std::int32_t formatNumber);
  std::int32_t ProcessBuffer(void* buffer, std::int32_t size, ProtectionAction action);

 protected:
  // Releases the chained object. Reached only through Release or Free.
  virtual ~TProtection();

  // This object's own part of CodeBlock; the base codes nothing.
  virtual void CodeOwnBlock(void* buffer, std::int32_t size, ProtectionAction action);

 private:
  std::atomic<std::int32_t> refCount_{0};
  TProtection* chain_ = nullptr;
  ProtectionActions allowedActions_ = kAllActions;
};

// An intrusive counted reference: holds one reference for its lifetime.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : object_(object) { TProtection::AddRef(object_); }  // NOLINT: implicit by design
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { TProtection::Release(object_); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Creates an object and hands out the first reference to it.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace ssaver
