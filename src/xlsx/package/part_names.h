#pragma once
// Part names inside a package.
#include <string>
#include <string_view>

namespace varnex {

// Absolute name of a relationship target: "/xl/workbook.xml" + "worksheets/sheet1.xml" gives
// "/xl/worksheets/sheet1.xml"; ".." segments never climb above the package root.
std::u16string ResolvePartTarget(std::u16string_view sourcePart, std::u16string_view target);

}  // namespace varnex
