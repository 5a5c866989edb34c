// The units CONVERT knows: each a factor to its quantity's base unit, with metric and binary prefixes.
#pragma once
#include <optional>
#include <string_view>

namespace varnex {

// value in unit `from` expressed in unit `to`; nothing when either unit is unknown or they measure
// different quantities.
std::optional<double> ConvertUnits(double value, std::u16string_view from, std::u16string_view to);

}  // namespace varnex
