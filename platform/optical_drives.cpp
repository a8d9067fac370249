// Listing the optical drives by their kernel names.
#include "platform/optical_drives.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The number of a name "sr" followed by digits only, or -1.
long DriveNumber(const std::string& name) {
  // At most seven characters leave at most five digits, so number cannot exceed 99999 or overflow
  // a long.
  if (name.size() < 3 || name.size() > 7 || name.compare(0, 2, "sr") != 0) return -1;
  long number = 0;
  for (size_t i = 2; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

void CollectDrives(const std::string& folder, std::vector<long>& numbers) {
  std::error_code ec;
  // With the error_code overloads a missing or unreadable folder does not throw: it adds nothing,
  // and an error midway keeps the numbers found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const long number = DriveNumber(it->path().filename().string());
    if (number >= 0) numbers.push_back(number);
  }
}

} // namespace

std::vector<std::string> ListOpticalDrives(const std::string& blockFolder, const std::string& deviceFolder) {
  std::vector<long> numbers;
  CollectDrives(blockFolder, numbers);
  CollectDrives(deviceFolder, numbers);
  // Sorting numbers instead of names puts sr2 before sr10. It also brings together the copies of a
  // drive found in both folders, since std::unique drops only adjacent equals.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<std::string> drives;
  for (long number : numbers)
    drives.push_back("/dev/sr" + std::to_string(number));
  return drives;
}
