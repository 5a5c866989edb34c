// An amount of money in Thai words, as written on cheques: baht and satang (hundredths).
#pragma once
#include <cstdint>
#include <string>

namespace varnex {

// The amount rounded to satang in Thai words: the baht followed by "baht", then the satang followed by
// "satang", or "exactly" when there are none ("zero baht exactly" for 0); "minus" before a negative amount.
std::u16string BahtText(bool negative, uint64_t satang);

}  // namespace varnex
