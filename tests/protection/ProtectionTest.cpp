/*
 * Checks how protection objects are counted, owned and linked into chains, and how the base class
 * passes its hooks along a chain. A holder keeps one reference on the object it is chained to, so
 * destroying the holder can destroy that object too. A link that would close a ring is refused and
 * changes nothing. The lifetime tests watch flags set on destruction, while the fixture's three
 * objects write their hook calls to one shared log.
 */
#include "protection/Protection.h"

#include <gtest/gtest.h>

#include "tests/support/TestProtection.h"

namespace ssaver {
namespace {

using testing::TXorProtection;

// A new object starts without a reference, and both calls return the count after their change. The
// release that reaches 0 deletes the object, so the pointer is dead from then on.
TEST(ProtectionLifetime, CountsStartAtZeroAndLastReleaseDestroys) {
  bool destroyed = false;
  auto* object = new TXorProtection(nullptr, nullptr, "a", &destroyed);
  EXPECT_EQ(object->RefCount(), 0);
  EXPECT_EQ(object->AllowedActions(), kAllActions);
  EXPECT_EQ(TProtection::AddRef(object), 1);
  EXPECT_EQ(TProtection::AddRef(object), 2);
  EXPECT_EQ(TProtection::Release(object), 1);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(TProtection::Release(object), 0);
  EXPECT_TRUE(destroyed);
}

TEST(ProtectionLifetime, NoneGivesZero) {
  EXPECT_EQ(TProtection::AddRef(nullptr), 0);
  EXPECT_EQ(TProtection::Release(nullptr), 0);
}

TEST(ProtectionLifetime, UnreferencedObjectIsFreedDirectly) {
  bool destroyed = false;
  (new TXorProtection(nullptr, nullptr, "a", &destroyed))->Free();
  EXPECT_TRUE(destroyed);
}

TEST(ProtectionLifetime, ChainedObjectBelongsToItsHolder) {
  bool aDestroyed = false, bDestroyed = false;
  auto* a = new TXorProtection(nullptr, nullptr, "a", &aDestroyed);
  auto* b = new TXorProtection(nullptr, a, "b", &bDestroyed);
  // Being passed as the chain of b gave a its only reference.
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(b->Chain(), a);

  // Freeing a while b still holds it is refused and leaves a alive.
  try {
    a->Free();
    FAIL() << "Free of a referenced object succeeded";
  } catch (const EInvalidPointer& e) {
    EXPECT_STREQ(e.what(), "Invalid pointer operation");
  }
  EXPECT_FALSE(aDestroyed);
  EXPECT_EQ(a->RefCount(), 1);

  // Nothing references b, so it may be freed directly. Its destruction releases a, whose count
  // drops from 1 to 0.
  b->Free();
  EXPECT_TRUE(bDestroyed);
  EXPECT_TRUE(aDestroyed);
}

TEST(ProtectionLifetime, RefHoldsOneReference) {
  bool destroyed = false;
  {
    Ref<TXorProtection> first = MakeRef<TXorProtection>(nullptr, nullptr, "a", &destroyed);
    EXPECT_EQ(first->RefCount(), 1);
    Ref<TXorProtection> second = first;
    EXPECT_EQ(first->RefCount(), 2);
    // A move hands over the reference instead of adding one: the count stays at 2 and the source
    // is left empty.
    Ref<TXorProtection> moved = std::move(second);
    EXPECT_EQ(first->RefCount(), 2);
    EXPECT_FALSE(second);
  }
  EXPECT_TRUE(destroyed);
}

class ProtectionChain : public ::testing::Test {
 protected:
  void SetUp() override {
    a = MakeRef<TXorProtection>(&log, nullptr, "a");
    b = MakeRef<TXorProtection>(&log, nullptr, "b");
    c = MakeRef<TXorProtection>(&log, nullptr, "c");
  }

  // Expects the link to be refused with the holder's chain and all three counts as before. A
  // reference taken for the attempt and not given back would keep its object alive for good.
  void ExpectRingRefused(TProtection* holder, TProtection* chain) {
    TProtection* before = holder->Chain();
    const std::int32_t counts[] = {a->RefCount(), b->RefCount(), c->RefCount()};
    try {
      holder->SetChain(chain);
      FAIL() << "ring accepted";
    } catch (const EProtection& e) {
      EXPECT_STREQ(e.what(), "Circular Protection detected, Protection Object is invalid.");
    }
    EXPECT_EQ(holder->Chain(), before);
    EXPECT_EQ(a->RefCount(), counts[0]);
    EXPECT_EQ(b->RefCount(), counts[1]);
    EXPECT_EQ(c->RefCount(), counts[2]);
  }

  // Declared before the objects that write to it, so it is destroyed after them.
  std::vector<std::string> log;
  Ref<TXorProtection> a, b, c;
};

// Tries rings of one, two and three objects. The last, c to a to b to c, is found only by
// following the chain to its end, as a does not link to c directly.
TEST_F(ProtectionChain, RingsAreRefused) {
  ExpectRingRefused(a.get(), a.get());

  a->SetChain(b.get());
  ExpectRingRefused(b.get(), a.get());

  b->SetChain(c.get());
  ExpectRingRefused(c.get(), a.get());
}

TEST_F(ProtectionChain, SettingTheSameChainChangesNoCount) {
  a->SetChain(b.get());
  // One reference is the fixture's own and the other comes from a.
  EXPECT_EQ(b->RefCount(), 2);
  a->SetChain(b.get());
  EXPECT_EQ(b->RefCount(), 2);
  a->SetChain(nullptr);
  EXPECT_EQ(b->RefCount(), 1);
  EXPECT_EQ(a->Chain(), nullptr);
}

TEST(ProtectionChainOrder, NewChainReachableOnlyThroughTheOldOneSurvives) {
  // a -> b -> c, with b and c held by nothing but the chain.
  bool bDestroyed = false, cDestroyed = false;
  auto* c = new TXorProtection(nullptr, nullptr, "c", &cDestroyed);
  auto* b = new TXorProtection(nullptr, c, "b", &bDestroyed);
  Ref<TXorProtection> a = MakeRef<TXorProtection>(nullptr, b, "a");

  // The new chain must be referenced before the old one is released. Releasing b destroys it and
  // drops its reference on c, which would otherwise reach 0. In this order the count of c goes 1,
  // 2, 1.
  a->SetChain(c);
  EXPECT_TRUE(bDestroyed);
  EXPECT_FALSE(cDestroyed);
  EXPECT_EQ(a->Chain(), c);
  EXPECT_EQ(c->RefCount(), 1);
}

TEST_F(ProtectionChain, BaseHooksPassEveryCallOn) {
  // The base class on its own has no chain and does nothing.
  Ref<TProtection> base = MakeRef<TProtection>();
  unsigned char data[4] = {1, 2, 3, 4};
  base->BeginCoding(actEncode);
  base->CodeBlock(data, 4, actEncode);
  base->EndCoding(actEncode);
  EXPECT_TRUE(log.empty());

  base->SetChain(b.get());
  base->BeginCoding(actScramble);
  base->CodeBlock(data, 3, actWipe);
  base->EndCoding(actCalc);
  // The action is forwarded as given, without a check that the three calls agree: actScramble logs
  // as 2, actWipe as 4 and actCalc as 3.
  EXPECT_EQ(log, (std::vector<std::string>{"b: begin 2", "b: block 3 4", "b: end 3"}));
  EXPECT_EQ(data[0], 1 ^ 0x5A);
  // Only three bytes were passed on, so the fourth keeps its value.
  EXPECT_EQ(data[3], 4);
}

TEST_F(ProtectionChain, ChainedFailurePassesThroughUnchanged) {
  Ref<TProtection> base = MakeRef<TProtection>(b.get());
  b->failOnBlock = true;
  unsigned char data[1] = {0};
  EXPECT_THROW(base->CodeBlock(data, 1, actEncode), std::runtime_error);
}

}  // namespace
}  // namespace ssaver
