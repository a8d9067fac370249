#pragma once
// The optical drives the system reports: the block devices "sr0", "sr1", ...
// of the kernel's block list, and device nodes of those names.
#include <string>
#include <vector>

// "/dev/srN" for every srN in blockFolder (the kernel's /sys/block) or
// deviceFolder (/dev), in number order, each once.
std::vector<std::string> ListOpticalDrives(const std::string& blockFolder = "/sys/block",
                                           const std::string& deviceFolder = "/dev");
