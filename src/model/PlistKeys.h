#pragma once

// Keys of the parameter-order file, named once for the whole program.
namespace PlistKeys {
inline constexpr char ControlSurfaceParameterOrder[] = "ControlSurfaceParameterOrder";
inline constexpr char VexlanCSUnique[] = "VexlanCSUnique";
inline constexpr char VexlanCSMode[] = "VexlanCSMode";
} // namespace PlistKeys

// The parameter-order file Logic keeps per plug-in, and its siblings.
namespace PlistFiles {
inline constexpr char ParameterOrderFileName[] = "CSParameterOrder.plist";
inline constexpr char OriginalSuffix[] = "original";
inline constexpr char PreviousSuffix[] = "prev";
inline constexpr char DownloadedSuffix[] = "downloaded";
inline constexpr char ChartSuffix[] = "html";
inline constexpr char OverlaySuffix[] = "pdf";
// An entry that marks a position with no parameter.
inline constexpr char EmptyEntry[] = "-1";
} // namespace PlistFiles
