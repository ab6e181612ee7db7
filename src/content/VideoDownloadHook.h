#pragma once
// The video controller (ui) downloads through the download service of this subsystem, which
// builds on ui and so cannot be reached from there directly: the app's start-up connects them.
namespace TesselKit {

void ConnectVideoDownloads();

}  // namespace TesselKit
