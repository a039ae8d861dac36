// TMAC: turns a hash into a keyed digest. It does nothing on its own; as the
// chained object of a hash it mixes the digest of its password (by a fresh
// object of the hash's class) into the hash's starting state at every Start,
// and lets its own chained object (if any) scramble the final digest at
// every Finish.
#pragma once

#include <string>

#include "cipher/Hash.h"
#include "protection/Protection.h"

namespace ssaver {

class TMAC : public TProtection {
 public:
  // The password is fixed for the object's life; an empty one keys nothing.
  explicit TMAC(const std::string& password, TProtection* chain = nullptr);

  const char* ClassName() const noexcept override { return "TMAC"; }

  // hash is the THash this object is chained to.
  void DigestStarted(TProtection& hash, std::span<std::uint8_t> digest) override;
  void DigestFinished(TProtection& hash, std::span<std::uint8_t> digest) override;

 protected:
  // Overwrites the password (0xAA, 0x55, 0x00) before it is freed.
  ~TMAC() override;

 private:
  std::string password_;
};

}  // namespace ssaver
