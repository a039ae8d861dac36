// A secret's bytes are zero when its memory goes back: this program's own
// operator delete, which every release of a text passes through, looks at
// the watched block through a volatile view just before freeing it. (Whether
// a plain memset would be dropped depends on what the optimiser sees of the
// release; the stores of SecureFill survive either way.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "platform/SecureWipe.h"

namespace {

const void* watched = nullptr;
std::size_t watchedSize = 0;
// What the watched block held when it was released: -1 before that, then
// the number of its bytes that were not zero.
int nonZeroWhenReleased = -1;

void Watch(const std::string& text) {
  watched = text.data();
  watchedSize = text.capacity();
  nonZeroWhenReleased = -1;
}

void LookAtRelease(void* p) noexcept {
  if (p == nullptr || p != watched) return;
  const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(p);
  int nonZero = 0;
  for (std::size_t i = 0; i < watchedSize; ++i) nonZero += bytes[i] != 0;
  nonZeroWhenReleased = nonZero;
  watched = nullptr;
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  LookAtRelease(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  LookAtRelease(p);
  std::free(p);
}

namespace ssaver {
namespace {

// Longer than any text kept inside the string object itself.
const std::string kSecret(100, 's');

TEST(SecureWipe, SecretBytesEndAsZeros) {
  unsigned char buf[5] = {1, 2, 3, 4, 5};
  WipeSecretBytes(buf, sizeof buf);
  for (unsigned char b : buf) EXPECT_EQ(b, 0);
}

TEST(SecretString, IsZeroWhenItsMemoryIsReleased) {
  {
    SecretString secret(kSecret);
    Watch(secret.str());
  }
  EXPECT_EQ(nonZeroWhenReleased, 0);
}

// A text cut short keeps its old tail in the allocation: that goes as well.
TEST(SecretString, WipesTheWholeAllocationOfAShortenedText) {
  {
    SecretString secret(kSecret);
    secret.Edit().resize(3);
    Watch(secret.str());
    ASSERT_EQ(watchedSize, kSecret.size());
  }
  EXPECT_EQ(nonZeroWhenReleased, 0);
}

TEST(SecretString, TheTextAMoveReplacesIsZeroWhenReleased) {
  {
    SecretString target(kSecret);
    SecretString source(std::string(200, 't'));
    Watch(target.str());
    target = std::move(source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.str(), std::string(200, 't'));
  }
  EXPECT_EQ(nonZeroWhenReleased, 0);
}

TEST(SecretString, AMovedFromOrWipedTextIsEmpty) {
  SecretString s(std::string("password"));
  SecretString moved(std::move(s));
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(moved.str(), "password");
  moved.Wipe();
  EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace ssaver
