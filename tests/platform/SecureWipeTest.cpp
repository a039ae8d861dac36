#include <gtest/gtest.h>

#include "platform/SecureWipe.h"

namespace ssaver {
namespace {

TEST(SecureWipe, ThreePassWipeEndsInZerosAndSecretStringEmpties) {
  unsigned char buf[5] = {1, 2, 3, 4, 5};
  WipeSecretBytes(buf, sizeof buf);
  for (unsigned char b : buf) EXPECT_EQ(b, 0);

  SecretString s(std::string("password"));
  SecretString moved(std::move(s));
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(moved.str(), "password");
  moved.Wipe();
  EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace ssaver
