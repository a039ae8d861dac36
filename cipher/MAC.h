// TMAC: turns a hash into a keyed digest. It does nothing on its own; as the
// chained object of a hash it mixes the digest of its password into the
// hash's starting state at every Start, and lets its own chained object (if
// any) scramble the final digest at every Finish.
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

  // Called by a hash chained to this object once its Start has set the
  // initial values, and once its Finish has made the digest final.
  virtual void HashStarted(THash& hash);
  virtual void HashFinished(THash& hash);

 protected:
  // Overwrites the password (0xAA, 0x55, 0x00) before it is freed.
  ~TMAC() override;

 private:
  std::string password_;
};

}  // namespace ssaver
