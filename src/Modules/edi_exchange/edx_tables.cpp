// edx_tables.cpp — the EDX name table, the variable-name stems, the result class names, the EDX
// message list and the debug switch.
#include <cstdio>
#include <iostream>

#include "base/strings/vstr.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {
namespace {

struct NameTables {
    std::array<std::string, EDX_CODE_COUNT + 1> names;  // index 0 unused (blank)
    std::array<bool, EDX_CODE_COUNT + 1> has_name{};
    std::array<std::string, EDX_CODE_COUNT + 1> stems;
};
NameTables& tables()
{
    static NameTables t;
    return t;
}

struct MessageList {
    std::vector<std::string> lines;  // room; only the first count lines are read
    int count = 0;
    bool created = false;
};
MessageList& messages()
{
    static MessageList m;
    return m;
}

std::string fit(std::string_view text, int width)
{
    std::string s(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
    s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return s;
}

}  // namespace

void EDX_INIT_NAMES()
{
    // Codes 102 and 106..118 hold no text at all: a lookup by name never yields them.
    static const std::array<const char*, EDX_CODE_COUNT> kNames = {"",
                                                                   "Unit",
                                                                   "Hz",
                                                                   "Frequency",
                                                                   "s",
                                                                   "Time",
                                                                   "X",
                                                                   "Y",
                                                                   "Z",
                                                                   "m",
                                                                   "deg",
                                                                   "Theta",
                                                                   "Phi",
                                                                   "Azimuth",
                                                                   "Elevation",
                                                                   "Alpha",
                                                                   "Epsilon",
                                                                   "Distance",
                                                                   "Distance:R",
                                                                   "Distance:Rho",
                                                                   "U",
                                                                   "V",
                                                                   "Kx",
                                                                   "Ky",
                                                                   "Kz",
                                                                   "Rad/m",
                                                                   "ScanRange",
                                                                   "ScanRange:ThetaPhi",
                                                                   "ScanRange:UV",
                                                                   "ScanRange:AzimuthElevation",
                                                                   "ScanRange:ElevationAzimuth",
                                                                   "ScanRange:XYZ",
                                                                   "ScanRange:PhiZRho",
                                                                   "ScanRange:ThetaPhiR",
                                                                   "ScanRange:AzimuthElevationR",
                                                                   "ScanRange:ElevationAzimuthR",
                                                                   "ScanRange:UVR",
                                                                   "ScanRange:Spectral",
                                                                   "BeamPointing",
                                                                   "BeamPointing:PhiZ",
                                                                   "BeamPointing:ThetaPhi",
                                                                   "BeamPointing:AzimuthElevation",
                                                                   "BeamPointing:ElevationAzimuth",
                                                                   "BeamPointing:UV",
                                                                   "BeamPointing:Spectral",
                                                                   "Unit_1",
                                                                   "Unit_2",
                                                                   "Unit_3",
                                                                   "ProjectionComponents",
                                                                   "ProjectionComponents:Cartesian",
                                                                   "ProjectionComponents:Cylindrical",
                                                                   "ProjectionComponents:Spherical",
                                                                   "ProjectionComponents:Ludwig3",
                                                                   "ProjectionComponents:Ludwig2A",
                                                                   "ProjectionComponents:Ludwig2B",
                                                                   "ProjectionComponents:Circular",
                                                                   "ProjectionComponents:Elliptical",
                                                                   "Rho",
                                                                   "R",
                                                                   "X1",
                                                                   "X2",
                                                                   "RHCP",
                                                                   "LHCP",
                                                                   "Co",
                                                                   "Cx",
                                                                   "PhaseReferencePoint",
                                                                   "PowerReference",
                                                                   "Radiated",
                                                                   "Accepted",
                                                                   "MatchedLine",
                                                                   "Available",
                                                                   "W",
                                                                   "TiltAngle",
                                                                   "EllipticityAngle",
                                                                   "ReferenceAxis",
                                                                   "EllipticalPolarizationParameters",
                                                                   "SpaceTypeAxis",
                                                                   "Wavenumber",
                                                                   "TimeDependency",
                                                                   "+j \\omega t",
                                                                   "TimeTypeAxis",
                                                                   "Space",
                                                                   "Field",
                                                                   "Field:Near",
                                                                   "Field:Far",
                                                                   "FieldComponents:E",
                                                                   "FieldComponents:H",
                                                                   "ScanRange:PhiThetaR",
                                                                   "ScanRange:PhiRhoZ",
                                                                   "ScanRange:RhoPhiZ",
                                                                   "ScanRange:ZPhiRho",
                                                                   "BeamPointing:PhiRho",
                                                                   "BeamPointing:RhoPhi",
                                                                   "BeamPointing:PhiTheta",
                                                                   "BeamPointing:ZPhi",
                                                                   "FieldComponents",
                                                                   "Field:RadiationPattern",
                                                                   "Field:Directivity",
                                                                   "Field:Gain",
                                                                   "Field:RelativeGain",
                                                                   "Field:RadiationIntensity",
                                                                   nullptr,
                                                                   "Field:RealisedGain",
                                                                   "Field:AxialRatio",
                                                                   "RelativeGainNormalisationOffset",
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr,
                                                                   "\\theta",
                                                                   "\\rho",
                                                                   "\\phi",
                                                                   "\\alpha",
                                                                   "\\epsilon",
                                                                   "x",
                                                                   "y",
                                                                   "z",
                                                                   "r",
                                                                   "x1",
                                                                   "x2",
                                                                   "Az",
                                                                   "El",
                                                                   "E_and_H"};
    NameTables& t = tables();
    for (int code = 1; code <= EDX_CODE_COUNT; ++code) {
        const char* word = kNames[static_cast<std::size_t>(code - 1)];
        t.has_name[static_cast<std::size_t>(code)] = word != nullptr;
        t.names[static_cast<std::size_t>(code)] = word ? word : "";
    }
}

void EDX_INIT_VARIABLE_NAMES()
{
    NameTables& t = tables();
    for (auto& s : t.stems)
        s.clear();
    auto set = [&t](int code, const char* stem) { t.stems[static_cast<std::size_t>(code)] = stem; };
    const std::array<std::pair<int, const char*>, 19> singles = {{{4, "Frequency"},
                                                                  {6, "Time"},
                                                                  {7, "X"},
                                                                  {8, "Y"},
                                                                  {9, "Z"},
                                                                  {12, "Theta"},
                                                                  {13, "Phi"},
                                                                  {14, "Azimuth"},
                                                                  {15, "Elevation"},
                                                                  {16, "Alpha"},
                                                                  {17, "Epsilon"},
                                                                  {19, "R"},
                                                                  {20, "Rho"},
                                                                  {21, "U"},
                                                                  {22, "V"},
                                                                  {23, "Kx"},
                                                                  {24, "Ky"},
                                                                  {25, "Kz"},
                                                                  {76, "EllipticalPolarizationParameters"}}};
    for (const auto& [code, stem] : singles)
        set(code, stem);
    for (int c = 28; c <= 31; ++c)
        set(c, "ScanRange_2D");
    for (int c = 32; c <= 38; ++c)
        set(c, "ScanRange_3D");
    for (int c = 40; c <= 45; ++c)
        set(c, "BeamPointing");
    for (int c = 50; c <= 57; ++c)
        set(c, "ProjectionComponents");
    const std::array<const char*, 8> plain = {"Rho", "R", "X1", "X2", "RHCP", "LHCP", "Co", "Cx"};
    for (int c = 58; c <= 65; ++c)
        set(c, plain[static_cast<std::size_t>(c - 58)]);
    set(66, "PhaseReference");
    set(67, "PowerNormalisation");
    set(84, "Field");
    set(85, "Field");
    set(86, "E");
    set(87, "H");
    for (int c = 88; c <= 91; ++c)
        set(c, "ScanRange_3D");
    for (int c = 92; c <= 95; ++c)
        set(c, "BeamPointing");
    const std::array<const char*, 5> quantities = {"RadiationPattern", "Directivity", "Gain", "RelativeGain",
                                                   "RadiationIntensity"};
    for (int c = 97; c <= 101; ++c)
        set(c, quantities[static_cast<std::size_t>(c - 97)]);
    set(103, "RealisedGain");
    set(104, "AxialRatio");
    set(105, "RelativeGainOffset");
}

const std::string& edx_name(int code)
{
    static const std::string blank;
    if (code < 1 || code > EDX_CODE_COUNT)
        return blank;
    return tables().names[static_cast<std::size_t>(code)];
}

bool edx_code_has_name(int code)
{
    return code >= 1 && code <= EDX_CODE_COUNT && tables().has_name[static_cast<std::size_t>(code)];
}

const std::string& edx_variable_name(int code)
{
    static const std::string blank;
    if (code < 1 || code > EDX_CODE_COUNT)
        return blank;
    return tables().stems[static_cast<std::size_t>(code)];
}

void edx_tables_clear()
{
    NameTables& t = tables();
    for (auto& s : t.names)
        s.clear();
    for (auto& s : t.stems)
        s.clear();
    t.has_name.fill(false);
}

bool& edx_debug()
{
    static bool on = false;
    return on;
}

void EDX_PUSH_MESSAGE(std::string_view text)
{
    MessageList& m = messages();
    if (!m.created) {
        m.lines.assign(10, std::string(EDX_MESSAGE_WIDTH, ' '));
        m.count = 0;
        m.created = true;
    }
    ++m.count;
    if (m.count > static_cast<int>(m.lines.size()))
        m.lines.resize(m.lines.size() + 10, std::string(EDX_MESSAGE_WIDTH, ' '));
    m.lines[static_cast<std::size_t>(m.count - 1)] = fit(text, EDX_MESSAGE_WIDTH);
    if (edx_debug())
        std::cout << text << '\n' << std::flush;
}

void EDX_ADD_MESSAGE(std::string_view text) { EDX_PUSH_MESSAGE(text); }

void EDX_POP_MESSAGE(std::string& out, int width)
{
    MessageList& m = messages();
    if (m.count <= 0) {
        out.assign(static_cast<std::size_t>(std::max(width, 0)), ' ');
        return;
    }
    std::string& top = m.lines[static_cast<std::size_t>(m.count - 1)];
    out = fit(top, width);
    top.assign(EDX_MESSAGE_WIDTH, ' ');
    --m.count;
}

void EDX_CLEAR_MESSAGES()
{
    MessageList& m = messages();
    m.count = 0;
    for (auto& line : m.lines)
        line.assign(EDX_MESSAGE_WIDTH, ' ');
}

int edx_message_count() { return messages().count; }

std::string edx_message(int line)
{
    const MessageList& m = messages();
    if (line < 1 || line > m.count)
        return std::string(EDX_MESSAGE_WIDTH, ' ');
    return m.lines[static_cast<std::size_t>(line - 1)];
}

std::string edx_last_message() { return trim_right(edx_message(messages().count)); }

std::string_view EDX_RESULT_CLASS(int number)
{
    static constexpr std::array<std::string_view, 41> kClasses = {"TimeDependency",
                                                                  "Frequency",
                                                                  "ReflectionCoefficient",
                                                                  "RadialModes",
                                                                  "AngularModes",
                                                                  "TimeTypeAxis",
                                                                  "SpaceTypeAxis",
                                                                  "SphericalMode:WaveType",
                                                                  "SphericalMode:ModalType",
                                                                  "Field:SphericalWaveExpansion",
                                                                  "SphericalModeParameters",
                                                                  "NearFieldRadius",
                                                                  "MinimumSphereRadius",
                                                                  "RadialModesTruncation",
                                                                  "AngularModesTruncation",
                                                                  "SphericalModeCoefficient",
                                                                  "HornModules",
                                                                  "ReflectionCoefficient:Modules",
                                                                  "BeamWidthLevels",
                                                                  "BeamWidth",
                                                                  "PhaseCenter",
                                                                  "Phi",
                                                                  "PolComponent",
                                                                  "PeakDirectivity",
                                                                  "PeakDirection",
                                                                  "OhmicLoss",
                                                                  "ModeSpectrum",
                                                                  "HornModes",
                                                                  "Generic",
                                                                  "PropagatingModes",
                                                                  "TransmissionCoefficient:Modules",
                                                                  "PowerReference",
                                                                  "Radiated",
                                                                  "ReflectionCoefficient:S11EH",
                                                                  "ReturnLoss",
                                                                  "Efficiency",
                                                                  "OnAxisDirectivity",
                                                                  "LevelCxMax",
                                                                  "DirectionCxMax",
                                                                  "LevelTrackLobeMax",
                                                                  "DirectionTrackLobeMax"};
    if (number < 1 || number > 41)
        return {};
    return kClasses[static_cast<std::size_t>(number - 1)];
}

}  // namespace zoral
