// Blowfish's initial P-array and S-boxes (the hexadecimal digits of pi),
// generated into BlowfishTables.cpp by scripts/gen-blowfish-tables.py.
#pragma once

#include <cstdint>

namespace ssaver {

extern const std::uint32_t kBlowfishInitialP[18];
extern const std::uint32_t kBlowfishInitialS[4][256];

}  // namespace ssaver
