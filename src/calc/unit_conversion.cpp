#include "calc/unit_conversion.h"

#include <cmath>

namespace varnex {

namespace {

enum class TQuantity : uint8_t {
    Mass,
    Distance,
    Time,
    Pressure,
    Force,
    Energy,
    Power,
    Magnetism,
    Temperature,
    Volume,
    Area,
    Speed,
    Information
};

struct TUnit {
    std::u16string_view Name;
    TQuantity Quantity;
    double Factor;  // in the quantity's base unit (for temperatures: kelvin per degree)
    bool Prefixes;  // takes metric prefixes
    int Power = 1;  // a prefix counts squared for areas, cubed for volumes
};

constexpr double kInch = 0.0254, kFoot = 0.3048, kPound = 0.45359237, kGravity = 9.80665;
constexpr double kPoundForce = kPound * kGravity, kHorsePower = 550 * kFoot * kPoundForce;
constexpr double kGallon = 231 * kInch * kInch * kInch * 1000;  // litres

using enum TQuantity;

// Base units: gram, metre, second, pascal, newton, joule, watt, tesla, kelvin, litre, square metre,
// metre per second, bit.
constexpr TUnit kUnits[] = {
    {u"g", Mass, 1, true},
    {u"sg", Mass, kPoundForce / kFoot * 1000, false},
    {u"lbm", Mass, kPound * 1000, false},
    {u"ozm", Mass, kPound * 1000 / 16, false},
    {u"grain", Mass, 0.06479891, false},
    {u"cwt", Mass, kPound * 100000, false},
    {u"shweight", Mass, kPound * 100000, false},
    {u"uk_cwt", Mass, kPound * 112000, false},
    {u"lcwt", Mass, kPound * 112000, false},
    {u"stone", Mass, kPound * 14000, false},
    {u"ton", Mass, kPound * 2000000, false},
    {u"uk_ton", Mass, kPound * 2240000, false},
    {u"LTON", Mass, kPound * 2240000, false},
    {u"m", Distance, 1, true},
    {u"mi", Distance, 1609.344, false},
    {u"Nmi", Distance, 1852, false},
    {u"in", Distance, kInch, false},
    {u"ft", Distance, kFoot, false},
    {u"yd", Distance, 0.9144, false},
    {u"ang", Distance, 1e-10, true},
    {u"ell", Distance, 1.143, false},
    {u"ly", Distance, 9460730472580800, true},
    {u"parsec", Distance, 30856775814671900, true},
    {u"pc", Distance, 30856775814671900, true},
    {u"Pica", Distance, kInch / 72, false},
    {u"Picapt", Distance, kInch / 72, false},
    {u"pica", Distance, kInch / 6, false},
    {u"survey_mi", Distance, 1609.3472186944373, false},
    {u"yr", Time, 365.25 * 86400, false},
    {u"day", Time, 86400, false},
    {u"d", Time, 86400, false},
    {u"hr", Time, 3600, false},
    {u"mn", Time, 60, false},
    {u"min", Time, 60, false},
    {u"sec", Time, 1, true},
    {u"s", Time, 1, true},
    {u"Pa", Pressure, 1, true},
    {u"p", Pressure, 1, true},
    {u"atm", Pressure, 101325, true},
    {u"at", Pressure, 101325, true},
    {u"Torr", Pressure, 101325.0 / 760, false},
    {u"psi", Pressure, kPoundForce / (kInch * kInch), false},
    {u"N", Force, 1, true},
    {u"dyn", Force, 1e-5, true},
    {u"dy", Force, 1e-5, true},
    {u"lbf", Force, kPoundForce, false},
    {u"pond", Force, kGravity / 1000, true},
    {u"J", Energy, 1, true},
    {u"e", Energy, 1e-7, true},
    {u"c", Energy, 4.184, true},
    {u"cal", Energy, 4.1868, true},
    {u"Wh", Energy, 3600, true},
    {u"wh", Energy, 3600, true},
    {u"HPh", Energy, kHorsePower * 3600, false},
    {u"hh", Energy, kHorsePower * 3600, false},
    {u"flb", Energy, kFoot* kPoundForce, false},
    {u"BTU", Energy, 1055.05585262, false},
    {u"btu", Energy, 1055.05585262, false},
    {u"W", Power, 1, true},
    {u"w", Power, 1, true},
    {u"HP", Power, kHorsePower, false},
    {u"h", Power, kHorsePower, false},
    {u"PS", Power, 75 * kGravity, false},
    {u"T", Magnetism, 1, true},
    {u"ga", Magnetism, 1e-4, true},
    {u"K", Temperature, 1, true},
    {u"kel", Temperature, 1, true},
    {u"C", Temperature, 1, false},
    {u"cel", Temperature, 1, false},
    {u"F", Temperature, 5.0 / 9, false},
    {u"fah", Temperature, 5.0 / 9, false},
    {u"Rank", Temperature, 5.0 / 9, false},
    {u"Reau", Temperature, 1.25, false},
    {u"l", Volume, 1, true},
    {u"L", Volume, 1, true},
    {u"lt", Volume, 1, true},
    {u"m3", Volume, 1000, true, 3},
    {u"tsp", Volume, kGallon / 768, false},
    {u"tspm", Volume, 0.005, false},
    {u"tbs", Volume, kGallon / 256, false},
    {u"oz", Volume, kGallon / 128, false},
    {u"cup", Volume, kGallon / 16, false},
    {u"pt", Volume, kGallon / 8, false},
    {u"us_pt", Volume, kGallon / 8, false},
    {u"uk_pt", Volume, 0.56826125, false},
    {u"qt", Volume, kGallon / 4, false},
    {u"uk_qt", Volume, 1.1365225, false},
    {u"gal", Volume, kGallon, false},
    {u"uk_gal", Volume, 4.54609, false},
    {u"ft3", Volume, kFoot* kFoot* kFoot * 1000, false},
    {u"in3", Volume, kInch* kInch* kInch * 1000, false},
    {u"yd3", Volume, 0.9144 * 0.9144 * 0.9144 * 1000, false},
    {u"m2", Area, 1, true, 2},
    {u"ha", Area, 10000, false},
    {u"ar", Area, 100, true},
    {u"ft2", Area, kFoot* kFoot, false},
    {u"in2", Area, kInch* kInch, false},
    {u"yd2", Area, 0.9144 * 0.9144, false},
    {u"mi2", Area, 1609.344 * 1609.344, false},
    {u"Nmi2", Area, 1852.0 * 1852, false},
    {u"uk_acre", Area, 4046.8564224, false},
    {u"m/s", Speed, 1, true},
    {u"m/sec", Speed, 1, true},
    {u"m/h", Speed, 1.0 / 3600, true},
    {u"m/hr", Speed, 1.0 / 3600, true},
    {u"mph", Speed, 0.44704, false},
    {u"kn", Speed, 1852.0 / 3600, false},
    {u"bit", Information, 1, true},
    {u"byte", Information, 8, true},
};

struct TPrefix {
    std::u16string_view Text;
    double Factor;
    bool Binary;
};

constexpr TPrefix kPrefixes[] = {
    {u"da", 1e1, false},   {u"Y", 1e24, false},   {u"Z", 1e21, false},   {u"E", 1e18, false},   {u"P", 1e15, false},
    {u"T", 1e12, false},   {u"G", 1e9, false},    {u"M", 1e6, false},    {u"k", 1e3, false},    {u"h", 1e2, false},
    {u"d", 1e-1, false},   {u"c", 1e-2, false},   {u"m", 1e-3, false},   {u"u", 1e-6, false},   {u"n", 1e-9, false},
    {u"p", 1e-12, false},  {u"f", 1e-15, false},  {u"a", 1e-18, false},  {u"z", 1e-21, false},  {u"y", 1e-24, false},
    {u"ki", 0x1p10, true}, {u"Mi", 0x1p20, true}, {u"Gi", 0x1p30, true}, {u"Ti", 0x1p40, true}, {u"Pi", 0x1p50, true},
    {u"Ei", 0x1p60, true}, {u"Zi", 0x1p70, true}, {u"Yi", 0x1p80, true},
};

struct TResolved {
    const TUnit* Unit = nullptr;
    double Factor = 1;  // the unit's factor with its prefix
};

const TUnit* FindUnit(std::u16string_view name)
{
    for (const TUnit& unit : kUnits)
        if (unit.Name == name) return &unit;
    return nullptr;
}

std::optional<TResolved> Resolve(std::u16string_view name)
{
    if (const TUnit* unit = FindUnit(name)) return TResolved{unit, unit->Factor};
    for (const TPrefix& prefix : kPrefixes) {
        if (!name.starts_with(prefix.Text)) continue;
        const TUnit* unit = FindUnit(name.substr(prefix.Text.size()));
        if (!unit || !unit->Prefixes) continue;
        if (prefix.Binary && unit->Quantity != Information) continue;
        return TResolved{unit, unit->Factor * std::pow(prefix.Factor, unit->Power)};
    }
    return std::nullopt;
}

// Kelvin from a temperature in the unit, and back.
double ToKelvin(double value, const TResolved& unit)
{
    const std::u16string_view name = unit.Unit->Name;
    if (name == u"C" || name == u"cel") return value + 273.15;
    if (name == u"F" || name == u"fah") return (value - 32) * 5 / 9 + 273.15;
    if (name == u"Reau") return value * 1.25 + 273.15;
    return value * unit.Factor;  // kelvin and rankine
}

double FromKelvin(double kelvin, const TResolved& unit)
{
    const std::u16string_view name = unit.Unit->Name;
    if (name == u"C" || name == u"cel") return kelvin - 273.15;
    if (name == u"F" || name == u"fah") return (kelvin - 273.15) * 9 / 5 + 32;
    if (name == u"Reau") return (kelvin - 273.15) / 1.25;
    return kelvin / unit.Factor;
}

}  // namespace

std::optional<double> ConvertUnits(double value, std::u16string_view from, std::u16string_view to)
{
    const auto source = Resolve(from), target = Resolve(to);
    if (!source || !target || source->Unit->Quantity != target->Unit->Quantity) return std::nullopt;
    if (source->Unit->Quantity == Temperature) return FromKelvin(ToKelvin(value, *source), *target);
    if (source->Factor == target->Factor) return value;
    return value * source->Factor / target->Factor;
}

}  // namespace varnex
